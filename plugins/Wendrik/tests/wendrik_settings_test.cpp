// Wendrik's page 9.1 in-process at its entry of the profile against the
// simulated float flowmeter: the low-flow cut-off from 3 to 20 %, the key
// mode behind the access word, the user unit, the backup, write protection
// and the instrument report compared with the golden files of
// plugins/Wendrik/tests/golden (UTF-8, CR LF).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/flow/flow_settings_dlg.h"
#include "tvx/pages/flow/password_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"
#include "ui/test.h"

namespace wendrik::testing {
namespace {

namespace fs = std::filesystem;
namespace simflow = tvx::sim::flow;
using S = tvx::pages::flow::CSettingsDlg;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::InstrumentSetup;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using tvx::plugin::testing::StoreBlock;
using tvx::sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;

// The word that the prompt accepts in these tests. The refusal test types another word, so the two
// must stay different.
constexpr const char* kSettingsWord = "tamqol";

PageSetup SettingsEntry() {
    // The profile is held in a local because the entry found in it is reached through a pointer
    // and copied from there. The profile must have an entry for (9, 1), since the result of Find
    // is dereferenced directly.
    const tvx::plugin::PluginProfile p = Profile();
    return {*p.Find(9, 1), p.resourceModules, "Wendrik", "wendrik", 0, p.decoder, p.units};
}

Bytes SettingsFloat(float v) {
    Bytes b;
    // The simulator's own encoder writes the bytes, so expected frames follow the same byte order
    // as the instrument model.
    tvx::sim::wire::PutFloat(b, v);
    return b;
}

Bytes SettingsCat(Bytes a, const Bytes& b) {
    // `a` is taken by value and extended, so the caller's bytes stay as they are and calls can be
    // nested to build a frame from left to right.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two bytes that lead the data of the 201, 238 and 240 requests expected below. They are asked
// from the transport at each call, so no test holds a copy of their values.
Bytes SettingsGuard() { return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}; }

class WendrikSettingsTest : public PageHarness {
protected:
    WendrikSettingsTest() : PageHarness(SettingsEntry()) {}

