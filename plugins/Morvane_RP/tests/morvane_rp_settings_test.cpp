// Page 9.2 of Morvane_RP.so against the simulated Morvane_RP instrument:
// the Ostrel frame's special functions without the printed record. The
// show reads four steps, 19001 saves the data record through a scripted
// save dialog (the file Ostrel.so writes for the same instrument), there is
// no print button and no preview, and the data version gates the
// sensitivity as on Ostrel's page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "morvane_rp_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"

namespace morvane_rp::testing {
namespace {

namespace fs = std::filesystem;
namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// A page, not a control: Press, Shown and Enabled take it first and then the id of a control on
// that page.
constexpr int kPage = 19054;
// kOstrelSave has the same number as kPage but is used only as the id of a control on the page,
// never to look up a page.
constexpr int kSaveButton = 19001, kOstrelSave = 19054;
constexpr int kUserUnit = 19009, kWriteUserUnit = 19039;
constexpr int kSensitivity = 19011, kWriteSensitivity = 19040;
constexpr int kFlowCutoff = 19012, kWriteFlowCutoff = 19053;
// SaveRecord drops the line holding this label, since two saves of the same instrument can fall at
// different times.
constexpr const char* kRecordTime = "时间：";

// The constructor prepares the simulated instrument, ShowSettings brings page 9.2 up on it and
// SaveRecord returns the saved file as text. Tests store further calibration blocks before the
// show, because the page is filled by what the show reads.
class MorvaneRpSettingsTest : public MorvaneRpFolderFixture {
protected:
    MorvaneRpSettingsTest() {
        host.State().pvUnit = 12;
        sp::OutputBlock b;
        // Letters count from A = 0, so K is 10, P is 15 and A is 0; 26 fills the unused places of
        // the five.
        b.unitCodes = {10, 15, 0, 26, 26};   // "KPA"
        b.factor = 0.248642f;
        b.flag = 3;
        b.sensitivity = 0.0125f;
        b.flowCutoff = 0.02f;
        sp::SetOutputBlock(host.State(), b);
    }
    // Page 9.2 shown on an instrument of data version `version`.
    // The records start after the show unless `keepShow`.
    ui::Window ShowSettings(std::uint8_t version, bool keepShow = false) {
        // The version has to be in the instrument before the page is shown, as the show decides
        // which controls are offered.
        sp::SetFirmwareByte(host.State(), version);
        // A library that is already loaded is kept, so a test can show the page again for another
        // version without a reload.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(9, 2);
        // Clearing again drops the show's own commands and progress, leaving only what the test
        // does afterwards; with keepShow the clear above has already removed the traffic of the
        // load.
        if (!keepShow) host.ClearRecords();
        return Page(kPage);
    }
    // The record saved from `button` into `file` of the test's folder, the
    // line of the record's time left out.
    std::string SaveRecord(int button, const std::string& file) {
        const fs::path path = fs::path(folder->Path()) / file;
        // The dialog's answer is scripted before the press, because the press is what opens the
        // dialog.
        ui::test::ExpectFileDialog(path.string());
        EXPECT_TRUE(Press(kPage, button));
        // Binary mode keeps the \r\n line ends, which one test looks for.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::size_t at = text.find(kRecordTime);
        // The + 1 takes the newline along: a label at 20 with its newline at 45 gives a count of
        // 26, which is positions 20 to 45.
        if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
        return text;
    }
};

TEST_F(MorvaneRpSettingsTest, ShowingReadsFourStepsAndNothingElse) {
    StoreBlock(host.State(), 0, 0x07, 0x10);   // calibrated, the cut-off on
    StoreBlock(host.State(), 10, 0, 0, 1.5f);
    ASSERT_TRUE(ShowSettings(0x20, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // The order matters as well as the set: block 0, block 10, command 239, then block 255, one
    // command for each of the four steps.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {202, Block202(0)}, {202, Block202(10)}, {239, {}}, {202, Block202(255)}}));
    EXPECT_EQ(Shown(kPage, 19007), "1.500");
    EXPECT_EQ(Shown(kPage, kUserUnit), "KPA");
    // The stored 0.0125 appears multiplied by 1000, and the cut-off of 0.02 below multiplied by
    // 100.
    EXPECT_EQ(Shown(kPage, kSensitivity), "12.500");
    EXPECT_EQ(Shown(kPage, kFlowCutoff), "2.000");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(MorvaneRpSettingsTest, AFailedStepEndsTheReadWithTheFailureBox) {
    // 239 is the third of the four steps, so a read that stops there never asks for block 255.
    host.Model().refusals.refuse(239, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(ShowSettings(0x20, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 239}));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 is a prefix test; whatever follows the failure text is left open.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_TRUE(Page(kPage).IsVisible()) << "the page is shown from the record";
}

TEST_F(MorvaneRpSettingsTest, TheOneDataButtonSavesAndNothingPrints) {
    // Each pass loads the library in one language and unloads it at the end, so the next pass
    // starts afresh.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(9, 2);
        ASSERT_TRUE(Page(kPage));
        EXPECT_EQ(Shown(kPage, kSaveButton), language == 0 ? "数据保存" : "Save");
        EXPECT_FALSE(Page(kPage).Child(kOstrelSave)) << "no second data button";
        ASSERT_TRUE(EndAndUnload());
    }
    // The loop left the library unloaded, so this call loads it again without naming a language;
    // the dialog title expected below is the Chinese one.
    ASSERT_TRUE(ShowSettings(0x20));
    const std::string record = SaveRecord(kSaveButton, "record.txt");
    const auto dialogs = ui::test::FileDialogsShown();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_TRUE(dialogs[0].overwritePrompt);
    EXPECT_EQ(dialogs[0].title, "保存文件");
    EXPECT_EQ(dialogs[0].filter, "(*.txt)|*.txt|");
    EXPECT_EQ(dialogs[0].defaultExtension, "txt");
    // This test stores no calibration block, so the record has to call the zero point
    // uncalibrated.
    EXPECT_NE(record.find("零点校准：未校准"), std::string::npos);
    EXPECT_TRUE(ui::test::PrintPagesDrawn().empty());
    EXPECT_TRUE(ui::test::PrintPreviewTitles().empty());
}

// The nine sections, as Ostrel.so writes them for the same instrument.
TEST_F(MorvaneRpSettingsTest, TheRecordIsOstrelsFile) {
    StoreBlock(host.State(), 0, 0x3F, 0);   // every calibration
    StoreBlock(host.State(), 9, 0, 0, 0.25f);
    StoreBlock(host.State(), 7, 0, 0, 99.0f, 100.0f);
    StoreBlock(host.State(), 6, 0, 0, 1.0f, 0.0f);
    // The 2 agrees with the two entries of block 5 stored next, 0 / 0.5 and 10 / 10.5, and with
    // the two points named in the last check.
    StoreBlock(host.State(), 3, 2, 0);
    for (std::uint8_t i = 0; i < 2; ++i) StoreBlock(host.State(), 5, i, 0, 10.0f * i, 10.0f * i + 0.5f);
    // The 3 agrees with the three entries of block 4: 0 / 0, 100 / 50 and 200 / 100.
    StoreBlock(host.State(), 2, 3, 0);
    for (std::uint8_t i = 0; i < 3; ++i) StoreBlock(host.State(), 4, i, 0, 100.0f * i, 50.0f * i, 136.0f);
    StoreBlock(host.State(), 1, 2, 2);
    StoreBlock(host.State(), 12, 0, 0, 0.0f, 100.0f);
    for (std::uint8_t i = 0; i < 2; ++i) {
        StoreBlock(host.State(), 11, i, 0, 1000.0f + i);
        StoreBlock(host.State(), 13, i, 0, 0.5f + i, 99.5f + i);
    }
    ASSERT_TRUE(ShowSettings(0x20));
    const std::string ours = SaveRecord(kSaveButton, "morvane_rp.txt");
    // Only the library changes; host.State() stays as filled above, so both files describe the
    // same instrument.
    ASSERT_NO_FATAL_FAILURE(SwitchTo("Ostrel.so"));
    ASSERT_TRUE(ShowSettings(0x20));
    const std::string ostrels = SaveRecord(kOstrelSave, "ostrel.txt");
    // Without this check two failed saves would both give an empty text and compare equal.
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, ostrels);
    // The time section's heading survives SaveRecord, which searches for the word followed by a
    // colon, not by dashes.
    for (const char* section : {"时间", "传感器信息", "变送器信息", "零点校准", "上下限校准", "用户校准", "线性化",
                                "温度补偿"})
        EXPECT_NE(ours.find(std::string(" ") + section + "---"), std::string::npos) << section;
    EXPECT_EQ(ours.rfind("设备编号：", 0), 0u);
    EXPECT_NE(ours.find("用户校准：      已经过2点用户校准\r\n"), std::string::npos);
}

TEST_F(MorvaneRpSettingsTest, BelowVersionTwoTheSensitivityIsOffAndTheUserUnitShort) {
    // 0x1F is the last value below the limit and 0x20 the first one at it, so the two shows test
    // both sides.
    ASSERT_TRUE(ShowSettings(0x1F));
    EXPECT_EQ(Shown(kPage, kSensitivity), "");
    EXPECT_FALSE(Enabled(kPage, kSensitivity));
    EXPECT_FALSE(Enabled(kPage, kWriteSensitivity));
    Page(kPage).Child(kUserUnit).SetText("MPA");
    ASSERT_TRUE(Press(kPage, kWriteUserUnit));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // The expected request is two guard bytes, MPA as 12, 15, 0, 26, 26, then the factor and the
    // flag as the constructor stored them. It ends there: on this version no sensitivity follows.
    Bytes write{tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], 12, 15, 0, 26, 26};
    const Bytes factor = FloatBytes(0.248642f);
    write.insert(write.end(), factor.begin(), factor.end());
    write.push_back(3);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, write}}));

    // From 0x20 on the sensitivity is offered again.
    ASSERT_TRUE(ShowSettings(0x20));
    EXPECT_EQ(Shown(kPage, kSensitivity), "12.500");
    EXPECT_TRUE(Enabled(kPage, kSensitivity));
    EXPECT_TRUE(Enabled(kPage, kWriteSensitivity));
}

TEST_F(MorvaneRpSettingsTest, WriteProtectionLeavesTheFlowCutoffAndTheSave) {
    // Set before the show, so that the page already meets a protected instrument when it decides
    // what to enable.
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowSettings(0x20));
    for (int id : {kFlowCutoff, kWriteFlowCutoff, kSaveButton}) EXPECT_TRUE(Enabled(kPage, id)) << id;
    for (int id : {kUserUnit, kWriteUserUnit, kSensitivity, kWriteSensitivity, 19000, 19002, 19003})
        EXPECT_FALSE(Enabled(kPage, id)) << id;
}

}  // namespace
}  // namespace morvane_rp::testing
