// Page 9.1 of Xarvel.so and Ambrel.so loaded with dlopen against their
// simulated instruments: the settings page in two groups (the low-flow
// cut-off and the data storage), its texts, reads and enabling, the
// cut-off's bounds and writes, the backup, and the instrument report
// compared with the golden files of each plug-in's tests/golden (UTF-8,
// CR LF).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "float_test_texts.h"
#include "level_fixture.h"
#include "tvx/hart/codecs.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace float_settings_test {
namespace {

namespace fs = std::filesystem;
using float_tests::FileText;
using float_tests::KeyOf;
namespace flow = tvx::sim::flow;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Drives the settings page through its own controls and checks what the simulated instrument
// received, what the page shows and which boxes came up. A test first puts flags and blocks into
// host.State(), then shows the page, chooses or types, presses a button and compares the commands
// recorded. Expected boxes and file dialogs are queued before the press, because they open and
// close while the press is still running. Reports are saved into a folder made for the single test
// and compared as whole texts, and the suite runs once per plug-in.
constexpr int kSettingsPage = 19054;
// In kCutoffChoice item 0 means the cut-off is on and item 1 means off; a selection of -1 means
// that no state has been read.
constexpr int kCutoffChoice = 19018, kCutoffValue = 19007, kWriteCutoff = 19002;
constexpr int kBackup = 19000, kSave = 19001;
// These texts are compared whole, so spaces and punctuation count; the read-failure text, by
// contrast, is compared as a prefix.
constexpr const char* kEmptyText = "请输入数据 ！！！";
constexpr const char* kUnreasonableText = "输入数据不合理 ！！！";
constexpr const char* kSaveFailedText = "数据保存失败!";
constexpr const char* kRangeHint = "设置小压力值的范围为0～3";

// One plug-in under test together with the points in which the two differ.
struct FloatSettings {
    LevelPlugin plugin;
    const char* golden;   // its tests/golden folder
    // When false, the threshold field stays closed after a show with the cut-off off, until item 0
    // is chosen.
    bool thresholdOpen;   // the field opens after every show

    // googletest finds this by argument-dependent lookup and prints the plug-in's word in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const FloatSettings& p, std::ostream* os) { *os << p.plugin.word; }
};

using ::tvx::plugin::testing::Cat;

class FloatSettingsTest : public LevelFixture<>, public ::testing::WithParamInterface<FloatSettings> {
protected:
    // googletest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used here.
    FloatSettingsTest() : LevelFixture<>(GetParam().plugin) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        // The base class tears down first, so the folder still exists while it does; the folder
        // goes last.
        LevelFixture<>::TearDown();
        folder.reset();
    }