    // The setup has to reach the instrument before Show, because the page reads while it is being
    // shown. The records are cleared afterwards, so a test sees only the traffic of its own
    // clicks; the tests of the first read itself call Open and Show directly.
    void ShowWith(const InstrumentSetup& setup = {}) {
        Open(setup);
        Show();
        Instrument().ClearRecords();
    }
    // ASSERT returns only from this helper, not from the test. A missed click is reported with its
    // id and the test body runs on.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    // Sets the whole text in one go, so an earlier entry is replaced and "" leaves the field
    // empty.
    void Type(int id, const std::string& text) { Page().Item(id).SetText(text); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    int Checked(int id) { return Page().GetButton(id).GetCheck(); }
    // Everything sent since the last ClearRecords, as pairs of command number and data bytes. A
    // test that looks at one press out of several has to clear in between.
    std::vector<CommandBytes> SentNow() { return tvx::plugin::testing::SentWithData(Instrument()); }
    // The plug-in's next box answered with `button`, its text kept.
    void AnswerBox(int button = controls::kMessageBoxMiddleId) {
        // Has to be called before the click that opens the box, because the modal box is answered
        // while that click is still running.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            // The text is taken before the answer, since the answer closes the box.
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            // 0 stands for Escape and is not looked up as a button id.
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    // The access-word prompt answered by `act`.
    static void Prompt(std::function<void(ui::Dialog&)> act) {
        // Like AnswerBox, this is set up before the click on the button that opens the prompt.
        ui::test::OnModal(tvx::pages::flow::CPasswordDlg::kTemplateId, std::move(act));
    }
    static void EnterWord(ui::Dialog& d, const std::string& word) {
        ui::test::Type(d.Item(tvx::pages::flow::CPasswordDlg::kEntryEdit), word);
        ui::test::Click(d, ui::kIdOk);
    }
    // Presses `button` with one plain box of `text` expected.
    void PressRefused(int button, const std::string& text) {
        // The list of boxes also holds those shown earlier in the test, so the check is on exactly
        // one more than before.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(button);
        const auto shown = ui::test::MessageBoxes();
        // Stops here when no box came, so that back() below is never called on an empty list.
        ASSERT_EQ(shown.size(), before + 1) << text;
        EXPECT_EQ(shown.back().text, text);
    }
    // The report saved from 19001 into the test's folder.
    std::string SaveReport() {
        const fs::path file = fs::path(folder.Path()) / "report.txt";
        // The dialog's answer is scripted first, because the click on save opens the dialog and
        // returns only after it is closed.
        ui::test::ExpectFileDialog(file.string());
        Click(S::kSave);
        // Read in binary so that CR LF reaches the comparison unchanged on Windows as well. If no
        // file was written, the result is an empty string and the caller's own checks fail.
        std::ifstream in(file, std::ios::binary);
        std::string r((std::istreambuf_iterator<char>(in)), {});
        return r;
    }
    static std::string Golden(const std::string& name) {
        // Binary like the report, so both sides are compared byte for byte.
        std::ifstream in(fs::path(WENDRIK_GOLDEN_DIR) / name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The report with its time line set to the golden file's.
    static std::string AtGoldenTime(const std::string& report, const std::string& golden) {
        // Matches for example "时间：2025-07-08 09:30". Only this part may differ between a fresh
        // report and the golden file.
        const std::regex time("时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}");
        std::smatch goldenTime, reportTime;
        EXPECT_TRUE(std::regex_search(golden, goldenTime, time));
        EXPECT_TRUE(std::regex_search(report, reportTime, time));
        // Without a time on either side the report goes back unchanged, and the caller's
        // comparison then shows the whole difference.
        if (goldenTime.empty() || reportTime.empty()) return report;
        // Only the first time is replaced, so a second one in the report would still show up as a
        // difference. The replacement is read as a format string, in which `$` is special; the
        // matched text cannot contain one.
        return std::regex_replace(report, time, goldenTime.str(), std::regex_constants::format_first_only);
    }

    tvx::plugin::testing::PrivateProgramFolder folder;
    // The texts kept by AnswerBox in the order the boxes came. They add up over the whole test, so
    // boxes[1] is the second box.
    std::vector<std::string> boxes;
};

TEST_F(WendrikSettingsTest, ShowingReadsBlocksZeroAndTenAndTheOutputBlock) {
    Open([](InstrumentState& s) {
        // Bit 0x80 of the first flag byte selects the current-trim radio, and bit 0x10 of the
        // second one means that the cut-off is on, which is entry 0 of the choice. Block 10 holds
        // the threshold, shown with three decimals.
        tvx::sim::level::SetCalFlags(s, 0x80, 0x10);
        StoreBlock(s, 10, 0, 0, 5.0f);
    });
    Show();
    // One progress step belongs to each of the three commands.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 239}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(S::kCutoffValue), "5.000");
    EXPECT_EQ(Page().GetCombo(S::kCutoffChoice).GetCurSel(), 0);
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 1);
    EXPECT_EQ(Checked(S::kDataSetMode), 0);
    EXPECT_EQ(Shown(19020), tvx::texts::GetLangText("IDD_DIALOG9_2_001", "IDC_STATIC12"));
}

// Both limits are themselves accepted: 3 and 20 go out, while 2.5 and 20.001 are refused. An empty
// field has its own text, and a lone "-" gets the same text as a value out of range.
TEST_F(WendrikSettingsTest, TheThresholdIsTakenFromThreeToTwenty) {
    struct Case {
        const char* typed;
        const char* refusal;   // null: accepted
    };
    for (const Case& c : {Case{"2.5", "输入数据不合理 ！！！"}, Case{"20.001", "输入数据不合理 ！！！"},
                          Case{"", "请输入数据 ！！！"}, Case{"-", "输入数据不合理 ！！！"}, Case{"3", nullptr},
                          Case{"20", nullptr}}) {
        SCOPED_TRACE(c.typed);
        ShowWith();
        // Entry 0 switches the cut-off on, the case in which a threshold is written.
        ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 0));
        Type(S::kCutoffValue, c.typed);
        if (c.refusal) {
            PressRefused(S::kWriteCutoff, c.refusal);
            // The entry is checked before any traffic, so a refusal leaves out even the read of
            // the flags.
            EXPECT_TRUE(Instrument().Commands().empty());
        } else {
            Click(S::kWriteCutoff);
            // The flags are read, written back with the cut-off bit, then the threshold is
            // written, and a last 201 for block 255 closes the sequence. The next test checks the
            // bytes.
            EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201}));
        }
    }
}

