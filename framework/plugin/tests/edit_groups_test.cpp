// The update of the page pattern, driven by a page's table of edit groups:
// tables of {edits, request bytes} on the page harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvx/hart/request_writer.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::plugin {
namespace {

using testing::Edit;
using testing::EditCase;
using testing::Sent;

// These numbers must match the control ids in the template below.
constexpr int kDamping = 19007;
constexpr int kUpper = 19008;
constexpr int kLower = 19009;
constexpr int kFunction = 19018;
constexpr const char* kNotANumber = "阻尼必须是数字!";

// The controls stand in a different order from the edit groups: damping comes first on the page,
// the function first in the table. A write order taken from the page would therefore show up in
// the tests.
const char* kEditGroupTemplates = R"(
dialog 601 420 319
  font "宋体" 9
  style child
  edit 19007 80 10 60 12 editable write
  combo 19018 80 30 60 80 droplist items="线性|开方" write
  edit 19008 80 50 60 12 editable write
  edit 19009 80 70 60 12 editable write
  button 19000 10 90 50 14 "读取" action=read
  button 19001 70 90 50 14 "更新" action=update write
end
)";


// A damping-and-range page: three groups, one of two controls whose
// unchanged one goes back as the value read.
class EditProbePage : public MenuPage {
public:
    explicit EditProbePage(const PageEntry& entry) : MenuPage(entry) {
        SetReadCommands({15});
        // The three decimals matter to the update: an entry is compared with the text shown, so
        // 0.1234 appears as "0.123" and that text typed again is no change.
        SetFills({
            {kDamping, FloatOf(&hart::DeviceRecord::damping, 3)},
            {kFunction, ChoiceOf(&hart::DeviceRecord::transferFunction, {0, 1})},
            {kUpper, FloatOf(&hart::DeviceRecord::upperRange, 3)},
            {kLower, FloatOf(&hart::DeviceRecord::lowerRange, 3)},
        });
        // The order of this table is the order of sending: 47, then 34, then 35.
        SetEditGroups({
            {{kFunction}, Sends(47, [](hart::RequestWriter& r, const Entries& e) {
                 r.Byte(static_cast<std::uint8_t>(e.Selection(kFunction)));
             })},
            {{kDamping}, Sends(34, [](hart::RequestWriter& r, const Entries& e) {
                 // Number() is dereferenced without a test here; NumbersRequired below has to
                 // refuse an entry that is no number before this writer runs.
                 r.Float(static_cast<float>(*e.Number(kDamping)));
             }),
             NumbersRequired({kDamping}, kNotANumber, "错误")},
            {{kUpper, kLower}, Sends(35, [](hart::RequestWriter& r, const Entries& e) {
                 const hart::DeviceRecord& rec = Record();
                 r.Byte(rec.pvUnit);
                 // The command carries both range values even when one was edited. The other is
                 // taken from the record, not from its text, so a lower value of 0.1234 goes back
                 // whole instead of as the rounded 0.123.
                 r.Float(e.Changed(kUpper) ? static_cast<float>(*e.Number(kUpper)) : rec.upperRange);
                 r.Float(e.Changed(kLower) ? static_cast<float>(*e.Number(kLower)) : rec.lowerRange);
             }),
             NumbersRequired({kUpper, kLower}, kNotANumber, "错误")},
        });
    }
    using MenuPage::SetWriteForm;
};

using testing::FloatBytes;
using testing::Concat;

class EditGroupsTest : public testing::PageHarness {
protected:
    EditGroupsTest()
        : PageHarness(testing::PageSetup{{1, 1, 601, "EditProbe", &MakePage<EditProbePage>}, {"edit_probe", "framework"}, ""}) {}
    void SetUp() override {
        PageHarness::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("edit_probe", kEditGroupTemplates), "");
    }
};

// The starting state for the tests below. The lower value has more decimals than the page shows,
// which tells a value taken from the record from one parsed off the screen.
void DampingAndRange(sim::InstrumentState& s) {
    s.damping = 0.5f;
    s.transferFunction = 0;
    s.upperRange = 100.0f;
    s.lowerRange = 0.1234f;   // shown "0.123"
}

