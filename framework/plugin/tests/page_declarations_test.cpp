// The declarations a page states instead of writing its read, fills and
// update by hand: read sequences of commands and blocks, fills worked out
// from several fields, and edit groups with their own "changed" test, their
// own record values, their order after a failure and their own boxes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tvx/hart/request_writer.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::plugin {
namespace declarations_test {

using hart::DeviceRecord;

constexpr int kMessage = 19007;
constexpr int kSpan = 19008;      // derived from both range values
constexpr int kUpper = 19009;
constexpr int kLower = 19010;
constexpr int kFunction = 19018;   // selection derived from the transfer function
constexpr int kBlockByte = 19011;
constexpr int kReadFailureBox = 19025;
constexpr int kGroupButton = 19030;   // the groups' own button, where a row gives them one

const char* kDeclarationTemplates = R"(
dialog 602 420 319
  font "宋体" 9
  style child
  edit 19007 80 10 60 12
  edit 19008 80 30 60 12
  edit 19009 80 50 60 12 editable write
  edit 19010 80 70 60 12 editable write
  combo 19018 80 90 60 80 droplist items="线性|开方" write
  edit 19011 80 110 60 12
  button 19000 10 130 50 14 "读取" action=read
  button 19001 70 130 50 14 "更新" action=update write
  button 19030 130 130 50 14 "写入" write
end
)";

// What a row changes of the probe page before it is shown.
struct Declared {
    std::size_t sentWhateverTheResult = 0;
    bool blockWanted = true;
    bool blockServes = true;   // on the second show
    bool failureBox = true;
    UnreadRule unreadRule = UnreadRule::RefuseThatGroup;
    bool rangeNeedsBlock = false;    // the range group also carries the block byte
    bool functionAfterFailure = true;
    bool withdrawFirst = true;
    bool rangeKnownAlone = false;   // the range group's own record stands for its controls' fills
    bool ownButton = false;         // both groups are written by kGroupButton, not by the update
    bool rangeUnreadBeforeCheck = false;
    // A step of command 33 with these request bytes after command 12.
    std::optional<std::vector<std::uint8_t>> variables = std::nullopt;
};

class DeclaredPage : public MenuPage {
public:
    explicit DeclaredPage(const PageEntry& entry) : MenuPage(entry) {}

    void Declare(const Declared& d) {
        ReadStep block = ReadsBlock(9, [this] {
            blockByte_ = Record().calBlock.param1;
            ++kept_;
            return !refuseBlock_;
        });
        block.when = [d] { return d.blockWanted; };
        std::vector<ReadStep> steps{Reads(0), Reads(12), Reads(15), block};
        if (d.variables)
            steps.insert(steps.begin() + 2, ReadsWith(33, [codes = *d.variables](hart::RequestWriter& r) {
                             for (std::uint8_t code : codes) r.Byte(code);
                         }));
        SetReadSequence({std::move(steps), d.sentWhateverTheResult, 0, d.failureBox,
                         [this] {
                             keptWhenForgotten_.push_back(kept_);
                             kept_ = 0;
                         },
                         d.withdrawFirst});
        SetFills({
            {kMessage, RecordTextOf(&DeviceRecord::message)},
            {kSpan, TextFrom([](const DeviceRecord& r) { return hart::FormatFloat(r.upperRange - r.lowerRange, 3); },
                             &DeviceRecord::upperRange, &DeviceRecord::lowerRange)},
            {kUpper, FloatOf(&DeviceRecord::upperRange, 3)},
            {kLower, FloatOf(&DeviceRecord::lowerRange, 3)},
            {kFunction, SelectionFrom([](const DeviceRecord& r) { return r.transferFunction == 1 ? 1 : 0; },
                                      &DeviceRecord::transferFunction)},
        });
        SetUnreadRule(d.unreadRule);
        EditGroup range{{kUpper, kLower}, Sends(35, [](hart::RequestWriter& r, const Entries& e) {
                            r.Byte(Record().pvUnit);
                            r.Float(static_cast<float>(*e.Number(kUpper)));
                            // (Left empty only where the page's own record says it may be.)
                            r.Float(static_cast<float>(e.Number(kLower).value_or(0.0)));
                        }),
                        NumbersRequired({kUpper, kLower}, "数字!", "错误")};
        // Only the upper value says the range changed.
        range.changed = [](const Entries& e) { return e.Changed(kUpper); };
        if (d.rangeNeedsBlock) range.known = [this](const Entries&) { return blockRead_; };
        if (d.rangeKnownAlone) {
            range.known = [this](const Entries&) { return lowerPlaced_; };
            range.knownAlone = true;
        }
        EditGroup function{{kFunction}, Sends(47, [](hart::RequestWriter& r, const Entries& e) {
                               r.Byte(static_cast<std::uint8_t>(e.Selection(kFunction)));
                           })};
        function.evenAfterAFailure = d.functionAfterFailure;
        // A check that refuses anything, asked only when its group changed.
        function.check = [](const Entries& e) { return e.Selection(kFunction) != 0; };
        function.checkOnlyWhenChanged = true;
        if (d.ownButton) range.button = function.button = kGroupButton;
        range.unreadBeforeCheck = d.rangeUnreadBeforeCheck;
        SetEditGroups({range, function});
        SetWriteFailureBox([this] { ++writeFailureBoxes_; });
    }