TEST_F(WendrikSettingsTest, TheCutoffSwitchedOnAndOffKeepsTheOtherBits) {
    // Bits other than 0x10 are set in both flag bytes so that a write that lost them would be
    // noticed. On gives 0x03 | 0x10 = 0x13, off gives 0x13 & ~0x10 = 0x03, and 0x24 stays in both
    // cases.
    ShowWith([](InstrumentState& s) { tvx::sim::level::SetCalFlags(s, 0x24, 0x03); });
    ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 0));
    Type(S::kCutoffValue, "5");
    Click(S::kWriteCutoff);
    // The full block is 20 bytes: two guard bytes, four bytes starting with the block number 10,
    // the threshold as a four-byte float, and ten zeros.
    const Bytes cutoff = SettingsCat(SettingsCat(SettingsCat(SettingsGuard(), {10, 0, 0, 57}), SettingsFloat(5.0f)), Bytes(10, 0));
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                    {201, Block201(0, 0x24, 0x13)},
                                                    {201, cutoff},
                                                    {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4}));
    Instrument().ClearRecords();
    ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 1));
    Click(S::kWriteCutoff);
    // Switching off writes no threshold, so there is one command and one progress step fewer. The
    // flags are read again before the write, so the change is made to what the instrument holds
    // now.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                    {201, Block201(0, 0x24, 0x03)},
                                                    {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
}

TEST_F(WendrikSettingsTest, TheKeyModeGoesOutBehindTheRightWordAndTheRadiosFollowTheInstrument) {
    // The start is the data-setting mode with 0x80 clear. Writing the other mode must give 0x24 |
    // 0x80 = 0xA4 and leave the cut-off bit 0x10 in the second byte alone.
    ShowWith([](InstrumentState& s) { tvx::sim::level::SetCalFlags(s, 0x24, 0x10); });
    EXPECT_EQ(Checked(S::kDataSetMode), 1);
    Click(S::kCurrentTrimMode);
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 1);
    EXPECT_EQ(Checked(S::kDataSetMode), 0);
    EXPECT_TRUE(Instrument().Commands().empty()) << "a radio sends nothing";
    Prompt([](ui::Dialog& d) { EnterWord(d, kSettingsWord); });
    Click(S::kWriteKeyMode);
    // The 202 at the end reads the flags back after the write, and the radios are set from that
    // answer.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                    {201, Block201(0, 0xA4, 0x10)},
                                                    {201, Block201(255, 0, 0)},
                                                    {202, Block202(0)}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 1);

    // Back to the data-setting mode: bit 0x80 cleared.
    Instrument().ClearRecords();
    Click(S::kDataSetMode);
    Prompt([](ui::Dialog& d) { EnterWord(d, kSettingsWord); });
    Click(S::kWriteKeyMode);
    // Needed before the second entry is taken by index below.
    ASSERT_EQ(SentNow().size(), 4u);
    EXPECT_EQ(SentNow()[1], (CommandBytes{201, Block201(0, 0x24, 0x10)}));
    EXPECT_EQ(Checked(S::kDataSetMode), 1);
}

TEST_F(WendrikSettingsTest, AWrongWordCancelOrEscapeSendsNothingAndLeavesTheRadios) {
    const std::vector<std::function<void(ui::Dialog&)>> refusals = {
        [](ui::Dialog& d) {
            // The box for the wrong word is scripted before the word is entered, because it opens
            // during the click on OK. The prompt stays open after it, so this case still has to
            // leave through Cancel.
            ui::test::ExpectMessageBox(ui::kIdOk, tvx::pages::flow::CPasswordDlg::kWrongWordText);
            EnterWord(d, "wrong");
            ui::test::Click(d, ui::kIdCancel);
        },
        [](ui::Dialog& d) { ui::test::Click(d, ui::kIdCancel); },
        [](ui::Dialog& d) { ui::test::PressKey(d.GetWindow(), ui::Key::Escape); },
    };
    // Each way out gets a newly opened page, so a radio left by one case cannot make the next one
    // pass.
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        SCOPED_TRACE(i);
        ShowWith();
        Click(S::kCurrentTrimMode);
        Prompt(refusals[i]);
        Click(S::kWriteKeyMode);
        EXPECT_TRUE(Instrument().Commands().empty());
        EXPECT_EQ(Checked(S::kCurrentTrimMode), 1) << "as the user left them";
    }
}

