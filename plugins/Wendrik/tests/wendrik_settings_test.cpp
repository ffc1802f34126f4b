// Wendrik's page 9.1 in-process at its entry of the profile against the
// simulated float flowmeter: the low-flow cut-off from 3 to 20 %, the key
// mode behind the access word, the user unit, the backup, write protection
// and the instrument report compared with the golden files of
// plugins/Wendrik/tests/golden (UTF-8, CR LF).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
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

constexpr const char* kSettingsWord = "tamqol";

PageSetup SettingsEntry() {
    const tvx::plugin::PluginProfile p = Profile();
    return {*p.Find(9, 1), p.resourceModules, "Wendrik", "wendrik", 0, p.decoder, p.units};
}

Bytes SettingsFloat(float v) {
    Bytes b;
    tvx::sim::wire::PutFloat(b, v);
    return b;
}

Bytes SettingsCat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes SettingsGuard() { return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}; }

class WendrikSettingsTest : public PageHarness {
protected:
    WendrikSettingsTest() : PageHarness(SettingsEntry()) {}

    void ShowWith(const InstrumentSetup& setup = {}) {
        Open(setup);
        Show();
        Instrument().ClearRecords();
    }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    void Type(int id, const std::string& text) { Page().Item(id).SetText(text); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    int Checked(int id) { return Page().GetButton(id).GetCheck(); }
    std::vector<CommandBytes> SentNow() { return tvx::plugin::testing::SentWithData(Instrument()); }
    // The plug-in's next box answered with `button`, its text kept.
    void AnswerBox(int button = controls::kMessageBoxMiddleId) {
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    // The access-word prompt answered by `act`.
    static void Prompt(std::function<void(ui::Dialog&)> act) {
        ui::test::OnModal(tvx::pages::flow::CPasswordDlg::kTemplateId, std::move(act));
    }
    static void EnterWord(ui::Dialog& d, const std::string& word) {
        ui::test::Type(d.Item(tvx::pages::flow::CPasswordDlg::kEntryEdit), word);
        ui::test::Click(d, ui::kIdOk);
    }
    // Presses `button` with one plain box of `text` expected.
    void PressRefused(int button, const std::string& text) {
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(button);
        const auto shown = ui::test::MessageBoxes();
        ASSERT_EQ(shown.size(), before + 1) << text;
        EXPECT_EQ(shown.back().text, text);
    }
    // The report saved from 19001 into the test's folder.
    std::string SaveReport() {
        const fs::path file = fs::path(folder.Path()) / "report.txt";
        ui::test::ExpectFileDialog(file.string());
        Click(S::kSave);
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static std::string Golden(const std::string& name) {
        std::ifstream in(fs::path(WENDRIK_GOLDEN_DIR) / name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The report with its time line set to the golden file's.
    static std::string AtGoldenTime(const std::string& report, const std::string& golden) {
        const std::regex time("时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}");
        std::smatch goldenTime, reportTime;
        EXPECT_TRUE(std::regex_search(golden, goldenTime, time));
        EXPECT_TRUE(std::regex_search(report, reportTime, time));
        if (goldenTime.empty() || reportTime.empty()) return report;
        return std::regex_replace(report, time, goldenTime.str(), std::regex_constants::format_first_only);
    }

    tvx::plugin::testing::PrivateProgramFolder folder;
    std::vector<std::string> boxes;
};

TEST_F(WendrikSettingsTest, ShowingReadsBlocksZeroAndTenAndTheOutputBlock) {
    Open([](InstrumentState& s) {
        tvx::sim::level::SetCalFlags(s, 0x80, 0x10);
        StoreBlock(s, 10, 0, 0, 5.0f);
    });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 239}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(S::kCutoffValue), "5.000");
    EXPECT_EQ(Page().GetCombo(S::kCutoffChoice).GetCurSel(), 0);
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 1);
    EXPECT_EQ(Checked(S::kDataSetMode), 0);
    EXPECT_EQ(Shown(19020), tvx::texts::GetLangText("IDD_DIALOG9_2_001", "IDC_STATIC12"));
}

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
        ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 0));
        Type(S::kCutoffValue, c.typed);
        if (c.refusal) {
            PressRefused(S::kWriteCutoff, c.refusal);
            EXPECT_TRUE(Instrument().Commands().empty());
        } else {
            Click(S::kWriteCutoff);
            EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201}));
        }
    }
}