    int blockByte_ = -1;
    bool blockRead_ = true;
    bool refuseBlock_ = false;
    int writeFailureBoxes_ = 0;
    // What the block step kept since the last read forgot it.
    int kept_ = 0;
    std::vector<int> keptWhenForgotten_;
    bool lowerPlaced_ = false;   // the page's own record: the lower value is its own

    bool Press(int button) { return WriteGroupsOf(button); }

protected:
    int ReadDevice() override {
        blockByte_ = -1;
        const int ok = MenuPage::ReadDevice();
        SetItemText(kBlockByte, blockByte_ < 0 ? std::string() : std::to_string(blockByte_));
        return ok;
    }
};

class PageDeclarationsTest : public testing::PageHarness {
protected:
    PageDeclarationsTest()
        : PageHarness(testing::PageSetup{{1, 1, 602, "DeclaredProbe", &MakePage<DeclaredPage>}, {"declared_probe", "framework"}, ""}) {}
    void SetUp() override {
        PageHarness::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("declared_probe", kDeclarationTemplates), "");
    }
    DeclaredPage& Probe() { return dynamic_cast<DeclaredPage&>(Page()); }

    // Opens a fresh instrument and page declared by `d`, shows it once with
    // every answer, then again with `silent` unanswered, expecting
    // `boxes` read-failure boxes (ScriptsDone tells whether they came).
    void ShowTwice(const Declared& d, const std::set<int>& silent, std::size_t boxes = 0) {
        Open([](sim::InstrumentState& s) {
            s.upperRange = 100.0f;
            s.lowerRange = 20.0f;
            s.transferFunction = 1;
        });
        Probe().Declare(d);
        Show();
        Probe().refuseBlock_ = !d.blockServes;   // from the second show on
        Instrument().SetSilent(silent);
        Instrument().ClearRecords();
        for (std::size_t k = 0; k < boxes; ++k)
            ui::test::OnModal(kReadFailureBox, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        Show();
        Instrument().SetSilent({});
    }
};

