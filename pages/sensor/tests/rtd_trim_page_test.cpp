// Page 9.3 in-process: which controls the page leaves usable, by write
// protection or by a plug-in's own rule, the resistor choice, and the run
// refused after a failed read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/rtd_trim_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using RtdPage = CRtdTrimDlg;
using plugin::testing::PageSetup;

// A rule of the kind a plug-in gives: usable on an even software revision.
RtdTrimOptions ByRevision() {
    RtdTrimOptions o;
    o.controlsEnabled = [](const hart::DeviceRecord& r) { return (r.softwareRevision & 1) == 0; };
    return o;
}

class RtdTrimPageTest : public plugin::testing::PageHarness {
public:
    explicit RtdTrimPageTest(plugin::PageOptions options = {})
        : PageHarness(PageSetup{{9, 3, RtdPage::kDialogId, "CRtdTrimDlg", &plugin::MakePage<RtdPage>, plugin::HideRule::WhenVisible,
                                 std::move(options)},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin"}) {}
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
};

class RtdTrimRuleTest : public RtdTrimPageTest {
public:
    RtdTrimRuleTest() : RtdTrimPageTest(plugin::PageOptions::Of(ByRevision())) {}
};

constexpr int kControls[] = {RtdPage::kRangeList, RtdPage::kResistorChoice, RtdPage::kResistorEdit, RtdPage::kStartButton};

TEST_F(RtdTrimPageTest, ReadsTheOutputSettingsAndFollowsWriteProtection) {
    for (const std::uint8_t protect : {0, 1}) {
        Open([&](sim::InstrumentState& s) { s.writeProtect = protect; });
        // The protection as another page read it (command 15); this page reads only 239.
        ASSERT_EQ(hart::RunHartCommand(15), 1);
        Instrument().ClearRecords();
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{239}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
        for (int id : kControls) EXPECT_EQ(Enabled(id), protect == 0) << id;
        EXPECT_EQ(Page().GetItemText(RtdPage::kResistorEdit), "250");
        EXPECT_EQ(Page().GetCombo(RtdPage::kRangeList).GetCurSel(), 0);
        EXPECT_EQ(Page().GetCombo(RtdPage::kResistorChoice).GetItemText(1), "不使用");
    }
}

TEST_F(RtdTrimPageTest, TheResistorChoiceEnablesTheResistorValue) {
    Open();
    Show();
    ASSERT_TRUE(ui::test::Select(Page().Item(RtdPage::kResistorChoice), 1));
    EXPECT_FALSE(Enabled(RtdPage::kResistorEdit));
    ASSERT_TRUE(ui::test::Select(Page().Item(RtdPage::kResistorChoice), 0));
    EXPECT_TRUE(Enabled(RtdPage::kResistorEdit));
}

// The run writes 239's user-unit flag back in its 238. Before, after a
// failed 239 it sent the ADC window, the sensor limits, the selector and
// the PV unit, then 238 with the flag of no read.
TEST_F(RtdTrimPageTest, AfterAFailedOutputSettingsReadTheStartSendsNothing) {
    const std::string readFailure = texts::Warnings().warning[0];
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "after a good show" : "the first show");
        Open();
        if (shownBefore) Show();
        Instrument().SetSilent({239});
        std::vector<std::string> boxes;
        const auto answerReadFailure = [&boxes] {
            ui::test::OnModal(controls::kMessageBoxDialogId, [&boxes](ui::Dialog& box) {
                boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
                ui::test::Click(box, controls::kMessageBoxMiddleId);
            });
        };
        answerReadFailure();
        Show();
        Instrument().SetSilent({});
        Instrument().ClearRecords();
        ui::test::ExpectMessageBox(ui::kIdYes, RtdPage::kQuestion);
        answerReadFailure();
        ASSERT_TRUE(ui::test::Click(Page(), RtdPage::kStartButton));
        EXPECT_EQ(Instrument().Commands(), std::vector<int>{});
        EXPECT_EQ(boxes, (std::vector<std::string>{readFailure, readFailure}));
        ui::test::ClearScripts();
    }
}

TEST_F(RtdTrimRuleTest, APluginsRuleReplacesWriteProtection) {
    struct Case {
        std::uint8_t revision;
        std::uint8_t protect;
        bool usable;
    };
    const Case cases[] = {{0x20, 1, true}, {0x21, 0, false}};
    for (const Case& c : cases) {
        Open([&](sim::InstrumentState& s) {
            s.identity.softwareRevision = c.revision;
            s.writeProtect = c.protect;
        });
        // The revision and protection as page 1.1 and the range pages read them.
        ASSERT_EQ(hart::RunHartCommand(0), 1);
        ASSERT_EQ(hart::RunHartCommand(15), 1);
        Show();
        for (int id : kControls) EXPECT_EQ(Enabled(id), c.usable) << int{c.revision} << " " << id;
    }
}

// Both pages drawn as a technician sees them, every caption whole.
class SensorRunPageShots : public ui::test::OnQt<plugin::testing::PageHarness>,
                           public ::testing::WithParamInterface<int> {
public:
    SensorRunPageShots()
        : OnQt(PageSetup{{9, 3, RtdPage::kDialogId, "CRtdTrimDlg", &plugin::MakePage<RtdPage>, plugin::HideRule::WhenVisible},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin",
                                GetParam()}) {}
};

TEST_P(SensorRunPageShots, RtdPageIsDrawnWithoutACutCaption) {
    namespace fs = std::filesystem;
    Open();
    Show();
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot =
        fs::path(TAVRIX_ARTIFACT_DIR) / (GetParam() == 0 ? "page_9_3_rtd_trim.png" : "page_9_3_rtd_trim_en.png");
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
    EXPECT_EQ(ui::test::CutCaptions(Page().GetWindow()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, SensorRunPageShots, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? std::string("Chinese") : std::string("English"); });

}  // namespace
}  // namespace tvx::pages