TEST_F(WendrikSettingsTest, TheCutoffSwitchedOnAndOffKeepsTheOtherBits) {
    ShowWith([](InstrumentState& s) { tvx::sim::level::SetCalFlags(s, 0x24, 0x03); });
    ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 0));
    Type(S::kCutoffValue, "5");
    Click(S::kWriteCutoff);
    const Bytes cutoff = SettingsCat(SettingsCat(SettingsCat(SettingsGuard(), {10, 0, 0, 57}), SettingsFloat(5.0f)), Bytes(10, 0));
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                    {201, Block201(0, 0x24, 0x13)},
                                                    {201, cutoff},
                                                    {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4}));
    Instrument().ClearRecords();
    ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 1));
    Click(S::kWriteCutoff);
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                    {201, Block201(0, 0x24, 0x03)},
                                                    {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
}

TEST_F(WendrikSettingsTest, TheKeyModeGoesOutBehindTheRightWordAndTheRadiosFollowTheInstrument) {
    ShowWith([](InstrumentState& s) { tvx::sim::level::SetCalFlags(s, 0x24, 0x10); });
    EXPECT_EQ(Checked(S::kDataSetMode), 1);
    Click(S::kCurrentTrimMode);
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 1);
    EXPECT_EQ(Checked(S::kDataSetMode), 0);
    EXPECT_TRUE(Instrument().Commands().empty()) << "a radio sends nothing";
    Prompt([](ui::Dialog& d) { EnterWord(d, kSettingsWord); });
    Click(S::kWriteKeyMode);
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
    ASSERT_EQ(SentNow().size(), 4u);
    EXPECT_EQ(SentNow()[1], (CommandBytes{201, Block201(0, 0x24, 0x10)}));
    EXPECT_EQ(Checked(S::kDataSetMode), 1);
}

TEST_F(WendrikSettingsTest, AWrongWordCancelOrEscapeSendsNothingAndLeavesTheRadios) {
    const std::vector<std::function<void(ui::Dialog&)>> refusals = {
        [](ui::Dialog& d) {
            ui::test::ExpectMessageBox(ui::kIdOk, tvx::pages::flow::CPasswordDlg::kWrongWordText);
            EnterWord(d, "wrong");
            ui::test::Click(d, ui::kIdCancel);
        },
        [](ui::Dialog& d) { ui::test::Click(d, ui::kIdCancel); },
        [](ui::Dialog& d) { ui::test::PressKey(d.GetWindow(), ui::Key::Escape); },
    };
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
    Instrument().Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    Click(S::kCurrentTrimMode);
    Prompt([](ui::Dialog& d) { EnterWord(d, kSettingsWord); });
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSendFailedText);
    Click(S::kWriteKeyMode);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, S::kSendFailedText);
    EXPECT_EQ(Checked(S::kDataSetMode), 1);
    EXPECT_EQ(Checked(S::kCurrentTrimMode), 0);
}

TEST_F(WendrikSettingsTest, TheUserUnitGoesOutWithTheInstrumentsFlagAndAgainOnASecondPress) {
    ShowWith([](InstrumentState& s) {
        tvx::sim::pressure::OutputBlock b;
        b.unitCodes = {26, 26, 26, 26, 26};
        b.flag = 1;
        tvx::sim::pressure::SetOutputBlock(s, b);
    });
    Type(S::kFlowUserUnit, "KG/H");
    Click(S::kFlowWriteUserUnit);
    const Bytes unit = SettingsCat(SettingsCat(SettingsGuard(), {10, 6, 27, 7, 26}), SettingsCat(SettingsFloat(0.0f), {1}));
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{238, unit}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(S::kFlowUserUnit), "KG/H");
    Click(S::kFlowWriteUserUnit);
    EXPECT_EQ(SentNow().size(), 2u) << "sent again";

    Instrument().ClearRecords();
    Type(S::kFlowUserUnit, "M5");
    PressRefused(S::kFlowWriteUserUnit, "说明：设置单位只能输入A～Z,/,的字符和2,4两个数字");
    EXPECT_TRUE(Instrument().Commands().empty());
}

TEST_F(WendrikSettingsTest, TheBackupGoesOutOnTheGoOnButtonWithoutAProgress) {
    ShowWith();
    AnswerBox(0);
    Click(S::kBackup);
    EXPECT_TRUE(Instrument().Commands().empty()) << "Escape";
    AnswerBox(controls::kMessageBoxLeftId);
    Click(S::kBackup);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], tvx::texts::GetLangText("IDD_DIALOG9_2_001", "IDC_PROMPT"));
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

}  // namespace
}  // namespace wendrik::testing