// Each row gives the starting state, the edits in order, and the commands expected with their
// request bytes. A selection edit leaves its text empty and gives the item's index instead.
TEST_F(EditGroupsTest, OnlyChangedGroupsAreWrittenOnceEachInTableOrder) {
    // DampingAndRange sets no unit, so this is the one the simulated instrument already has.
    const std::uint8_t kpa = 12;
    const EditCase cases[] = {
        {"nothing changed", DampingAndRange, {}, {}},
        {"the shown text typed again", DampingAndRange, {{kDamping, "0.500"}}, {}},
        {"texts compare as strings", DampingAndRange, {{kDamping, "0.5"}}, {{34, FloatBytes(0.5f)}}},
        {"changed and changed back", DampingAndRange, {{kDamping, "2"}, {kDamping, "0.500"}}, {}},
        {"a selection", DampingAndRange, {{kFunction, "", 1}}, {{47, {1}}}},
        {"two groups in table order", DampingAndRange, {{kDamping, "2"}, {kFunction, "", 1}},
         {{47, {1}}, {34, FloatBytes(2.0f)}}},
        {"a group of two counts once; the unchanged one goes as read", DampingAndRange, {{kUpper, "200"}},
         {{35, Concat({{kpa}, FloatBytes(200.0f), FloatBytes(0.1234f)})}}},
        {"both of the group", DampingAndRange, {{kUpper, "200"}, {kLower, "-5"}},
         {{35, Concat({{kpa}, FloatBytes(200.0f), FloatBytes(-5.0f)})}}},
    };
    ExpectSent(cases);
}

TEST_F(EditGroupsTest, TheProgressCoversTheChangedGroups) {
    Open(DampingAndRange);
    Show();
    Instrument().ClearRecords();
    PressUpdate();
    // An update with no changed group does not even announce a progress length.
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
    Apply({kDamping, "2"});
    Apply({kUpper, "50"});
    Apply({kLower, "1"});
    PressUpdate();
    // Three controls were edited but only two groups changed, so there is one call, with 2.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    // The records were not cleared between the two presses, so this also shows that the first one
    // sent nothing.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{34, 35}));
}

TEST_F(EditGroupsTest, AnEntryThatIsNoNumberIsRefusedWithItsMessageAndNothingIsSent) {
    // "nan" and "inf" are here because a plain strtod would accept them as numbers.
    for (const std::string bad : {"", "abc", "1.5x", "nan", "inf"}) {
        Open(DampingAndRange);
        Show();
        Instrument().ClearRecords();
        // A valid change in the first group of the table. It must not go out either, which shows
        // that the checks of the later groups come before the first write.
        Apply({kFunction, "", 1});
        Apply({kDamping, bad});
        ui::test::ExpectMessageBox(ui::kIdOk, kNotANumber);
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty()) << bad;
        EXPECT_TRUE(Instrument().ProgressSteps().empty()) << bad;
        EXPECT_EQ(Shown(kDamping), bad) << "the entry stays for correcting";
        EXPECT_TRUE(ui::test::ScriptsDone()) << bad;
    }
}

TEST_F(EditGroupsTest, AFailedWriteShowsOneBoxAfterAllOrStopsQuietlyAtTheFirst) {
    struct Case {
        WriteForm form;
        std::vector<int> sent;
        std::size_t boxes;
    };
    // With 47 and 34 unanswered, the first form still goes on to 35 and shows a single box for
    // both failures; the second ends at 47 and shows none.
    for (const Case& c : {Case{WriteForm::AllThenOneBox, {47, 34, 35}, 1}, Case{WriteForm::StopAtFirstFailure, {47}, 0}}) {
        Open(DampingAndRange);
        dynamic_cast<EditProbePage&>(Page()).SetWriteForm(c.form);
        Show();
        Instrument().ClearRecords();
        // Silenced only after Show(), so the page has been filled from a complete read and only
        // the writes fail.
        Instrument().SetSilent({47, 34});
        Apply({kFunction, "", 1});
        Apply({kDamping, "2"});
        Apply({kUpper, "50"});
        std::size_t boxes = 0;
        // The box is scripted only for the form that shows one. The handler counts it and clicks
        // its button while PressUpdate() is running.
        if (c.boxes != 0)
            ui::test::OnModal(19025, [&](ui::Dialog& box) {
                ++boxes;
                ui::test::Click(box, 19001);
            });
        PressUpdate();
        EXPECT_EQ(Instrument().Commands(), c.sent);
        EXPECT_EQ(boxes, c.boxes);
        // A value whose write failed shows the record's value again; one that went shows what the instrument holds.
        EXPECT_EQ(Shown(kDamping), "0.500");
        // In the first form 35 succeeded, so the instrument holds 50. In the second it was never
        // sent, and the typed 50 gives way to the 100 read before.
        EXPECT_EQ(Shown(kUpper), c.form == WriteForm::AllThenOneBox ? "50.000" : "100.000");
    }
}

}  // namespace
}  // namespace tvx::plugin
