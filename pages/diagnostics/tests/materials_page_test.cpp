// Page 6.1 in-process: the eleven lists against the simulated instrument's
// material codes (128) and what the update sends (129).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/message_box.h"

#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::Edit;
using plugin::testing::EditCase;
using plugin::testing::PageSetup;
using plugin::testing::Sent;
using sim::InstrumentState;

// One code of every list, each at position 0 but the flange type (5).
constexpr std::array<std::uint8_t, 11> kCodes{17, 0, 10, 1, 2, 2, 2, 2, 1, 1, 2};

class MaterialsPageTest : public plugin::testing::PageHarness {
protected:
    MaterialsPageTest()
        : PageHarness(PageSetup{{6, 1, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {
        NameSection("IDD_DIALOG6_1_001");
    }
    // Static, so that the case tables can take it as a plain setup function without a fixture
    // object.
    static void WithCodes(InstrumentState& s) { sim::pressure::SetMaterials(s, kCodes); }
    // `item` is the list's index in MaterialLists() and also the index of its byte in the eleven
    // codes, so List(2) goes with codes[2].
    int List(std::size_t item) const { return CMaterialsDlg::MaterialLists()[item].control; }
    int Selected(std::size_t item) { return Page().GetCombo(List(item)).GetCurSel(); }
};

TEST_F(MaterialsPageTest, AListSelectsThePositionOfTheInstrumentsCode) {
    struct Case {
        std::uint8_t flange;
        int position;
    };
    // The flange list has thirteen positions: code 12 is at the first, 0, and 253 at the last, 12.
    // Code 22 is not in the list, which leaves the combo without a selection, -1.
    for (const Case c : {Case{17, 5}, Case{12, 0}, Case{253, 12}, Case{22, -1}}) {
        Open([&](InstrumentState& s) {
            auto codes = kCodes;
            codes[0] = c.flange;
            sim::pressure::SetMaterials(s, codes);
        });
        Show();
        // A show reads the codes once and writes nothing.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{128}));
        EXPECT_EQ(Selected(0), c.position) << int(c.flange);
        EXPECT_EQ(Selected(2), 0);
    }
    EXPECT_EQ(Page().GetCombo(List(0)).GetCount(), 13);
    EXPECT_EQ(Shown(19023), "法兰类型：");
}

// One changed list still sends the whole record of eleven codes, so the expected requests are full
// copies of the starting codes with the changed byte replaced. Position 4 of list 2 stands for
// 251, position 7 of list 10 for 253.
TEST_F(MaterialsPageTest, AnUpdateSendsAllElevenCodesAsSelected) {
    auto oRingNone = kCodes;
    oRingNone[2] = 251;
    auto fromUnknownFlange = kCodes;
    fromUnknownFlange[0] = 22;   // not in its list: goes back as the instrument's own
    auto withUnknownFlange = oRingNone;
    withUnknownFlange[0] = 22;
    auto lastOfEach = kCodes;
    lastOfEach[10] = 253;
    // Each case gives a name, the instrument's setup, the choices in order and the commands
    // expected. The last two expect none: what counts is whether the codes differ at the update,
    // not whether a list was touched. The lambda refers to the local arrays, which must live until
    // ExpectSent has run.
    const EditCase cases[] = {
        {"O-ring to position 4", WithCodes, {{List(2), "", 4}},
         {{129, std::vector<std::uint8_t>(oRingNone.begin(), oRingNone.end())}}},
        {"a list without a selection keeps the instrument's code",
         [&](InstrumentState& s) { sim::pressure::SetMaterials(s, fromUnknownFlange); }, {{List(2), "", 4}},
         {{129, std::vector<std::uint8_t>(withUnknownFlange.begin(), withUnknownFlange.end())}}},
        {"last position of the last list", WithCodes, {{List(10), "", 7}},
         {{129, std::vector<std::uint8_t>(lastOfEach.begin(), lastOfEach.end())}}},
        {"nothing changed", WithCodes, {}, {}},
        {"chosen back as it was", WithCodes, {{List(2), "", 4}, {List(2), "", 0}}, {}},
    };
    ExpectSent(cases);
}

TEST_F(MaterialsPageTest, AFailedReadWritesNoListTheUserLeftUnread) {
    // Before, a failed 128 left every list on the empty record's code and
    // one list chosen sent 129 with 0 or the list's own fallback for the
    // other ten.
    std::vector<Edit> everyList;
    // Position 0 of each list stands for the first entry of its codes, so these eleven bytes are
    // the request that `everyList` must produce.
    std::vector<std::uint8_t> firstCodes;
    for (std::size_t i = 0; i < CMaterialsDlg::kItems; ++i) {
        everyList.push_back({List(i), "", 0});
        firstCodes.push_back(static_cast<std::uint8_t>(CMaterialsDlg::MaterialLists()[i].codes[0]));
    }
    // With one list chosen, the other ten have neither a choice nor a code read from the
    // instrument, so nothing may be sent. With all eleven chosen no byte depends on the read, and
    // 129 goes out. The closing `true` asks for a successful show before the instrument falls
    // silent; codes from that earlier read must not fill the gaps.
    const plugin::testing::FailedReadCase cases[] = {
        {"128 silent, one list chosen: refused", {128}, {{List(2), "", 4}}, {}, WithCodes},
        {"128 silent after a good show: refused, the earlier read taken back",
         {128}, {{List(2), "", 4}}, {}, WithCodes, true},
        {"128 silent, every list chosen: written as chosen", {128}, everyList, {{129, firstCodes}}, WithCodes},
    };
    ExpectSentAfterFailedRead(cases);
}

TEST_F(MaterialsPageTest, AfterTheUpdateThePageShowsWhatTheInstrumentHolds) {
    Open([](InstrumentState& s) { WithCodes(s); });
    Show();
    // Position 3 of list 1 stands for code 4, which is why the instrument's byte is compared with
    // 4 and the combo with 3.
    Apply({List(1), "", 3});
    PressUpdate();
    // The update is the write alone; no second 128 follows it.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{128, 129}));
    EXPECT_EQ(sim::pressure::Materials(Instrument().State())[1], 4);
    EXPECT_EQ(Selected(1), 3);
    // A refused write: the box, and the lists show the codes last decoded.
    Instrument().State().writeProtect = 1;
    Apply({List(1), "", 0});
    // The answer to the box is set up before the update is pressed, as the box is modal and
    // PressUpdate would otherwise wait on it.
    ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    PressUpdate();
    // The user had chosen position 0; the refusal puts the list back to 3, the code the instrument
    // still holds.
    EXPECT_EQ(Selected(1), 3);
    EXPECT_EQ(sim::pressure::Materials(Instrument().State())[1], 4);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(MaterialsPageTest, WriteProtectionDisablesTheListsAndTheUpdate) {
    for (const std::uint8_t protect : {1, 0}) {
        Open([&](InstrumentState& s) {
            WithCodes(s);
            s.writeProtect = protect;
        });
        // Command 15 has to run before Show: the page takes the protection from the record, not
        // from the instrument's state set above.
        ASSERT_EQ(hart::RunHartCommand(15), 1);   // the record's write protection
        Show();
        for (std::size_t item = 0; item < CMaterialsDlg::kItems; ++item)
            EXPECT_EQ(Page().Item(List(item)).IsEnabled(), protect == 0) << item;
        EXPECT_EQ(Page().Item(19001).IsEnabled(), protect == 0);
        // This button stays enabled under write protection too.
        EXPECT_TRUE(Page().Item(19000).IsEnabled());
    }
}

// The third argument is the instrument's own code, returned when the position names none: -1 is no
// selection, 13 is one past the flange list's last position, and list 11 is one past the last of
// the eleven lists. PositionOf has no position to give for such a list either.
TEST(MaterialCodes, APositionGivesItsCodeAndNoPositionTheInstrumentsOwn) {
    EXPECT_EQ(CMaterialsDlg::CodeOf(0, 5, 99), 17);
    EXPECT_EQ(CMaterialsDlg::CodeOf(0, -1, 22), 22);
    EXPECT_EQ(CMaterialsDlg::CodeOf(0, 13, 22), 22);
    EXPECT_EQ(CMaterialsDlg::CodeOf(11, 0, 7), 7);
    EXPECT_EQ(CMaterialsDlg::PositionOf(11, 2), std::nullopt);
}

// ---- The options of the page on its entry ----

// A form of seven lists whose positions are their codes, a no-selection
// code, four fixed bytes and boxes of its own; one list names a control
// the template lacks.
constexpr int kMissingList = 29999;
// Each entry holds a control, the record byte it shows and its codes; an empty code list makes the
// position the code. Eight entries are given and seven remain, as kMissingList is dropped. The two
// failure boxes differ in form, Plugin for the read and System for the write, so the tests have to
// answer them in different ways.
MaterialsOptions SevenCodeForm() {
    MaterialsOptions o;
    o.lists = {{19018, 0, {}}, {19019, 1, {}}, {19032, 2, {}}, {19042, 3, {}},
               {19043, 4, {}}, {19044, 5, {}}, {19045, 6, {}}, {kMissingList, 7, {}}};
    o.fixedBytes = {255, 255, 255, 255};
    o.unselectedCode = 255;
    o.readFailure = plugin::PageBox{plugin::PageText::Literal("读取信息失败!"), plugin::PageText::Literal("警告"), 0,
                                    plugin::BoxForm::Plugin};
    o.writeFailure = plugin::PageBox{plugin::PageText::Literal("命令发送失败!"), plugin::PageText::Literal("警告"),
                                     ui::kMbIconWarning, plugin::BoxForm::System};
    return o;
}

struct FormCase {
    const char* what;
    MaterialsOptions options;
    std::vector<std::uint8_t> codes;        // the record's bytes
    Edit edit;                              // one choice
    std::vector<std::uint8_t> request;      // what 129 sends
    std::size_t lists;                      // the lists the page works with
};
// In the second case control 19019 shows byte 1, so choosing position 2 turns its 3 into 2. Bytes
// 2 to 6 go back as read, and the 9s in bytes 7 to 10 give way to the four fixed 255s. Control
// 19045 belongs to byte 2 in the default form but to byte 6 in the other.
const FormCase kFormCases[] = {
    {"Default", MaterialsOptions{}, std::vector<std::uint8_t>(kCodes.begin(), kCodes.end()), {19045, "", 4},
     {17, 0, 251, 1, 2, 2, 2, 2, 1, 1, 2}, 11},
    // Byte 0's code 200 is past its list: no selection, sent as 255.
    {"SevenCodes", SevenCodeForm(), {200, 3, 1, 1, 0, 1, 2, 9, 9, 9, 9}, {19019, "", 2},
     {255, 2, 1, 1, 0, 1, 2, 255, 255, 255, 255}, 7},
};

// gtest finds this by argument-dependent lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

class MaterialsFormTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<FormCase> {
protected:
    // GetParam() may be used this early, as gtest sets the parameter before it constructs the
    // fixture.
    MaterialsFormTest()
        : PageHarness(PageSetup{{6, 1, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(GetParam().options)},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    // A case may hold at most eleven codes, as the copy goes into a fixed array without a bound.
    // The log sink is in place before the caller's first Show, so notes made by that show are
    // caught.
    void OpenWithCodes() {
        Open([](InstrumentState& s) {
            std::array<std::uint8_t, 11> codes{};
            std::copy(GetParam().codes.begin(), GetParam().codes.end(), codes.begin());
            sim::pressure::SetMaterials(s, codes);
        });
        ThePlugin().SetLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
    CMaterialsDlg& Materials() { return dynamic_cast<CMaterialsDlg&>(Page()); }
    std::vector<std::string> log;
};

TEST_P(MaterialsFormTest, ShowsItsListsAndSendsItsRequest) {
    const FormCase& c = GetParam();
    OpenWithCodes();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{128}));
    ASSERT_EQ(Materials().Lists().size(), c.lists);
    for (const MaterialList& l : Materials().Lists()) {
        // A code past the list's items leaves it without a selection.
        const int position = CMaterialsDlg::PositionOf(l, c.codes[l.recordByte]).value_or(-1);
        // Where positions are codes, PositionOf can give a number past the end of the combo: 200
        // in byte 0 is expected as -1.
        EXPECT_EQ(Page().GetCombo(l.control).GetCurSel(), position < Page().GetCombo(l.control).GetCount() ? position : -1)
            << l.control;
    }
    Show();   // a second show notes nothing again
    // The default form has all its controls; the other notes its one missing control, once for
    // both shows.
    const std::size_t notes = c.lists == 11 ? 0 : 1;
    EXPECT_EQ(log.size(), notes);
    if (notes) {
        EXPECT_NE(log[0].find(std::to_string(kMissingList)), std::string::npos) << log[0];
    }
    // Drops the reads of the two shows, so that the update's 129 is the only command and its
    // request is at index 0.
    Instrument().ClearRecords();
    Apply(c.edit);
    PressUpdate();
    ASSERT_EQ(Instrument().Commands(), (std::vector<int>{129}));
    EXPECT_EQ(Instrument().Requests()[0], c.request);
}

TEST_P(MaterialsFormTest, FailuresShowTheFormsBoxes) {
    const FormCase& c = GetParam();
    // Only the seven-code form brings its own boxes; the default form shows the first of the
    // shared warnings for both failures.
    const bool own = c.options.readFailure.has_value();
    OpenWithCodes();
    Instrument().SetSilent({128});
    std::vector<std::string> texts;
    ui::test::OnModal(controls::kMessageBoxDialogId, [&](ui::Dialog& box) {
        texts.push_back(box.GetItemText(controls::kMessageBoxTextId));
        ui::test::Click(box, controls::kMessageBoxMiddleId);   // the one button
    });
    Show();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], own ? "读取信息失败!" : texts::Warnings().warning[0]);
    // A refused write.
    Instrument().SetSilent({});
    Instrument().State().writeProtect = 1;
    // This show must read successfully, so that the update gets as far as the write and fails
    // there.
    Show();
    Apply(c.edit);
    if (own) {
        ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
        // The system box does not pass through the dialog script, so its text is added by hand to
        // keep the count at two for both forms; ExpectMessageBox and the caption check below cover
        // the box itself.
        texts.push_back("命令发送失败!");
    } else {
        ui::test::OnModal(controls::kMessageBoxDialogId, [&](ui::Dialog& box) {
            texts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, controls::kMessageBoxMiddleId);   // the one button
        });
    }
    PressUpdate();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], own ? "命令发送失败!" : texts::Warnings().warning[0]);
    if (own) {
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// gtest allows only letters, digits and underscores in these names, which the `what` of a form
// case must therefore keep to.
INSTANTIATE_TEST_SUITE_P(Options, MaterialsFormTest, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace tvx::pages
