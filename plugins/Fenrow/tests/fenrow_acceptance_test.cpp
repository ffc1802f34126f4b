// The acceptance run of Fenrow.so: Tavrix with the four plug-ins in a
// program folder of their own against the simulated "fenrow" instrument on
// a pseudo-terminal, driven only as a technician drives it.
#include <string>
#include <vector>

#include "fenrow/fenrow_commands.h"
#include "pressure/pressure_commands.h"
#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

constexpr AcceptancePlugin kFenrow{"Fenrow", "fenrow", 22};
constexpr int kFenrowMonitorPoll = 33, kFenrowMonitorPeriodMs = 700;
constexpr std::uint8_t kKpa = 12;
// Page 7.1: the guided user calibration.
constexpr int kUserPage = 19045, kUserType = 19018, kUserStep = 19001, kUserInfo = 19055;
constexpr int kUserStandard[5] = {19016, 19017, 19050, 19051, 19052};
constexpr int kPositiveAndNegative = 1;
constexpr const char* kUserStored = "用户校准成功";
// Page 8.1: the guided linearisation.
constexpr int kLinPage = 19049, kLinPoints = 19019, kLinInfo = 19073, kLinStart = 19000, kLinRead = 19001;
constexpr int kLinDownloadCount = 19032, kLinDownload = 19002;
constexpr const char* kLinQuestion = "警告：只有制造商才可以进行此项操作！";
constexpr int kLinPositivePressure[3] = {19008, 19010, 19012};
// Page 8.2: the temperature compensation.
constexpr int kCompPage = 19050, kCompTemperatures = 19018, kCompPressures = 19019, kCompDownload = 19080;
constexpr int kCompCalPressure = 19092;
constexpr int kCompRowTemperature[2] = {19007, 19011};
constexpr int kCompRowCell[2] = {19008, 19012};
constexpr int kCompCapture[2] = {19000, 19001};
constexpr const char* kCompQuestion = "警告：只有制造商才可以进行此项操作！该操作将把新的温度补偿数据下载到仪表中";
// Page 9.1: the EEPROM backup; page 6.2: the self-test.
constexpr int kConfigPage = 19053, kBackup = 19002;
constexpr int kSelfTestFields[] = {19007, 19008, 19009, 19010, 19011};

class FenrowAcceptanceWalk : public PluginAcceptanceRun, public ::testing::WithParamInterface<AcceptanceLanguage> {};

TEST_P(FenrowAcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model, GetParam().setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(kFenrow, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, FenrowAcceptanceWalk, ::testing::Values(kChineseRun, kEnglishRun),
                         [](const ::testing::TestParamInfo<AcceptanceLanguage>& i) { return std::string(i.param.tag); });

// The instrument in kPa with its sensor limits of 2000 and -150 kPa.
class FenrowAcceptanceRun : public PluginAcceptanceRun {
protected:
    void StartFenrow() {
        ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model));
        sim_->updateState([](sim::InstrumentState& s) {
            s.pvUnit = s.rangeUnit = s.sensorUnit = kKpa;
            s.sensorUpperLimit = 2000.0f;
            s.sensorLowerLimit = -150.0f;
        });
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    }
    sim::fenrow::Memory Memory() const { return sim::fenrow::StoredMemory(sim_->state()); }
};

TEST_F(FenrowAcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectTheMonitorLeavesTheOnlineSaveAlone(kFenrowMonitorPoll, kFenrowMonitorPeriodMs));
}

TEST_F(FenrowAcceptanceRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(kLoopTestAtTwelveMilliamps, "回路电流测试未退出"));
    EXPECT_FALSE(program_->App().PortOpen());
}