    static std::string At(int control) { return Shown(kSettingsPage, control); }
    static int Selection() { return ui::ComboBox(Page(kSettingsPage).Child(kCutoffChoice)).GetCurSel(); }
    // The page reacts to the choice as to a user's: the threshold field opens on item 0 and closes
    // on item 1.
    static bool Choose(int index) { return ui::test::Select(Page(kSettingsPage).Child(kCutoffChoice), index); }
    static void Enter(const std::string& text) { Page(kSettingsPage).Child(kCutoffValue).SetText(text); }
    // Presses `button` with one plain box of `text` expected.
    void PressRefused(int button, const std::string& text) {
        // Boxes add up over a test, so the count before the press shows that exactly one more
        // came. A failed ASSERT leaves this helper and not the test that called it.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        ASSERT_TRUE(Press(kSettingsPage, button));
        const auto shown = ui::test::MessageBoxes();
        ASSERT_EQ(shown.size(), before + 1) << text;
        EXPECT_EQ(shown.back().text, text);
    }
    // The report saved from 19001 into the test's folder.
    std::string SaveReport() {
        const fs::path file = fs::path(folder->Path()) / "report.txt";
        // The dialog's answer must be queued before the press that opens it.
        ui::test::ExpectFileDialog(file.string());
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. If nothing was
        // saved, FileText gives "" and the caller's comparisons fail.
        EXPECT_TRUE(Press(kSettingsPage, kSave));
        return FileText(file);
    }
    static std::string Golden(const std::string& name) {
        const std::string text = FileText(fs::path(GetParam().golden) / name);
        // FileText gives "" for a missing file as well, so this names the golden file that is not
        // there instead of leaving a long text difference.
        EXPECT_FALSE(text.empty()) << name;
        return text;
    }
    // The report with its time line set to the golden file's.
    static std::string AtGoldenTime(const std::string& report, const std::string& golden) {
        // The minute of saving changes from run to run, so this line is matched by its label and
        // digit pattern, and the rest of the report must agree byte for byte.
        const std::regex time("时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}");
        std::smatch goldenTime, reportTime;
        EXPECT_TRUE(std::regex_search(golden, goldenTime, time));
        EXPECT_TRUE(std::regex_search(report, reportTime, time));
        // Without a time line in either text the report comes back unchanged; the expectations
        // above have already recorded the failure.
        if (goldenTime.empty() || reportTime.empty()) return report;
        // Only the first match is replaced, so a second time line in the report would still show
        // as a difference. The golden match serves as the format string, which works because
        // label, digits and separators contain no "$".
        return std::regex_replace(report, time, goldenTime.str(), std::regex_constants::format_first_only);
    }
    // Bit 0x10 of the second flag byte switches the cut-off on, and block 10 holds its threshold.
    // The first byte, 0x24, is no part of the cut-off.
    void CutoffOn(float value) {
        tvx::sim::level::SetCalFlags(host.State(), 0x24, 0x10);
        StoreBlock(host.State(), 10, 0, 0, value);
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_P(FloatSettingsTest, TheShowReadsBlocksZeroAndTenAloneWithItsTwoGroupsTexts) {
    // Each language gets its own load and unload, because the language is passed to LoadAndStart.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const std::string texts = FileText(fs::path(plugin_tests::BuildProgramFolder()) / LanguageFile(language));
        CutoffOn(5.0f);
        LoadAndStart(language);
        // Drops what the start sent, so that the lists below hold the commands of the show alone.
        host.ClearRecords();
        library->setBtnDown(9, 1);
        ASSERT_TRUE(Page(kSettingsPage).IsVisible());
        // The order counts too: the flags of block 0 come first, then the threshold of block 10.
        // The two progress steps below match these two reads.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(10)}})) << "no 239";
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(At(kCutoffValue), "5.000");
        EXPECT_EQ(Selection(), 0);
        EXPECT_TRUE(Enabled(kSettingsPage, kCutoffValue));
        const std::pair<int, const char*> keys[] = {
            {19020, "IDC_STATIC12"}, {19022, "IDC_STATIC3"}, {19023, "IDC_STATIC4"},
            {19028, "IDC_STATIC9"},  {19029, "IDC_STATIC10"}, {19030, "IDC_STATIC11"},
            {19000, "IDC_BUTTON1"},  {19001, "IDC_BUTTON2"}, {19002, "IDC_BUTTON3"},
        };
        for (const auto& [id, key] : keys) {
            // KeyOf gives "" for an absent key and a control without text also shows "", so
            // without this check a missing key would pass the comparison below.
            EXPECT_FALSE(KeyOf(texts, "IDD_DIALOG9_2_001", key).empty()) << key;
            EXPECT_EQ(At(id), KeyOf(texts, "IDD_DIALOG9_2_001", key)) << key;
        }
        EXPECT_EQ(At(19021), kRangeHint) << "the template's text in every language";
        EXPECT_EQ(At(19031), "%");
        const ui::ComboBox list(Page(kSettingsPage).Child(kCutoffChoice));
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetItemText(0), KeyOf(texts, "IDD_DIALOG9_2_001", "IDC_LIST1001"));
        EXPECT_EQ(list.GetItemText(1), KeyOf(texts, "IDD_DIALOG9_2_001", "IDC_LIST1002"));
        // A child that does not exist converts to false.
        for (int id : {19097, 19102, 19003, 19009, 19039})
            EXPECT_FALSE(Page(kSettingsPage).Child(id)) << "no key mode or user unit: " << id;
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatSettingsTest, AFailedBlockZeroReadsNoBlockTenShowsNoCutOffAndWritesNoneUntilARead) {
    // Before, the list showed "off" and the threshold the record's 0 as if
    // read, and a start or cancel chosen went out.
    CutoffOn(5.0f);
    // The refusal meets the first 202 alone: the show at the end of this test reads successfully
    // with nothing reset in between.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    // Queued ahead, since the box opens inside Show.
    AnswerBox();
    ASSERT_TRUE(Show(9, 1, kSettingsPage, true));
    // One 202 means that the page stopped after block 0 and never asked for block 10.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202}));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 is a prefix test; the box may carry further text after the common
    // beginning.
    EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_TRUE(Page(kSettingsPage).IsVisible());
    // Item 1 here would claim that the cut-off is off, although the flags are unknown.
    EXPECT_EQ(Selection(), -1) << "nothing read";
    EXPECT_EQ(At(kCutoffValue), "");
    // The controls stay usable after a failed read, so it is the write itself that has to refuse.
    EXPECT_TRUE(Enabled(kSettingsPage, kCutoffChoice));
    EXPECT_TRUE(Enabled(kSettingsPage, kSave));
    // A cancel or a start chosen waits for a read, with the read-failure box.
    for (int choice : {1, 0}) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(Choose(choice));
        // 6 lies between the bounds of 3 and 20, so the missing read is the one reason left for
        // refusing the start.
        if (choice == 0) Enter("6");
        host.ClearRecords();
        AnswerBox();
        ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
        EXPECT_TRUE(host.Commands().empty());
        // boxes still holds the one from the show, so the cancel makes two and the start three.
        ASSERT_EQ(boxes.size(), choice == 1 ? 2u : 3u);
        EXPECT_EQ(boxes.back().text.rfind(level::testing::kReadFailure, 0), 0u) << boxes.back().text;
    }
    // A read that brings them shows them and lets the write go.
    library->setBtnDown(9, 1);
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(At(kCutoffValue), "5.000");
    // The instrument has the cut-off on, so choosing "off" is a real change and something must be
    // sent.
    ASSERT_TRUE(Choose(1));
    host.ClearRecords();
    ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
    EXPECT_FALSE(host.Commands().empty());
}