TEST_F(WendrikSettingsTest, ARefusedKeyModeWriteShowsItsBoxAndTheRadiosFollowTheRecord) {
    ShowWith([](InstrumentState& s) { tvx::sim::level::SetCalFlags(s, 0x00, 0x00); });
    // Refused only after the page was shown, and only for 201, so the read before the write still
    // succeeds.
    Instrument().Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    Click(S::kCurrentTrimMode);
    Prompt([](ui::Dialog& d) { EnterWord(d, kSettingsWord); });
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSendFailedText);
    Click(S::kWriteKeyMode);
    // The sequence ends at the refused write: neither the closing block 255 nor the read back
    // follows.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, S::kSendFailedText);
    // No read back took place, so the radios return to the mode last read, flags 0x00, and the
    // user's choice is dropped.
    EXPECT_EQ(Checked(S::kDataSetMode), 1);
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 0);
}

TEST_F(WendrikSettingsTest, TheUserUnitGoesOutWithTheInstrumentsFlagAndAgainOnASecondPress) {
    ShowWith([](InstrumentState& s) {
        tvx::sim::pressure::OutputBlock b;
        // 26 is the code of an unused place, so the instrument starts with an empty unit. The flag
        // is set to 1 so that a flag of 0 sent by the page would be noticed.
        b.unitCodes = {26, 26, 26, 26, 26};
        b.flag = 1;
        tvx::sim::pressure::SetOutputBlock(s, b);
    });
    Type(S::kFlowUserUnit, "KG/H");
    Click(S::kFlowWriteUserUnit);
    // Letters are coded from A = 0, so "KG/H" becomes 10, 6, 27, 7 with 27 for the slash, and 26
    // fills the fifth place. A float of 0 and the flag read from the instrument follow.
    const Bytes unit = SettingsCat(SettingsCat(SettingsGuard(), {10, 6, 27, 7, 26}), SettingsCat(SettingsFloat(0.0f), {1}));
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{238, unit}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(S::kFlowUserUnit), "KG/H");
    Click(S::kFlowWriteUserUnit);
    // An unchanged unit is not held back: each press sends the command.
    EXPECT_EQ(SentNow().size(), 2u) << "sent again";

    Instrument().ClearRecords();
    // 5 is not among the digits allowed in a unit, so the entry is refused before anything is
    // sent.
    Type(S::kFlowUserUnit, "M5");
    PressRefused(S::kFlowWriteUserUnit, "说明：设置单位只能输入A～Z,/,的字符和2,4两个数字");
    EXPECT_TRUE(Instrument().Commands().empty());
}

TEST_F(WendrikSettingsTest, AFailedReadShowsNoUnitOrKeyModeAndWritesNeitherUntilARead) {
    // Before, a failed output block read left the record's unit and flag
    // (0) to show and send: "KG/H" typed went out as 238 with flag 0.
    struct Case {
        const char* what;
        std::set<int> silent;
        bool modeShown;   // blocks 0 and 10 answered
    };
    const auto withUnit = [](InstrumentState& s) {
        tvx::sim::pressure::OutputBlock b;
        b.unitCodes = {26, 26, 26, 26, 26};
        b.flag = 1;
        tvx::sim::pressure::SetOutputBlock(s, b);
    };
    // With 239 silent the blocks were already read and the mode is shown. With 202 silent neither
    // mode nor unit appears, although 239 would have answered.
    for (const Case& c : {Case{"239 silent", {239}, true}, Case{"202 silent", {202}, false}}) {
        SCOPED_TRACE(c.what);
        Open(withUnit);
        Instrument().SetSilent(c.silent);
        int failureBoxes = 0;
        const auto answer = [&failureBoxes] {
            // Answers one failure box and counts it. It is set up again before each action that
            // should bring another box.
            ui::test::OnModal(19025, [&failureBoxes](ui::Dialog& box) {
                ++failureBoxes;
                ui::test::Click(box, 19001);
            });
        };
        answer();
        Show();
        EXPECT_EQ(failureBoxes, 1) << "the read's failure";
        // The instrument answers again from here on, so that an empty record below shows the page
        // holding back the write and not a lost connection.
        Instrument().SetSilent({});
        Instrument().ClearRecords();
        EXPECT_EQ(Shown(S::kFlowUserUnit), "");
        // The sum is 1 when exactly one radio is checked and 0 when none is.
        EXPECT_EQ(Checked(S::kDataSetMode) + Checked(S::kCurrentTrimMode), c.modeShown ? 1 : 0);
        Type(S::kFlowUserUnit, "KG/H");
        answer();
        Click(S::kFlowWriteUserUnit);
        EXPECT_TRUE(Instrument().Commands().empty()) << "no flag no read brought";
        EXPECT_EQ(failureBoxes, 2);
        if (!c.modeShown) {
            // No access word is scripted here; the failure box is what the click is expected to
            // bring.
            answer();
            Click(S::kWriteKeyMode);
            EXPECT_TRUE(Instrument().Commands().empty()) << "no mode shown or chosen";
            EXPECT_EQ(failureBoxes, 3);
        }
        // Drops answers that were not used, so they cannot reply to a box of the next case.
        ui::test::ClearScripts();
    }
}

