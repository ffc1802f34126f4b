// The options a family's form gives the calibrate pages, each as a table:
// the default row (today's page) and one other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/message_box.h"
#include "kpa_block.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/sensor_trim_dlg.h"
#include "tvx/pages/zero_trim_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/value_conversion.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using Bytes = std::vector<std::uint8_t>;
// Unit codes put into the simulated instrument's PV unit; 253 is the one the special unit rule
// acts on.
constexpr std::uint8_t kPsi = 6, kSpecial = 253;

using calibrate_tests::Store;

// A conversion that shows a thousandth of the stored value.
plugin::ValueConversion Milli() { return plugin::ScaledConversion(0.001); }

// Places the sensor trim page as entry 4.2 without options of its own, so each case supplies them
// through SetEntryOptions.
class SensorTrimOptionsTest : public plugin::testing::PageHarness {
protected:
    SensorTrimOptionsTest()
        : PageHarness(PageSetup{{4, 2, CSensorTrimDlg::kDialogId, "CSensorTrimDlg", &plugin::MakePage<CSensorTrimDlg>,
                                 plugin::HideRule::ByPlacing},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
};

// Block 7 holds 100 and 20 kPa. The default conversion turns them into psi, 100 * 0.145038 =
// 14.504 and 20 * 0.145038 = 2.901, while the scaled one multiplies by 0.001 and ignores that the
// unit is kPa.
TEST_F(SensorTrimOptionsTest, TheConversionShowsTheTrimBlocks) {
    struct Case {
        const char* what;
        plugin::ValueConversion conversion;
        std::uint8_t pvUnit;
        std::vector<std::string> upper;   // first and second value
    };
    const Case cases[] = {
        {"default: kPa into psi", {}, kPsi, {"14.504", "2.901"}},
        {"a conversion of x0.001", Milli(), 12, {"0.100", "0.020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The options are set before the page is opened and shown, so each pass of the loop runs
        // on its own row.
        SetEntryOptions(SensorTrimOptions{"数据不合理 !", c.conversion});
        Open([&c](sim::InstrumentState& s) {
            s.pvUnit = c.pvUnit;
            Store(s, 0, 0x08);
            Store(s, 7, 0, 100.0f, 20.0f);
        });
        Show();
        ASSERT_TRUE(ui::test::Click(Page(), CSensorTrimDlg::kReadButton));
        EXPECT_EQ(Shown(CSensorTrimDlg::kUpperFirst), c.upper[0]);
        EXPECT_EQ(Shown(CSensorTrimDlg::kUpperSecond), c.upper[1]);
    }
}

class ZeroTrimOptionsTest : public plugin::testing::PageHarness {
protected:
    ZeroTrimOptionsTest()
        : PageHarness(PageSetup{{4, 3, CZeroTrimDlg::kDialogId, "CZeroTrimDlg", &plugin::MakePage<CZeroTrimDlg>,
                                 plugin::HideRule::ByPlacing},
                                {"lumvar", "pages", "framework"},
                                "Kestrin_RP"}) {}
    // The cast is to a reference, so a page of another type throws std::bad_cast instead of giving
    // a null pointer.
    CZeroTrimDlg& Zero() { return dynamic_cast<CZeroTrimDlg&>(Page()); }
    // Puts the text into the field and calls the handler directly; whether a button is enabled or
    // visible plays no part.
    void Download(const char* typed) {
        Page().SetItemText(CZeroTrimDlg::kValue, typed);
        Zero().OnDownloadZeroTrim();
    }
};

// Checks both directions of one conversion. Reading shows 100 as 14.504 psi or, scaled, as 0.100.
// Downloading runs it backwards: 2 psi is stored as about 13.79 kPa, and 2 shown at x0.001 is
// stored as 2 / 0.001 = 2000.
TEST_F(ZeroTrimOptionsTest, TheConversionShowsAndStoresBlockNine) {
    struct Case {
        const char* what;
        plugin::ValueConversion conversion;
        std::uint8_t pvUnit;
        const char* shown;   // block 9 holding 100 (kPa)
        float stored;        // "2" typed
    };
    const Case cases[] = {
        {"default: kPa into psi", {}, kPsi, "14.504", static_cast<float>(hart::UnitToKpa(kPsi, 2.0f))},
        {"a conversion of x0.001", Milli(), 12, "0.100", 2000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZeroTrimOptions options;
        options.conversion = c.conversion;
        SetEntryOptions(options);
        Open([&c](sim::InstrumentState& s) {
            s.pvUnit = c.pvUnit;
            Store(s, 9, 0, 100.0f);
        });
        Show();
        Zero().OnReadZeroTrim();
        EXPECT_EQ(Shown(CZeroTrimDlg::kValue), c.shown);
        Download("2");
        // Looks at what the instrument holds after the download, not at the request, so a write
        // that was sent but not stored fails here.
        EXPECT_FLOAT_EQ(sim::pressure::StoredCalBlock(Instrument().State(), 9).pairs[0].value, c.stored);
    }
}

// After a refused command 1 of the show the unit shows empty and a typed
// zero trim is refused with the read-failure box: it would go in a unit no
// read brought. Before, the label and the conversion took the record's unit.
TEST_F(ZeroTrimOptionsTest, WithoutAUnitReadNoZeroTrimIsDownloaded) {
    // Queues one answer for the next message box. It has to be called before the action that
    // raises the box, since the box is modal and is answered while that action still runs.
    const auto answerBox = [] {
        ui::test::OnModal(controls::kMessageBoxDialogId, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    };
    // Counts the message boxes in the whole record of modals, leaving out other templates. The
    // record is not reset between the passes, so callers compare two counts.
    const auto boxes = [] {
        std::size_t n = 0;
        for (const ui::test::ModalRecord& m : ui::test::ModalsShown()) n += m.templateId == controls::kMessageBoxDialogId;
        return n;
    };
    // The first pass has no successful show at all. The second has one that brought psi, so a unit
    // left over from it would be caught.
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore);
        Open([](sim::InstrumentState& s) { s.pvUnit = kPsi; });
        if (shownBefore) Show();
        // Refused only after the optional first show, so it is the show below that fails to bring
        // the unit.
        Instrument().Model().refusals.refuse(1, sim::rc::kBusy);
        answerBox();
        Show();
        EXPECT_EQ(Shown(CZeroTrimDlg::kUnit), "");
        // Drops the commands of the show; what is recorded from here on comes from the download
        // alone.
        Instrument().ClearRecords();
        const std::size_t before = boxes();
        answerBox();
        Download("2");
        EXPECT_TRUE(Instrument().Commands().empty());
        EXPECT_EQ(boxes() - before, 1u);
        // Two answers were queued, one for the failed show and one for the refused download, and
        // both must have been used.
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

// The instrument reports unit 253 in both cases. With the rule the label reads kPa and the
// download ends in one box with nothing sent. Without it the whole sequence goes out: 201 for
// block 9, 202 and 201 for block 0, 201 for blocks 254 and 255, then two reads.
TEST_F(ZeroTrimOptionsTest, TheSpecialUnitRuleRefusesAndLabels) {
    struct Case {
        const char* what;
        bool rule;
        const char* unit;
        std::vector<int> commands;   // a download of "0.5"
        std::size_t boxes;
    };
    const Case cases[] = {
        {"default: the special unit refused, labelled kPa", true, "kPa", {}, 1},
        {"no such rule: the unit's name, the download goes", false, "Special", {201, 202, 201, 201, 201, 202, 202}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZeroTrimOptions options;
        options.specialUnitRule = c.rule;
        SetEntryOptions(options);
        Open([](sim::InstrumentState& s) { s.pvUnit = kSpecial; });
        Show();
        EXPECT_EQ(Shown(CZeroTrimDlg::kUnit), c.unit);
        Instrument().ClearRecords();
        const std::size_t before = ui::test::MessageBoxes().size();
        // Queued only when the case expects a box.
        if (c.boxes) ui::test::ExpectMessageBox(ui::kIdOk, kSpecialUnitRefusal);
        Download("0.5");
        EXPECT_EQ(Instrument().Commands(), c.commands);
        EXPECT_EQ(ui::test::MessageBoxes().size() - before, c.boxes);
    }
}

// The show sends the configured read commands in order and counts one progress step for each. The
// download ends with the configured closing blocks. Its progress stays at 6 steps in both cases,
// although the second closes with one block fewer.
TEST_F(ZeroTrimOptionsTest, TheClosingBlocksAndTheReadCommands) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> closing;
        std::vector<int> read;
        std::vector<int> shownCommands;
        std::vector<std::uint8_t> closedWith;   // block numbers of the writes after block 0
    };
    const Case cases[] = {
        {"default: read 1; close 254, 255", {254, 255}, {1}, {1}, {254, 255}},
        {"read 1 and 15; close 254 only", {254}, {1, 15}, {1, 15}, {254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZeroTrimOptions options;
        options.closingBlocks = c.closing;
        options.readCommands = c.read;
        SetEntryOptions(options);
        // State 0x04 is set beforehand to prove that marking adds to it: 0x04 | 0x20 = 0x24 at the
        // end.
        Open([](sim::InstrumentState& s) { Store(s, 0, 0x04); });
        Show();
        EXPECT_EQ(Instrument().Commands(), c.shownCommands);
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{static_cast<int>(c.read.size())}));
        Instrument().ClearRecords();
        Download("0.5");
        const std::vector<int> commands = Instrument().Commands();
        const auto requests = Instrument().Requests();
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{6}));
        // Byte 2 of a request is the block number, behind two leading guard bytes. Collecting
        // stops at the first command that is not 201, so the reads after the download stay out.
        std::vector<std::uint8_t> closedWith;
        // 201 block 9, 202 block 0, 201 block 0, then the closing writes.
        for (std::size_t i = 3; i < commands.size() && commands[i] == 201; ++i) closedWith.push_back(requests[i][2]);
        EXPECT_EQ(closedWith, c.closedWith);
        EXPECT_EQ(sim::pressure::StoredCalBlock(Instrument().State(), 0).param1, 0x24);
    }
}

// Places the loop current page as entry 4.1; its handlers are called directly for most steps.
class LoopCurrentOptionsTest : public plugin::testing::PageHarness {
protected:
    LoopCurrentOptionsTest()
        : PageHarness(PageSetup{{4, 1, CLoopCurrentDlg::kDialogId, "CLoopCurrentDlg", &plugin::MakePage<CLoopCurrentDlg>,
                                 plugin::HideRule::ByPlacing},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    CLoopCurrentDlg& Loop() { return dynamic_cast<CLoopCurrentDlg&>(Page()); }
};

// Drives the page once through each of its five boxes, four system boxes and one plug-in box, and
// compares wording, caption and icon with the entry's options.
TEST_F(LoopCurrentOptionsTest, TheBoxesAreWordedByTheEntry) {
    using plugin::PageBox;
    using plugin::PageText;
    // Both are looked up by section and key; the strings they yield are those the second case
    // expects.
    const PageText text = PageText::Key("WARING", "IDW_WARING1");
    const PageText caption = PageText::Key("WARING", "IDW_WARNTITLE");
    // The boxes are given by position: calibration left, test left, wrong resistor, refused trim,
    // unreasonable test current. The fourth takes the plug-in's form, and the last has no caption,
    // so an empty one is expected.
    LoopCurrentOptions worded{PageBox{text, caption, ui::kMbIconWarning}, PageBox{text, caption},
                              PageBox{PageText::Literal("电阻不对!"), caption},
                              PageBox{text, caption, 0, plugin::BoxForm::Plugin}, PageBox{PageText::Literal("电流不对!")}};
    struct Case {
        const char* what;
        LoopCurrentOptions options;
        // The system boxes: leaving calibration, leaving the test, a resistor
        // of 100 ohm, a test current of 30 mA.
        std::vector<std::pair<std::string, std::string>> boxes;
        unsigned leaveIcon;
        std::string trimText;   // the plug-in's box on a refused trim
    };
    const std::string failure = "读取仪表数据失败，请检查HART通信连接！";
    const Case cases[] = {
        {"default",
         {},
         {{CLoopCurrentDlg::kCalibrationLeftText, ""},
          {CLoopCurrentDlg::kTestLeftText, ""},
          {CLoopCurrentDlg::kResistorText, ""},
          {CLoopCurrentDlg::kUnreasonableText, ""}},
         0,
         CLoopCurrentDlg::kTrimFailedText},
        {"by keys and texts of its own",
         worded,
         {{failure, "警告"}, {failure, "警告"}, {"电阻不对!", "警告"}, {"电流不对!", ""}},
         ui::kMbIconWarning,
         failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        const std::size_t before = ui::test::MessageBoxes().size();
        // All four system boxes are answered in advance. The refused trim's box has another
        // template and gets its own script below.
        for (int k = 0; k < 4; ++k) ui::test::ExpectMessageBox(ui::kIdOk);
        // Calibration entered, a refused trim, then left by a page switch.
        ASSERT_TRUE(ui::test::Click(Page(), CLoopCurrentDlg::kEnterCal));
        // Refusing command 45 makes sending the reading 4.01 fail, which is what raises the
        // plug-in's box.
        Instrument().Model().refusals.refuse(45, sim::rc::kBusy);
        std::string trimText;
        ui::test::OnModal(19025, [&](ui::Dialog& box) {
            trimText = box.GetItemText(19033);
            ui::test::Click(box, 19001);
        });
        Page().SetItemText(CLoopCurrentDlg::kReading, "4.01");
        Loop().OnSendCalibration();
        EXPECT_EQ(trimText, c.trimText);
        // Leaving while calibration is active raises the first system box.
        Page().LeaveModes();
        // The test entered and left the same way.
        Loop().OnEnterTest();
        Loop().OnOtherResistorMode();
        // A resistance of 100 raises the resistor box but does not stop the test, which is active
        // after the 4.0 mA send below.
        Page().SetItemText(CLoopCurrentDlg::kResistance, "100");
        Loop().OnEnterCalibration();
        Loop().OnManualTestValue();
        Page().SetItemText(CLoopCurrentDlg::kTestCurrent, "4.0");
        Loop().OnSendTest();
        // Without an active test the next LeaveModes would have no test to leave, and the box
        // count would not add up.
        ASSERT_EQ(Loop().TestActive(), 1);
        Page().LeaveModes();
        // 30 mA is refused with its own box, the fourth and last one.
        Page().SetItemText(CLoopCurrentDlg::kTestCurrent, "30");
        Loop().OnSendTest();
        const auto boxes = ui::test::MessageBoxes();
        // Guards the indexing below. The record is in order of appearance, while the table lists
        // test left before resistor, so entries 1 and 2 are swapped.
        ASSERT_EQ(boxes.size(), before + 4);
        // Shown in the order calibration left, resistor, test left, test current.
        const std::vector<std::pair<std::string, std::string>> shown = {
            {boxes[before].text, boxes[before].caption},
            {boxes[before + 2].text, boxes[before + 2].caption},
            {boxes[before + 1].text, boxes[before + 1].caption},
            {boxes[before + 3].text, boxes[before + 3].caption}};
        EXPECT_EQ(shown, c.boxes);
        // The mask 0xF0 keeps the icon bits of the flags and drops the button bits.
        EXPECT_EQ(boxes[before].flags & 0xF0u, c.leaveIcon);
    }
}

}  // namespace
}  // namespace tvx::pages