TEST_P(FloatSettingsTest, TheThresholdIsTakenFromThreeToTwenty) {
    struct Case {
        const char* typed;
        const char* refusal;   // null: accepted
    };
    // Both bounds are inclusive: 3 and 20 pass, 2.999 and 20.001 do not. An empty field has a text
    // of its own, while letters count as an unreasonable value.
    const Case cases[] = {{"3", nullptr},          {"20", nullptr},           {"2.999", kUnreasonableText},
                          {"20.001", kUnreasonableText}, {"", kEmptyText}, {"abc", kUnreasonableText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(Show(9, 1, kSettingsPage));
        ASSERT_TRUE(Choose(0));
        Enter(c.typed);
        if (c.refusal) {
            PressRefused(kWriteCutoff, c.refusal);
            // Empty although the show has read blocks: without its fourth argument Show leaves no
            // records of its own reads behind.
            EXPECT_TRUE(host.Commands().empty());
            // The cut-off was off, so the refused choice of item 0 falls back to item 1.
            EXPECT_EQ(Selection(), 1) << "the state held shown again";
        } else {
            ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
            // One read of the flags in block 0, then the writes of block 0, block 10 and the
            // closing block 255.
            EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 201}));
            EXPECT_EQ(Selection(), 0);
            // The field is filled again with three decimals, so a typed "3" comes back as "3.000".
            EXPECT_EQ(At(kCutoffValue), tvx::hart::FormatFloat(std::stof(c.typed), 3));
        }
        ASSERT_TRUE(EndAndUnload());
        // An accepted case leaves the cut-off on in the simulated instrument; the next refused
        // case expects to start from off.
        tvx::sim::level::SetCalFlags(host.State(), 0, 0);
    }
}

