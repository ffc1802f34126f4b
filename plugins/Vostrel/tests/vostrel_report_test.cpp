// Pages 5.1 and 5.2 of Vostrel.so loaded with dlopen against the simulated
// Vostrel instrument: the heads of the linearity test by the measurement
// type last decoded, the print header in the section "VostrelPRINT" alone,
// and the report of a header that section does not hold, previewed
// headless.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "ui/app.h"

namespace vostrel::testing {
namespace {

namespace t = ui::test;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using plugin_tests::FindOps;

// Control ids hold within one page: 19014 to 19016 are percent fields on page 5.1 and header
// fields on page 5.2, and 19050 is a head on the one and a header field on the other.
constexpr int kReportTestPage = 19039, kReportHeaderPage = 19040;
constexpr int kReportPrint = 19054, kReportHeaderWrite = 19000;
constexpr int kReportActualHead = 19050, kReportMeasuredHead = 19059;
constexpr std::array<int, 5> kReportPercents{19012, 19013, 19014, 19015, 19016};
constexpr std::array<int, 5> kReportErrors{19091, 19092, 19093, 19094, 19095};
constexpr const char* kReportSection = "VostrelPRINT";

// The instrument gets a range of 0 to 800 with range and value in the same unit, so no conversion
// enters the report. The settings object is made for the one section under test, before a test
// loads the plug-in.
class VostrelReportTest : public LevelFixture<> {
protected:
    VostrelReportTest()
        : LevelFixture<>(LevelPlugin{"Vostrel", "vostrel"}),
          settings(std::make_unique<plugin_tests::ReportSettings>(kReportSection)) {
        host.State().lowerRange = 0.0f;
        host.State().upperRange = 800.0f;
        host.State().pvUnit = tvx::sim::level::kUnitMillimetre;
        host.State().rangeUnit = tvx::sim::level::kUnitMillimetre;
    }
    void TearDown() override {
        // The base goes first, so the settings object outlives whatever the base still shuts down.
        LevelFixture<>::TearDown();
        settings.reset();
    }
    // Swaps in a fresh record whose other members keep their defaults. A page shows the new type
    // after its next successful read with command 144.
    void MeasureType(std::uint8_t type) {
        tvx::sim::level::DisplacerRecord d;
        d.measureType = type;
        tvx::sim::level::SetDisplacer(host.State(), d);
    }
    // The page 5.1 report of five rows with these errors, previewed.
    std::vector<ui::DrawOp> PrintFiveRows(const std::array<const char*, 5>& errors) {
        const ui::Window page = Page(kReportTestPage);
        const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
        for (std::size_t i = 0; i < percents.size(); ++i) {
            page.Child(kReportPercents[i]).SetText(percents[i]);
            page.Child(kReportErrors[i]).SetText(errors[i]);
        }
        // Pages of earlier prints stay in the list, so the count before the press tells a new page
        // from an old one. Unless exactly one was added the result is empty, and Drawn is then
        // false for any text.
        const std::size_t before = t::PrintPagesDrawn().size();
        t::ExpectPrintPreview(false);
        EXPECT_TRUE(Press(kReportTestPage, kReportPrint));
        const auto pages = t::PrintPagesDrawn();
        return pages.size() == before + 1 ? pages.back() : std::vector<ui::DrawOp>{};
    }
    static bool Drawn(const std::vector<ui::DrawOp>& ops, const std::string& text) {
        return !FindOps(ops, "text", text).empty();
    }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_F(VostrelReportTest, TheHeadsFollowTheMeasurementTypeOnThePageAndInTheReport) {
    settings->WriteHeader("Precision=0.5\r\n");
    // Types 1 and 2 give the interface heads; 0 and 9, a code without heads of its own, give the
    // level heads.
    const struct {
        std::uint8_t type;
        const char *actual, *measured;
    } cases[] = {{0, "实际液位", "测量液位"},
                 {1, "实际界位", "测量界位"},
                 {2, "实际界位", "测量界位"},
                 {9, "实际液位", "测量液位"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MeasureType(c.type);
        ASSERT_TRUE(Show(5, 1, kReportTestPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{144, 14, 15}));
        EXPECT_EQ(Shown(kReportTestPage, kReportActualHead), c.actual);
        EXPECT_EQ(Shown(kReportTestPage, kReportMeasuredHead), c.measured);
        // With Precision=0.5 in the section, five errors of 0.000 are within the limit, so the
        // verdict drawn is the pass.
        const auto ops = PrintFiveRows({"0.000", "0.000", "0.000", "0.000", "0.000"});
        EXPECT_TRUE(Drawn(ops, c.actual));
        EXPECT_TRUE(Drawn(ops, c.measured));
        EXPECT_TRUE(Drawn(ops, "合  格"));
        // Show loads the library itself, so each round has to end with it unloaded.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelReportTest, AFailedDisplacerReadKeepsTheTypeLastDecodedAndLevelBeforeAny) {
    MeasureType(1);
    // The refusal holds from the first 144 on, so a second try would not get through either.
    host.Model().refusals.refuse(144, tvx::sim::rc::kBusy, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    t::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    ASSERT_TRUE(Show(5, 1, kReportTestPage));
    EXPECT_EQ(Shown(kReportTestPage, kReportActualHead), "实际液位") << "type 0 before any answer";
    EXPECT_EQ(Shown(kReportTestPage, kReportMeasuredHead), "测量液位");
    ASSERT_TRUE(EndAndUnload());

    host.Model().refusals.clear();
    ASSERT_TRUE(Show(5, 1, kReportTestPage));
    EXPECT_EQ(Shown(kReportTestPage, kReportActualHead), "实际界位");
    // The instrument now says level while the library last decoded interface. With 144 refused,
    // the heads can come from the stored type alone, which tells the two apart.
    MeasureType(0);
    host.Model().refusals.refuse(144, tvx::sim::rc::kBusy, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    t::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    // Pressed directly on the library still loaded, because the stored type to be checked belongs
    // to this load.
    library->setBtnDown(5, 1);
    EXPECT_EQ(Shown(kReportTestPage, kReportActualHead), "实际界位") << "the interface as last decoded";
    EXPECT_EQ(Shown(kReportTestPage, kReportMeasuredHead), "测量界位");
}

TEST_F(VostrelReportTest, WithoutItsSectionEveryHeaderPlaceReadsZeroAndANonZeroErrorFails) {
    // Another plug-in's header stands in the file; Vostrel reads none of it.
    settings->Write("[NalbetPRINT]\r\nTitle=液位报告\r\nPrecision=0.5\r\nManufacture=仪表厂\r\n");
    ASSERT_TRUE(Show(5, 2, kReportHeaderPage));
    // These sixteen fields and 19052 make up the seventeen the page stores; 19052 alone shows a
    // default other than 0.000.
    for (int id : {19017, 19007, 19008, 19009, 19010, 19011, 19050, 19051, 19055, 19056, 19057, 19058, 19059, 19014,
                   19015, 19016})
        EXPECT_EQ(Shown(kReportHeaderPage, id), "0.000") << id;
    EXPECT_EQ(Shown(kReportHeaderPage, 19052), "精度");

    library->setBtnDown(5, 1);
    // The missing section gives a limit of 0.000, so the single error of 0.010 is over it and the
    // report fails. In the second print 0.000 is not over 0.000 and passes.
    auto ops = PrintFiveRows({"0.000", "0.010", "0.000", "0.000", "0.000"});
    EXPECT_TRUE(Drawn(ops, "0.000")) << "the title";
    EXPECT_TRUE(Drawn(ops, "0.000：0.000")) << "the maker line";
    EXPECT_TRUE(Drawn(ops, "0.000：   0.000 %")) << "the accuracy line under the label read";
    EXPECT_TRUE(Drawn(ops, "校验员：0.000"));
    EXPECT_FALSE(Drawn(ops, "液位报告"));
    EXPECT_TRUE(Drawn(ops, "不合格"));
    EXPECT_FALSE(Drawn(ops, "合  格"));
    ops = PrintFiveRows({"0.000", "0.000", "0.000", "0.000", "0.000"});
    EXPECT_TRUE(Drawn(ops, "合  格")) << "no error, no failure";
}

TEST_F(VostrelReportTest, TheHeaderPageStoresTheSeventeenKeysInItsOwnSection) {
    const std::string other = "[NalbetPRINT]\r\nTitle=别的\r\n";
    settings->Write(other);
    ASSERT_TRUE(Show(5, 2, kReportHeaderPage));
    // Seven of the seventeen fields are typed; the others stay as the page filled them, which the
    // checks on Title01 and Title03 rely on.
    const std::vector<std::pair<int, const char*>> typed{
        {19017, "界位变送器校准报告"}, {19007, "仪表厂"}, {19008, "VT-801"}, {19009, "0.5"},
        {19010, "张三"},               {19011, "李四"},   {19014, "油水"}};
    for (const auto& [id, text] : typed) Page(kReportHeaderPage).Child(id).SetText(text);
    ASSERT_TRUE(Press(kReportHeaderPage, kReportHeaderWrite));
    EXPECT_EQ(settings->Key("Title"), "界位变送器校准报告");
    EXPECT_EQ(settings->Key("Model"), "VT-801");
    EXPECT_EQ(settings->Key("Title03"), "精度");
    EXPECT_EQ(settings->Key("Content6"), "油水");
    EXPECT_EQ(settings->Key("Title01"), "0.000") << "as shown";
    EXPECT_EQ(settings->Key("Title", "NalbetPRINT"), "别的");
    const std::string file = settings->Read();
    const std::size_t at = file.find("[VostrelPRINT]");
    ASSERT_NE(at, std::string::npos);
    std::size_t keys = 0;
    // Counts equals signs from the section head to the end of the file. That is the number of keys
    // because the other section stands before this one and no value holds the sign.
    for (std::size_t p = file.find('=', at); p != std::string::npos; p = file.find('=', p + 1)) ++keys;
    EXPECT_EQ(keys, 17u) << file;
}

}  // namespace
}  // namespace vostrel::testing