// "校准正负压": the start, three positive and two negative points and the
// store; the instrument holds both calibrations.
TEST_F(FenrowAcceptanceRun, TheGuidedUserCalibrationRunsFivePointsAndStores) {
    ASSERT_NO_FATAL_FAILURE(StartFenrow());
    const ui::Window page = ShowEntry(7, 1, kUserPage);
    ASSERT_TRUE(ui::test::Select(page.Child(kUserType), kPositiveAndNegative));
    EXPECT_EQ(ui::ComboBox(page.Child(kUserType)).GetText(), "校准正负压");
    for (int press = 0; press < 6; ++press) ASSERT_TRUE(ui::test::Click(page.Child(kUserStep))) << press;
    ui::test::ExpectMessageBox(ui::kIdOk, kUserStored);
    ASSERT_TRUE(ui::test::Click(page.Child(kUserStep)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(page.Child(kUserInfo).GetText(), "已经过3点正压校准，2点负压校准");
    EXPECT_EQ(Memory().calState & 0x90, 0x90);
    EXPECT_FALSE(Memory().userRunOpen);
    ExpectModelAnswersEverythingSent("the calibration");
}

// The maker's linearisation of three points run point by point, the table
// it filled downloaded, then read back from the instrument.
TEST_F(FenrowAcceptanceRun, TheGuidedLinearisationOfThreePointsIsRunAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(StartFenrow());
    const ui::Window page = ShowEntry(8, 1, kLinPage);
    ASSERT_TRUE(ui::test::Select(page.Child(kLinPoints), 0));   // 3 points
    for (int press = 0; press < 5; ++press) ASSERT_TRUE(ui::test::Click(page.Child(kLinStart))) << press;
    ui::ServePosted();
    EXPECT_EQ(page.Child(kLinPositivePressure[2]).GetText(), "2000.000");
    ASSERT_TRUE(ui::test::Select(page.Child(kLinDownloadCount), 0));   // 3 points
    ui::test::ExpectMessageBox(ui::kIdYes, kLinQuestion);
    ASSERT_TRUE(ui::test::Click(page.Child(kLinDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(Memory().linPointCount, 3);
    EXPECT_EQ(Memory().calState & 0x08, 0x08);
    for (int id : kLinPositivePressure) page.Child(id).SetText("");
    ASSERT_TRUE(ui::test::Click(page.Child(kLinRead)));
    ui::ServePosted();
    EXPECT_EQ(page.Child(kLinInfo).GetText(), "已经过3点正压校准");
    EXPECT_EQ(page.Child(kLinPositivePressure[1]).GetText(), "1000.000");
    EXPECT_EQ(page.Child(kLinPositivePressure[2]).GetText(), "2000.000");
    ExpectModelAnswersEverythingSent("the linearisation");
}

// The compensation of two temperatures and one pressure: each row captured
// from the instrument at its temperature, then downloaded.
TEST_F(FenrowAcceptanceRun, TheCompensationTableIsCapturedAndDownloaded) {
    ASSERT_NO_FATAL_FAILURE(StartFenrow());
    const ui::Window page = ShowEntry(8, 2, kCompPage);
    ASSERT_TRUE(ui::test::Select(page.Child(kCompTemperatures), 0));   // 2 temperatures
    ASSERT_TRUE(ui::test::Select(page.Child(kCompPressures), 0));      // 1 pressure
    TypeInto(page.Child(kCompCalPressure), "100");
    const float temperatures[2] = {20.0f, 60.0f}, pressures[2] = {99.5f, 100.5f};
    for (int row = 0; row < 2; ++row) {
        sim_->updateState([&](sim::InstrumentState& s) {
            s.live.temperature = temperatures[row];
            sim::pressure::ScriptPressures(s, {pressures[row]});
        });
        ASSERT_TRUE(ui::test::Click(page.Child(kCompCapture[row])));
        ui::ServePosted();
        EXPECT_NEAR(std::stod(page.Child(kCompRowTemperature[row]).GetText()), temperatures[row], 0.001) << row;
        EXPECT_NEAR(std::stod(page.Child(kCompRowCell[row]).GetText()), pressures[row], 0.001) << row;
    }
    ui::test::ExpectMessageBox(ui::kIdYes, kCompQuestion);
    ASSERT_TRUE(ui::test::Click(page.Child(kCompDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    const sim::fenrow::Memory m = Memory();
    EXPECT_EQ(m.compTemperatures, 2);
    EXPECT_EQ(m.compPressures, 1);
    EXPECT_NEAR(m.compTable[1][0].valueKpa, 100.5f, 0.001f);
    EXPECT_EQ(m.calState & sim::fenrow::kTempCompensated, sim::fenrow::kTempCompensated);
    ExpectModelAnswersEverythingSent("the compensation");
}

// The EEPROM backup of 9.1 reaches the instrument (223); the self-test of
// 6.2 shows "未检测" in its five fields.
TEST_F(FenrowAcceptanceRun, TheBackupIsMadeAndTheSelfTestShowsNotTested) {
    ASSERT_NO_FATAL_FAILURE(StartFenrow());
    const ui::Window config = ShowEntry(9, 1, kConfigPage);
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "数据备份操作成功");
    ASSERT_TRUE(ui::test::Click(config.Child(kBackup)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(CommandsSent(), std::vector<int>{223});
    EXPECT_EQ(Memory().backups, 1u);

    ASSERT_NO_FATAL_FAILURE(ClickEntry(6, 2));
    const ui::Window selfTest = ThePage();
    ASSERT_FALSE(selfTest.IsNull());
    for (int id : kSelfTestFields) EXPECT_EQ(selfTest.Child(id).GetText(), "未检测") << id;
}

// An empty standard pressure on 7.1 is refused with its box and nothing is
// sent; the instrument's calibration stays as it was.
TEST_F(FenrowAcceptanceRun, AnEmptyStandardPressureIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartFenrow());
    const sim::fenrow::Memory before = Memory();
    const ui::Window page = ShowEntry(7, 1, kUserPage);
    ASSERT_TRUE(ui::test::Select(page.Child(kUserType), 0));
    ASSERT_TRUE(ui::test::Click(page.Child(kUserStep)));   // the start
    ui::ServePosted();
    TypeInto(page.Child(kUserStandard[0]), "");
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
    ASSERT_TRUE(ui::test::Click(page.Child(kUserStep)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(CommandsSent().empty()) << ::testing::PrintToString(CommandsSent());
    const sim::fenrow::Memory after = Memory();
    EXPECT_EQ(after.calState, before.calState);
    EXPECT_EQ(after.userPositiveCount, before.userPositiveCount);
}

}  // namespace
}  // namespace tvx::window::testing
