// Hostrane.so's pages 5.1 and 5.2 loaded with dlopen against the simulated
// float flowmeter: both read with progress 2, the unit named by Hostrane's
// own table whatever the flow mode, and the print header of section
// "PRINT" that Galvent and every other float or vortex plug-in share.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "vortex/vortex_commands.h"

namespace hostrane_report_test {
namespace {

namespace sim_vortex = tvx::sim::vortex;

constexpr int kTestPage = 19039, kHeaderPage = 19040, kWriteButton = 19000;

class HostraneReportTest : public level::testing::LevelFixture<> {
protected:
    HostraneReportTest()
        : level::testing::LevelFixture<>({"Hostrane", "hostrane"}),
          settings(std::make_unique<plugin_tests::ReportSettings>("PRINT")) {}
    void TearDown() override {
        level::testing::LevelFixture<>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(HostraneReportTest, BothPagesReadTwiceAndNameTheUnitByHostranesTable) {
    settings->WriteHeader("Title=流量计校准报告\r\nManufacture=涡街仪表厂\r\nTitle03=精度\r\nPrecision=0.5\r\n");
    sim_vortex::FlowRecord f = sim_vortex::StoredFlowRecord(host.State());
    f.flowMode = 3;   // no names at standard conditions here
    sim_vortex::SetFlowRecord(host.State(), f);
    host.State().pvUnit = host.State().rangeUnit = 19;
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 60.0f;
    const struct {
        int sub, page;
        std::vector<int> commands;
    } cases[] = {{1, kTestPage, {14, 15}}, {2, kHeaderPage, {12, 15}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        ASSERT_TRUE(Show(5, c.sub, c.page, true));
        library->setBtnDown(1, 4);   // the medium pages read: the record holds mode 3
        host.ClearRecords();
        library->setBtnDown(5, c.sub);
        EXPECT_EQ(host.Commands(), c.commands);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        if (c.page == kTestPage) {
            EXPECT_EQ(Shown(kTestPage, 19026), "m3/h");
            EXPECT_EQ(Shown(kTestPage, 19027), "m3/h");
        } else {
            EXPECT_EQ(Shown(kHeaderPage, 19013), "0.000 ～ 60.000  m3/h");
            EXPECT_EQ(Shown(kHeaderPage, 19007), "涡街仪表厂") << "the header another plug-in wrote";
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(HostraneReportTest, AHeaderWrittenHereIsTheSharedOne) {
    ASSERT_TRUE(Show(5, 2, kHeaderPage));
    Page(kHeaderPage).Child(19017).SetText("浮子流量计校准报告");
    Page(kHeaderPage).Child(19007).SetText("浮子仪表厂");
    Page(kHeaderPage).Child(19009).SetText("1.5");
    ASSERT_TRUE(Press(kHeaderPage, kWriteButton));
    EXPECT_EQ(settings->Key("Title"), "浮子流量计校准报告");
    EXPECT_EQ(settings->Key("Manufacture"), "浮子仪表厂");
    EXPECT_EQ(settings->Key("Precision"), "1.5");
    EXPECT_EQ(settings->Key("Manufacture", "HostranePRINT"), "<missing>");
}

}  // namespace
}  // namespace hostrane_report_test