TEST_P(FloatSettingsTest, TheCutoffSwitchedOnAndOffKeepsTheOtherBits) {
    // 0x03 stands for bits that do not belong to the cut-off. Switching on must give 0x03 | 0x10 =
    // 0x13, and switching off must give 0x03 again.
    tvx::sim::level::SetCalFlags(host.State(), 0x24, 0x03);
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    ASSERT_TRUE(Choose(0));
    Enter("5");
    ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
    // The threshold's payload: the guard bytes, block number 10, three more header bytes, the
    // float, and ten zero bytes to fill the block.
    const Bytes cutoff = Cat(Cat(Cat(level::testing::Guard(), {10, 0, 0, 57}), FloatBytes(5.0f)), Bytes(10, 0));
    // The flags are read afresh before they are written, which is how bits set in the instrument
    // survive the change.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201(0, 0x24, 0x13)},
                                                 {201, cutoff},
                                                 {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    host.ClearRecords();
    ASSERT_TRUE(Choose(1));
    ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
    // Switching off leaves block 10 alone, hence three commands and three progress steps instead
    // of four.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201(0, 0x24, 0x03)},
                                                 {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selection(), 1);
}

TEST_P(FloatSettingsTest, ARefusedThresholdWriteStopsBeforeTheClosingBlockAndShowsTheStateHeld) {
    tvx::sim::level::SetCalFlags(host.State(), 0x24, 0x00);
    // 7 is stored and 5 is typed, so the field's last value tells whether it shows the threshold
    // read or the one that was refused.
    StoreBlock(host.State(), 10, 0, 0, 7.0f);
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    ASSERT_TRUE(Choose(0));
    Enter("5");
    // The third argument picks the second 201: the flags of block 0 are accepted and the write of
    // block 10 is refused.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u) << "no block 255 after the refusal";
    EXPECT_EQ(sent[1], (CommandBytes{201, Block201(0, 0x24, 0x10)}));
    // The two guard bytes come first, so index 2 is the block number.
    EXPECT_EQ(sent[2].second[2], 10);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_EQ(Selection(), 0) << "block 0 was written: the cut-off is on";
    EXPECT_EQ(At(kCutoffValue), "7.000") << "the threshold as last read";
}

TEST_P(FloatSettingsTest, WriteWithoutAChangeSendsNothingAndDoesNotRefill) {
    CutoffOn(5.0f);
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    // Changed behind the page's back after the show: a page that read again would now show 9.000.
    StoreBlock(host.State(), 10, 0, 0, 9.0f);
    ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
    EXPECT_EQ(At(kCutoffValue), "5.000") << "not filled again";
}

TEST_P(FloatSettingsTest, TheThresholdFieldWhileTheCutoffIsOff) {
    tvx::sim::level::SetCalFlags(host.State(), 0x00, 0x00);
    // Round 0 is the first show after loading; round 1 leaves for another page and comes back,
    // which must give the same state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 0) {
            ASSERT_TRUE(Show(9, 1, kSettingsPage));
        } else {
            library->setBtnDown(1, 3);
            library->setBtnDown(9, 1);
        }
        EXPECT_EQ(Selection(), 1);
        // The plug-ins differ just here, with the cut-off off and nothing chosen yet; from the
        // next choice on they behave alike.
        EXPECT_EQ(Enabled(kSettingsPage, kCutoffValue), GetParam().thresholdOpen);
        ASSERT_TRUE(Choose(0));
        EXPECT_TRUE(Enabled(kSettingsPage, kCutoffValue)) << "item 0 opens it";
        ASSERT_TRUE(Choose(1));
        EXPECT_FALSE(Enabled(kSettingsPage, kCutoffValue));
    }
}