TEST_F(PageDeclarationsTest, AReadSequenceSendsItsStepsAndLeavesWhatAFailureDidNotReachEmpty) {
    struct Case {
        const char* what;
        Declared declared;
        std::set<int> silent;
        std::vector<int> sent;
        std::size_t boxes;
        const char* span;   // shown after the second show
    };
    Declared firstTwo;
    firstTwo.sentWhateverTheResult = 2;
    Declared noBlock;
    noBlock.blockWanted = false;
    Declared blockRefused;
    blockRefused.blockServes = false;
    Declared quiet;
    quiet.failureBox = false;
    Declared takenBackWhenSent;
    takenBackWhenSent.withdrawFirst = false;
    const Case cases[] = {
        {"every step answered", {}, {}, {0, 12, 15, 202}, 0, "80.000"},
        {"a failure ends the read", {}, {12}, {0, 12}, 1, ""},
        {"the first two are sent whatever the result", firstTwo, {0}, {0, 12}, 1, ""},
        {"past them a failure ends it", firstTwo, {15}, {0, 12, 15}, 1, ""},
        {"a step whose condition fails is passed over", noBlock, {}, {0, 12, 15}, 0, "80.000"},
        {"an answer the page cannot use is a failure", blockRefused, {}, {0, 12, 15, 202}, 1, "80.000"},
        {"a read that says nothing", quiet, {15}, {0, 12, 15}, 0, ""},
        {"a command not sent keeps what it brought before", takenBackWhenSent, {12}, {0, 12}, 1, "80.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowTwice(c.declared, c.silent, c.boxes);
        EXPECT_EQ(Instrument().Commands(), c.sent);
        EXPECT_EQ(Shown(kSpan), c.span);
        EXPECT_EQ(Page().ShownAsRead(kSpan), std::string(c.span) != "");
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

TEST_F(PageDeclarationsTest, AStepSendsTheRequestItWritesAndTheNextOneNone) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> codes;
        std::set<int> silent;
        std::vector<int> sent;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"the request goes with its command", {0, 1}, {}, {0, 12, 33, 15, 202}, 0},
        // Command 33 without codes is refused (too few data bytes).
        {"a request the instrument refuses fails the read", {}, {}, {0, 12, 33}, 1},
        {"its command unanswered ends the read", {0}, {33}, {0, 12, 33}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open([](sim::InstrumentState& s) {
            s.upperRange = 100.0f;
            s.lowerRange = 20.0f;
        });
        Declared d;
        d.variables = c.codes;
        Probe().Declare(d);
        Instrument().SetSilent(c.silent);
        for (std::size_t k = 0; k < c.boxes; ++k)
            ui::test::OnModal(kReadFailureBox, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        Show();
        EXPECT_EQ(Instrument().Commands(), c.sent);
        const std::vector<std::vector<std::uint8_t>> requests = Instrument().Requests();
        ASSERT_GE(requests.size(), 3u);
        EXPECT_EQ(requests[0], std::vector<std::uint8_t>{});
        EXPECT_EQ(requests[2], c.codes);
        if (requests.size() > 3) EXPECT_EQ(requests[3], std::vector<std::uint8_t>{}) << "command 15 goes without";
        EXPECT_EQ(Shown(kSpan), c.boxes == 0 ? "80.000" : "");
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

TEST_F(PageDeclarationsTest, WhatAStepKeepsIsTakenFromItsOwnAnswer) {
    ShowTwice({}, {});
    EXPECT_NE(Shown(kBlockByte), "");
    // The block not reached keeps nothing of the show before.
    ShowTwice({}, {15}, 1);
    EXPECT_EQ(Shown(kBlockByte), "");
    EXPECT_EQ(Shown(kUpper), "");
    EXPECT_FALSE(Page().ShownAsRead(kFunction)) << "a selection worked out from an unread field selects nothing";
    EXPECT_EQ(Page().FilledText(kFunction), "-1");
}

TEST_F(PageDeclarationsTest, EachReadFirstForgetsWhatTheStepsKeptOfTheOneBefore) {
    struct Case {
        const char* what;
        std::set<int> silent;
        std::size_t boxes;
        int keptAfter;   // by the second show
    };
    const Case cases[] = {
        {"every step answered", {}, 0, 1},
        {"the first step unanswered", {0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowTwice({}, c.silent, c.boxes);
        // The first show forgot nothing; the second, before its first step, the first show's block.
        EXPECT_EQ(Probe().keptWhenForgotten_, (std::vector<int>{0, 1}));
        EXPECT_EQ(Probe().kept_, c.keptAfter);
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

TEST_F(PageDeclarationsTest, AGroupIsWrittenByItsOwnChangedTestAndItsOwnRecordValues) {
    struct Case {
        const char* what;
        Declared declared;
        bool blockRead;
        std::vector<testing::Edit> edits;
        std::set<int> silentOnUpdate;
        std::vector<int> sent;
        std::size_t readFailureBoxes;
        int writeFailureBoxes;
    };
    Declared needsBlock;
    needsBlock.rangeNeedsBlock = true;
    Declared needsBlockWhole = needsBlock;
    needsBlockWhole.unreadRule = UnreadRule::RefuseUpdate;
    Declared functionOnlyAfterSuccess;
    functionOnlyAfterSuccess.functionAfterFailure = false;
    const Case cases[] = {
        {"the lower value alone is no change", {}, true, {{kLower, "5"}}, {}, {}, 0, 0},
        // The unchanged function group's check, which refuses its shown item, is not asked.
        {"the upper value changes the group", {}, true, {{kUpper, "90"}}, {}, {35}, 0, 0},
        {"a record value no read brought refuses its group", needsBlock, false,
         {{kUpper, "90"}, {kFunction, "", 1}}, {}, {47}, 1, 0},
        {"or the whole update", needsBlockWhole, false, {{kUpper, "90"}, {kFunction, "", 1}}, {}, {}, 1, 0},
        {"a group written even after a failure", {}, true, {{kUpper, "90"}, {kFunction, "", 1}}, {35}, {35, 47}, 0, 1},
        {"a group written only without one", functionOnlyAfterSuccess, true,
         {{kUpper, "90"}, {kFunction, "", 1}}, {35}, {35}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open([](sim::InstrumentState& s) {
            s.upperRange = 100.0f;
            s.lowerRange = 20.0f;
            s.transferFunction = 0;
        });
        Probe().Declare(c.declared);
        Probe().blockRead_ = c.blockRead;
        Show();
        for (const testing::Edit& e : c.edits) Apply(e);
        Instrument().ClearRecords();
        Instrument().SetSilent(c.silentOnUpdate);
        for (std::size_t k = 0; k < c.readFailureBoxes; ++k)
            ui::test::OnModal(kReadFailureBox, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        PressUpdate();
        std::vector<int> sent;
        for (int command : Instrument().Commands())
            if (command == 35 || command == 47) sent.push_back(command);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(Probe().writeFailureBoxes_, c.writeFailureBoxes);
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

// The range read failed: the upper value typed and the lower one left as
// shown (unread). The group's own record, when it stands alone, decides
// whether that lower value is the page's; otherwise the unread control
// refuses the group.
TEST_F(PageDeclarationsTest, AGroupsOwnRecordStandingAloneDecidesOverItsUnreadControls) {
    struct Case {
        const char* what;
        bool knownAlone;
        bool lowerPlaced;
        std::vector<int> sent;
        std::size_t readFailureBoxes;
    };
    const Case cases[] = {
        {"the fills asked: the unread lower value refuses", false, true, {}, 1},
        {"its own record says the value is the page's", true, true, {35}, 0},
        {"its own record says it is not", true, false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Declared d;
        d.rangeKnownAlone = c.knownAlone;
        ShowTwice(d, {15}, 1);
        ASSERT_EQ(Shown(kLower), "");
        Probe().lowerPlaced_ = c.lowerPlaced;
        Apply({kUpper, "90"});
        Instrument().ClearRecords();
        for (std::size_t k = 0; k < c.readFailureBoxes; ++k)
            ui::test::OnModal(kReadFailureBox, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        PressUpdate();
        std::vector<int> sent;
        for (int command : Instrument().Commands())
            if (command == 35) sent.push_back(command);
        EXPECT_EQ(sent, c.sent);
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

// Groups with a button of their own: pressing it writes its changed groups
// alone, in table order, each after its check and its unread refusal; a
// written group counts as shown (pressed again it sends nothing), a failed
// one stays changed; the update leaves such groups alone.
TEST_F(PageDeclarationsTest, AGroupsOwnButtonWritesItAloneAndAWrittenGroupCountsAsShown) {
    struct Case {
        const char* what;
        Declared declared;
        bool blockRead;
        std::vector<testing::Edit> edits;
        std::set<int> silent;     // on the first press
        const char* checkBox;     // the range check's box, or none
        std::size_t readFailureBoxes;
        std::vector<int> sent;    // by the first press
        bool wrote;
        std::vector<int> sentAgain;   // by a second press, everything answered
    };
    Declared own;
    own.ownButton = true;
    Declared ownNeedsBlock = own;
    ownNeedsBlock.rangeNeedsBlock = true;
    Declared ownUnreadFirst = ownNeedsBlock;
    ownUnreadFirst.rangeUnreadBeforeCheck = true;
    const Case cases[] = {
        {"nothing changed: nothing runs", own, true, {}, {}, nullptr, 0, {}, false, {}},
        {"both written, then both shown", own, true, {{kUpper, "90"}, {kFunction, "", 1}}, {}, nullptr, 0,
         {35, 47}, true, {}},
        {"a failed write stays changed, the group after it is written", own, true,
         {{kUpper, "90"}, {kFunction, "", 1}}, {35}, nullptr, 0, {35, 47}, true, {35}},
        {"a check refuses its group and those after it", own, true, {{kUpper, "x"}, {kFunction, "", 1}}, {},
         "数字!", 0, {}, false, {}},
        {"the unread refusal after the check", ownNeedsBlock, false, {{kUpper, "x"}}, {}, "数字!", 0, {}, false,
         {}},
        {"or before it", ownUnreadFirst, false, {{kUpper, "x"}}, {}, nullptr, 1, {}, false, {}},
        {"a passed check, then the unread refusal", ownNeedsBlock, false, {{kUpper, "90"}, {kFunction, "", 1}}, {},
         nullptr, 1, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open([](sim::InstrumentState& s) {
            s.upperRange = 100.0f;
            s.lowerRange = 20.0f;
            s.transferFunction = 0;
        });
        Probe().Declare(c.declared);
        Probe().blockRead_ = c.blockRead;
        Show();
        // The update writes none of them (and fills the page again).
        for (const testing::Edit& e : c.edits) Apply(e);
        Instrument().ClearRecords();
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty());
        for (const testing::Edit& e : c.edits) Apply(e);
        Instrument().SetSilent(c.silent);
        const std::size_t boxesBefore = ui::test::MessageBoxes().size();
        if (c.checkBox) ui::test::ExpectMessageBox(ui::kIdOk, c.checkBox);
        for (std::size_t k = 0; k < c.readFailureBoxes; ++k)
            ui::test::OnModal(kReadFailureBox, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        const auto sent = [this] {
            std::vector<int> out;
            for (int command : Instrument().Commands())
                if (command == 35 || command == 47) out.push_back(command);
            return out;
        };
        EXPECT_EQ(Probe().Press(kGroupButton), c.wrote);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(ui::test::MessageBoxes().size(), boxesBefore + (c.checkBox ? 1 : 0));
        EXPECT_EQ(Probe().writeFailureBoxes_, 0);
        EXPECT_TRUE(ui::test::ScriptsDone());
        ui::test::ClearScripts();
        if (c.checkBox || c.readFailureBoxes) continue;
        Instrument().SetSilent({});
        Instrument().ClearRecords();
        Probe().Press(kGroupButton);
        EXPECT_EQ(sent(), c.sentAgain);
    }
}

}  // namespace declarations_test
}  // namespace tvx::plugin