TEST_F(WendrikSettingsTest, TheBackupGoesOutOnTheGoOnButtonWithoutAProgress) {
    ShowWith();
    AnswerBox(0);
    Click(S::kBackup);
    EXPECT_TRUE(Instrument().Commands().empty()) << "Escape";
    AnswerBox(controls::kMessageBoxLeftId);
    Click(S::kBackup);
    // Both presses must have brought the box, the one left with Escape included.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], tvx::texts::GetLangText("IDD_DIALOG9_2_001", "IDC_PROMPT"));
    // The backup request carries the two guard bytes and nothing else.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{240, SettingsGuard()}}));
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
}

TEST_F(WendrikSettingsTest, UnderWriteProtectionOnlyTheReportStaysUsable) {
    Open([](InstrumentState& s) {
        s.writeProtect = 1;
        tvx::sim::level::SetCalFlags(s, 0x00, 0x10);
    });
    // The protection as the plug-in's start reads it.
    tvx::hart::SetRequestLength(0);
    ASSERT_EQ(tvx::hart::RunHartCommand(15), 1);
    Show();
    for (int id : {S::kCutoffChoice, S::kCutoffValue, S::kFlowUserUnit, S::kBackup, S::kWriteCutoff, S::kWriteKeyMode,
                   S::kFlowWriteUserUnit})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(S::kSave));
}

// The inspector "LI WEI", made 2025-07-08, installed 2025-09-01, float "F-12".
void SettingsNameplate(InstrumentState& s) {
    // The plate starts as zeros, so the places behind a short text stay zero: "LI WEI" fills bytes
    // 0 to 5 and leaves 6 and 7.
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
    const std::string inspector = "LI WEI", number = "F-12";
    std::copy(inspector.begin(), inspector.end(), plate.begin());
    // A date takes three bytes: the year counted from 1900, the month and the day. 125, 7, 8 is
    // therefore 2025-07-08.
    plate[8] = 125, plate[9] = 7, plate[10] = 8;
    plate[11] = 125, plate[12] = 9, plate[13] = 1;
    std::copy(number.begin(), number.end(), plate.begin() + 14);
    tvx::sim::level::SetNameplate(s, plate);
}

// A gas instrument with a zero trim and three user points.
void SettingsGasInstrument(InstrumentState& s) {
    simflow::MediumData m;
    m.mediumType = simflow::kGas;
    m.gasDensity = 1.205f;
    m.gasPressure = 0.2f;
    m.gasTemperature = 300.0f;
    simflow::SetMedium(s, m);
    SettingsNameplate(s);
    s.pvUnit = 19;
    tvx::sim::level::SetCalFlags(s, 0x24, 0x00);
    StoreBlock(s, 9, 0, 0, 0.25f, 0.0f);
    // The second value is the number of user points and has to agree with the loop below. The
    // points are (100, 2), (200, 4) and (300, 6).
    StoreBlock(s, 3, 3, 0);
    for (std::uint8_t i = 0; i < 3; ++i) StoreBlock(s, 5, i, 0, 100.0f * (i + 1), 2.0f * (i + 1));
}

TEST_F(WendrikSettingsTest, TheReportOfAnUncalibratedLiquidInstrumentIsTheGoldenFile) {
    ShowWith([](InstrumentState& s) {
        SettingsNameplate(s);
        tvx::sim::level::SetCalFlags(s, 0x00, 0x00);
    });
    const std::string report = SaveReport();
    const std::string golden = Golden("wendrik_report_liquid.txt");
    // The report is compared as a whole, so a changed space or line end fails here too.
    EXPECT_EQ(AtGoldenTime(report, golden), golden);
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // The cast relies on the profile's entry for page 9.1 creating this dialog class.
    const auto& medium = static_cast<S&>(Page()).ReportMedium();
    EXPECT_EQ(medium.mediumType, 0);
    // The setup gives no medium, so this is the simulator's own liquid density.
    EXPECT_FLOAT_EQ(medium.liquidDensity, 0.998f);
}