TEST_P(FloatSettingsTest, UnderProtectionOnlyTheReportWorksAndStillReadsTheInstrument) {
    // Set before the show, which settles which controls are enabled.
    host.State().writeProtect = 1;
    CutoffOn(5.0f);
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    for (int id : {kCutoffChoice, kCutoffValue, kBackup, kWriteCutoff}) EXPECT_FALSE(Enabled(kSettingsPage, id)) << id;
    EXPECT_TRUE(Enabled(kSettingsPage, kSave));
    const std::string report = SaveReport();
    EXPECT_NE(report.find("产品编号："), std::string::npos);
    // At least one of each shows that the report asks the instrument instead of using values the
    // page already has; the exact number is left open.
    EXPECT_GE(Count(14), 1u);
    EXPECT_GE(Count(144), 1u);
    EXPECT_EQ(Count(201), 0u);
}

TEST_P(FloatSettingsTest, TheBackupGoesOutOnTheGoOnButtonAloneWithoutAProgress) {
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    // Escape has to be sent from inside the modal box, so this first box gets a handler of its own
    // instead of AnswerBox.
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate,
                      [](ui::Dialog& box) { ui::test::PressKey(box.GetWindow(), ui::Key::Escape); });
    ASSERT_TRUE(Press(kSettingsPage, kBackup));
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kSettingsPage, kBackup));
    // Checked after both ways of declining and before the accepting press, so a backup sent too
    // early cannot hide behind the right one.
    EXPECT_TRUE(host.Commands().empty()) << "Escape and the exit button";
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kSettingsPage, kBackup));
    // The command carries the guard bytes and nothing else.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, level::testing::Guard()}}));
    EXPECT_TRUE(host.ProgressSteps().empty());
    // Two and not three: the box closed with Escape went to the handler above and was not recorded
    // here.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].buttons, 2);
    EXPECT_FALSE(boxes[1].text.empty());
}

// The inspector "LI WEI", made 2025-07-08, installed 2025-09-01, float "F-12".
void Nameplate(tvx::sim::InstrumentState& s) {
    // Zero-filled first, so that bytes the names do not reach stay 0. The inspector starts at byte
    // 0 and must end before byte 8, where the first date begins.
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
    const std::string inspector = "LI WEI", number = "F-12";
    std::copy(inspector.begin(), inspector.end(), plate.begin());
    // Dates are three bytes, the year counted from 1900, then month and day: 125, 7, 8 is
    // 2025-07-08.
    plate[8] = 125, plate[9] = 7, plate[10] = 8;
    plate[11] = 125, plate[12] = 9, plate[13] = 1;
    std::copy(number.begin(), number.end(), plate.begin() + 14);
    tvx::sim::level::SetNameplate(s, plate);
}

TEST_P(FloatSettingsTest, TheReportOfAnUncalibratedLiquidInstrumentIsTheGoldenFile) {
    Nameplate(host.State());
    // Both flag bytes 0 mean no calibration, which the report's last line has to say.
    tvx::sim::level::SetCalFlags(host.State(), 0x00, 0x00);
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    const std::string report = SaveReport();
    const std::string golden = Golden(GetParam().plugin.model + "_report_liquid.txt");
    EXPECT_EQ(AtGoldenTime(report, golden), golden);
    const std::string tail = "----------- 用户校准";
    ASSERT_NE(report.find(tail), std::string::npos);
    // The report must end with this line and its CR LF. The length is taken from the string
    // itself, because it counts UTF-8 bytes and not characters.
    EXPECT_EQ(report.substr(report.size() - std::string("用户校准：未校准\r\n").size()), "用户校准：未校准\r\n");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(FloatSettingsTest, TheReportOfACalibratedGasInstrumentIsTheGoldenFile) {
    flow::MediumData m;
    m.mediumType = flow::kGas;
    m.gasDensity = 1.205f;
    m.gasPressure = 0.2f;
    m.gasTemperature = 300.0f;
    flow::SetMedium(host.State(), m);
    Nameplate(host.State());
    host.State().pvUnit = 19;
    tvx::sim::level::SetCalFlags(host.State(), 0x24, 0x00);
    StoreBlock(host.State(), 9, 0, 0, 0.25f, 0.0f);
    // Block 3 holds the number of user points and block 5 one point per index: here 100 and 2, 200
    // and 4, 300 and 6.
    StoreBlock(host.State(), 3, 3, 0);
    for (std::uint8_t i = 0; i < 3; ++i) StoreBlock(host.State(), 5, i, 0, 100.0f * (i + 1), 2.0f * (i + 1));
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    const std::string report = SaveReport();
    const std::string golden = Golden(GetParam().plugin.model + "_report_gas.txt");
    EXPECT_EQ(AtGoldenTime(report, golden), golden);
}

TEST_P(FloatSettingsTest, MoreThanSixteenUserPointsListSixteen) {
    Nameplate(host.State());
    tvx::sim::level::SetCalFlags(host.State(), 0x04, 0x00);
    // A count of 20 with no points stored: the test is about how many points are asked for, not
    // about their values.
    StoreBlock(host.State(), 3, 20, 0);
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    // Ambrel's instrument holds eleven points and refuses the twelfth: the
    // report asks for it all the same and ends there.
    const bool eleven = GetParam().plugin.word == "Ambrel";
    if (eleven) ui::test::ExpectMessageBox(ui::kIdOk, kSaveFailedText);
    const std::string report = SaveReport();
    std::size_t reads = 0;
    // Adds 1 for each 202 whose third payload byte, the block number, is 5. The size is checked
    // first so that a shorter payload is not read past its end.
    for (const CommandBytes& c : Sent()) reads += c.first == 202 && c.second.size() >= 3 && c.second[2] == 5;
    // Sixteen is the report's own limit. With eleven points the reads end at the twelfth, which is
    // sent and refused.
    EXPECT_EQ(reads, eleven ? 12u : 16u);
    // The heading gives the count as stored, 20, and not the number of rows listed.
    EXPECT_NE(report.find("已经过20点用户校准"), std::string::npos);
    const std::size_t header = report.find("上限校准值:");
    ASSERT_NE(header, std::string::npos);
    const std::string table = report.substr(header);
    // One line break for the header and one per point, so 12 or 17 in total; nothing may follow
    // the table.
    EXPECT_EQ(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')), (eleven ? 11u : 16u) + 1);
}

TEST_P(FloatSettingsTest, AFailedReadEndsTheReportAndKeepsTheFile) {
    Nameplate(host.State());
    ASSERT_TRUE(Show(9, 1, kSettingsPage));
    // This read falls between two sections: the report already holds the one before it and must
    // not hold the one after it.
    host.Model().refusals.refuse(172, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, kSaveFailedText);
    // The report is written as the reads go on, so the part finished before the failure can still
    // be read from the file.
    const std::string report = SaveReport();
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, kSaveFailedText);
    EXPECT_NE(report.find("浮子特性"), std::string::npos) << report;
    EXPECT_EQ(report.find("零点校准"), std::string::npos) << report;
}

// The word also serves as the test name's suffix, where googletest allows no spaces or
// punctuation. The golden folders are macros that the build has to define.
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatSettingsTest,
                         ::testing::Values(FloatSettings{{"Xarvel", "xarvel"}, XARVEL_GOLDEN_DIR, false},
                                           FloatSettings{{"Ambrel", "ambrel"}, AMBREL_GOLDEN_DIR, true}),
                         [](const ::testing::TestParamInfo<FloatSettings>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace float_settings_test