TEST_F(WendrikSettingsTest, TheReportOfAGasInstrumentConvertsByTheGasFactor) {
    ShowWith(SettingsGasInstrument);
    const std::string report = SaveReport();
    const std::string golden = Golden("wendrik_report_gas.txt");
    EXPECT_EQ(AtGoldenTime(report, golden), golden);
    const auto& medium = static_cast<S&>(Page()).ReportMedium();
    EXPECT_EQ(medium.mediumType, 1);
    EXPECT_FLOAT_EQ(medium.gasDensity, 1.205f);
    // The expected factor is worked out from the pressure and temperature given in the setup, so
    // it shows that the page used the values read from the instrument.
    EXPECT_FLOAT_EQ(medium.gasFactor, tvx::pages::flow::GasFactor(0.2f, 300.0f));
}

TEST_F(WendrikSettingsTest, AMediumNeitherLiquidNorGasIsListedAsGasWithoutValues) {
    ShowWith([](InstrumentState& s) {
        SettingsNameplate(s);
        simflow::MediumData m;
        m.mediumType = 2;
        simflow::SetMedium(s, m);
    });
    // The simulated instrument refuses 144 for such a medium: the section fails.
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string report = SaveReport();
    // The type line is written before the section fails, and a type other than liquid is given the
    // gas text, here for type 2.
    EXPECT_NE(report.find("        被测介质类型：气体\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("密度："), std::string::npos) << report;
    EXPECT_EQ(report.find("压力："), std::string::npos) << report;
    // The type 2 just read is not kept: the failed section leaves the earlier 0 in place.
    EXPECT_EQ(static_cast<S&>(Page()).ReportMedium().mediumType, 0) << "the members as they were";
}

TEST_F(WendrikSettingsTest, ARefusedNameplateEndsTheReportWithWhatWasWritten) {
    ShowWith(SettingsNameplate);
    // Only the nameplate read fails, so the medium section before it is still written to the file.
    Instrument().Model().refusals.refuse(172, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string report = SaveReport();
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, S::kSaveFailedText);
    EXPECT_NE(report.find("        被测液体密度：0.99800 g/cm3\r\n"), std::string::npos) << report;
    // Neither the nameplate lines nor the zero calibration after them may appear, since the report
    // stops at the first failed read.
    EXPECT_EQ(report.find("检验员"), std::string::npos) << report;
    EXPECT_EQ(report.find("零点校准"), std::string::npos) << report;
}

TEST_F(WendrikSettingsTest, TwoHundredUserPointsListSixteen) {
    ShowWith([](InstrumentState& s) {
        SettingsNameplate(s);
        tvx::sim::level::SetCalFlags(s, 0x04, 0x00);
        // Only the count is stored. The report still names all 200 points, but reads and lists no
        // more than 16 of them.
        StoreBlock(s, 3, 200, 0);
    });
    const std::string report = SaveReport();
    std::size_t reads = 0;
    // Counts the 202 requests for block 5. The block number is the third byte, behind the two
    // guard bytes, and the size is tested first so that a shorter request is not indexed past its
    // end.
    for (const CommandBytes& c : SentNow()) reads += c.first == 202 && c.second.size() >= 3 && c.second[2] == 5;
    EXPECT_EQ(reads, 16u);
    EXPECT_NE(report.find("已经过200点用户校准"), std::string::npos);
}

TEST_F(WendrikSettingsTest, AFolderThatCannotBeWrittenOrACancelledDialogSendsNothing) {
    ShowWith();
    // The folder "missing" is not created, so the file cannot be opened.
    const fs::path file = fs::path(folder.Path()) / "missing" / "report.txt";
    ui::test::ExpectFileDialog(file.string());
    PressRefused(S::kSave, std::string(S::kFileFailedText) + file.string());
    // The file is opened before the first command, so a bad path costs no traffic with the
    // instrument.
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_FALSE(fs::exists(file));
    // An empty optional is the cancelled dialog; no box is scripted for it.
    ui::test::ExpectFileDialog(std::nullopt);
    Click(S::kSave);
    EXPECT_TRUE(Instrument().Commands().empty());
}

}  // namespace
}  // namespace wendrik::testing
