// Page 3.1 in-process against the simulated instrument: the read on
// showing, the poll and its request bytes, the rows' units, failures, and
// the stop on a page switch; a screenshot with both trends offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "device_model.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/units.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::testing::PageSetup;
using Bytes = std::vector<std::uint8_t>;

// Page 3.1 at its entry, noting whether the poll still ran when the read
// of a show began, and every poll it showed.
class ObservedMonitor : public CPvMonitorDlg {
public:
    using CPvMonitorDlg::CPvMonitorDlg;
    std::vector<bool> pollingAtRead;
    int shownPolls = 0;

protected:
    // Noted before the base class sends anything: a poll still running here would share the
    // transport with the read.
    int ReadDevice() override {
        pollingAtRead.push_back(Polling());
        return CPvMonitorDlg::ReadDevice();
    }
    // Reached from the posted callback, so the count is kept on the UI thread without a lock. It
    // counts answers shown; failed polls and answers dropped after a stop are left out.
    void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) override {
        ++shownPolls;
        CPvMonitorDlg::ShowPolledValues(reading, modes);
    }
};

PageSetup MonitorSetup() {
    // The entry is the page's usual one except for the factory, which makes the observing
    // subclass.
    return PageSetup{{3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<ObservedMonitor>},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

class PvMonitorPageTest : public plugin::testing::PageHarness {
protected:
    PvMonitorPageTest() : PageHarness(MonitorSetup()) {}
    ObservedMonitor& Monitor() { return dynamic_cast<ObservedMonitor&>(Page()); }
    // Counts the requests the instrument has seen, answered or not. That makes it usable while the
    // instrument is silent, when shownPolls stands still.
    std::size_t Count(int command) {
        const std::vector<int> c = Instrument().Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // Serves the windows until `n` polls have been shown (bounded).
    bool WaitShown(int n) {
        return ui::WaitServing([&] { return Monitor().shownPolls >= n; }, 10s);
    }
    bool WaitCommands(int command, std::size_t n) {
        return ui::WaitServing([&] { return Count(command) >= n; }, 10s);
    }
    std::vector<std::string> PolledLabels() {
        std::vector<std::string> texts;
        for (int id : CPvMonitorDlg::kValueLabels) texts.push_back(Shown(id));
        for (int id : CPvMonitorDlg::kUnitLabels) texts.push_back(Shown(id));
        return texts;
    }
    // Stops a poll that a failed ASSERT may have left running, before the harness takes the
    // instrument away.
    void TearDown() override {
        if (Page().IsCreated()) Page().StopWorker();
        PageHarness::TearDown();
    }
};

TEST_F(PvMonitorPageTest, ReadsRangeAndDampingThenPollsTheFourSlots) {
    Open([](sim::InstrumentState& s) { s.damping = 0.5f; });
    Show();
    // Three polls after the two read commands give the five commands required below.
    ASSERT_TRUE(WaitCommands(33, 3));
    Page().StopWorker();
    const std::vector<int> commands = Instrument().Commands();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    EXPECT_TRUE(std::all_of(commands.begin() + 2, commands.end(), [](int c) { return c == 33; }));
    // The first progress announced has one step for each of the two read commands.
    EXPECT_EQ(Instrument().ProgressSteps().front(), 2);
    const std::vector<Bytes> requests = Instrument().Requests();
    // Starts at 2 to skip the requests of commands 15 and 14.
    for (std::size_t i = 2; i < requests.size(); ++i) EXPECT_EQ(requests[i], (Bytes{2, 0, 1, 3})) << i;
    EXPECT_EQ(Shown(19024), "kPa");
    EXPECT_EQ(Shown(19025), "100.000");
    EXPECT_EQ(Shown(19026), "0.000");
    EXPECT_EQ(Shown(19027), "0.500 S");
    // Rows 1 and 2 show their codes 2 and 0 directly as positions. Rows 3 and 4 look up codes 1
    // and 3, which the default table holds at the same positions.
    EXPECT_EQ(Page().GetCombo(19018).GetCurSel(), 2);
    EXPECT_EQ(Page().GetCombo(19019).GetCurSel(), 0);
    EXPECT_EQ(Page().GetCombo(19032).GetCurSel(), 1);
    EXPECT_EQ(Page().GetCombo(19042).GetCurSel(), 3);
}

TEST_F(PvMonitorPageTest, ShowsEachRowInItsFormatAndUnit) {
    // A pressure of 50 in a range of 0 to 100 is 50 percent, and 4 + 16 * 0.5 gives the 12 mA
    // expected in row 2.
    Open([](sim::InstrumentState& s) { sim::pressure::ScriptPressures(s, {50.0f}); });
    Show();
    ASSERT_TRUE(WaitShown(1));
    Page().StopWorker();
    EXPECT_EQ(Shown(19028), "50.000");   // by magnitude
    EXPECT_EQ(Shown(19108), "kPa");
    EXPECT_EQ(Shown(19029), "12.000");
    EXPECT_EQ(Shown(19109), "mA");
    EXPECT_EQ(Shown(19030), "50.000");
    // Rows 3 and 4 were asked with codes 1 and 3, percent and temperature, whose units are fixed
    // texts and don't come from the answer.
    EXPECT_EQ(Shown(19118), "%");
    EXPECT_EQ(Shown(19119), "degC");
}

TEST_F(PvMonitorPageTest, ItemFourInSlotFourGoesIntoTheNextRequestAndNamesTheAnswersUnit) {
    Open();
    Show();
    ASSERT_TRUE(WaitShown(1));
    // Chosen while the poll is running. The worker loads the codes when it builds a request, so
    // the test waits for a new request first and then for one more answer on the labels.
    Apply({19042, "", 4});
    const std::size_t before = Instrument().Requests().size();
    ASSERT_TRUE(ui::WaitServing([&] { return Instrument().Requests().size() > before; }, 10s));
    const int shownBefore = Monitor().shownPolls;
    ASSERT_TRUE(WaitShown(shownBefore + 1));
    Page().StopWorker();
    EXPECT_EQ(Instrument().Requests().back(), (Bytes{2, 0, 1, 4}));
    EXPECT_EQ(Monitor().SlotCode(3), 4);
    // Code 4 takes the unit the instrument sent for this slot, here the one for no unit, instead
    // of the "degC" of code 3.
    EXPECT_EQ(Shown(19119), hart::UnitName(sim::code::kUnitNone, hart::DefaultUnitTable()));
}

TEST_F(PvMonitorPageTest, AFailedPollEmptiesTheEightLabelsAndPollingGoesOn) {
    Open();
    Show();
    ASSERT_TRUE(WaitShown(1));
    ASSERT_NE(Shown(19028), "");
    Instrument().SetSilent({33});
    const std::size_t polls = Count(33);
    // Waits for several more requests, since a poll under way when the silence began may still be
    // answered. They also show that the loop survives failures.
    ASSERT_TRUE(WaitCommands(33, polls + 3));
    // The last failure's callback may still be queued; serving it brings the labels up to date.
    ui::ServePosted();
    // Four values and four units: by default a failure empties the units too.
    EXPECT_EQ(PolledLabels(), std::vector<std::string>(8, ""));
    EXPECT_TRUE(Monitor().Polling());
}

TEST_F(PvMonitorPageTest, AFailedReadShowsOneBoxAndPollingStartsAnyway) {
    Open();
    Instrument().SetSilent({15});
    int boxes = 0;
    // Registered before Show, because the read and its failure box belong to the show. The click
    // closes the box, and the count proves that it came only once.
    ui::test::OnModal(19025, [&](ui::Dialog& box) {
        ++boxes;
        ui::test::Click(box, 19001);
    });
    Show();
    ASSERT_TRUE(WaitShown(1));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Instrument().Commands().front(), 15);
    // The read ends at its first failure, so 14 is not sent after 15 went unanswered.
    EXPECT_EQ(Count(14), 0u);
}

TEST_F(PvMonitorPageTest, APageSwitchEndsThePollBeforeTheNextPagesFirstCommand) {
    Open();
    Show();
    ASSERT_TRUE(WaitCommands(33, 2));
    // The click on a page while a poll may be in flight: the poll ends first.
    ThePlugin().HideAllPages();
    EXPECT_FALSE(Monitor().Polling());
    const int shownAtStop = Monitor().shownPolls;
    const std::size_t pollsAtStop = Count(33);
    // Gives callbacks left in the queue 100 ms to be served. An answer that arrived too late would
    // raise shownPolls here if stopRequested_ did not hold it back.
    ui::WaitServing([] { return false; }, 100ms);
    EXPECT_EQ(Monitor().shownPolls, shownAtStop);
    EXPECT_EQ(Count(33), pollsAtStop);
    // Showing again: its read begins with no poll running, then polling resumes.
    Show();
    ASSERT_TRUE(WaitCommands(33, pollsAtStop + 1));
    // One entry for each show's read, and neither found the poll running.
    EXPECT_EQ(Monitor().pollingAtRead, (std::vector<bool>{false, false}));
    const std::vector<int> commands = Instrument().Commands();
    // The first show logged two read commands and then pollsAtStop polls, so the second read
    // begins at pollsAtStop + 2. With 2 polls the log is 15, 14, 33, 33, 15, 14, and the index is
    // 4.
    EXPECT_EQ(commands[pollsAtStop + 2], 15);
    EXPECT_EQ(commands[pollsAtStop + 3], 14);
}

TEST_F(PvMonitorPageTest, ASwitchBeforeThePageWasServedStartsNoPoll) {
    Open();
    Show();
    // The start is still only posted at this point. Hiding the page cancels it through
    // startPending_, and the waiting below would bring it to light if it could still run.
    ThePlugin().HideAllPages();
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_FALSE(Monitor().Polling());
    EXPECT_EQ(Count(33), 0u);
}

TEST_F(PvMonitorPageTest, EveryShowStartsEmptyTrendsAndTheRangeOfTheRecord) {
    Open([](sim::InstrumentState& s) {
        // A reversed range, upper below lower: the graph still runs upwards from -11 to 111, and
        // only its labels change places.
        s.upperRange = 0.0f;
        s.lowerRange = 100.0f;
    });
    Show();
    ASSERT_TRUE(WaitShown(2));
    ThePlugin().HideAllPages();
    // Makes sure there were points to remove; otherwise the empty trends below would prove
    // nothing.
    EXPECT_FALSE(Monitor().PrimaryGraph().Values(0).empty());
    // With the polls of the second show unanswered, nothing can add a point before the trends are
    // checked.
    Instrument().SetSilent({33});
    Show();
    EXPECT_TRUE(Monitor().PrimaryGraph().Values(0).empty());
    EXPECT_TRUE(Monitor().CurrentGraph().Values(0).empty());
    EXPECT_FLOAT_EQ(Monitor().PrimaryGraph().RangeBottom(), -11.0f);
    EXPECT_FLOAT_EQ(Monitor().PrimaryGraph().RangeTop(), 111.0f);
    EXPECT_EQ(Monitor().PrimaryGraph().TopLabel(), "0.000");
    EXPECT_EQ(Monitor().PrimaryGraph().BottomLabel(), "100.0~");
    EXPECT_DOUBLE_EQ(Monitor().CurrentGraph().RangeBottom(), 2.24);
    EXPECT_DOUBLE_EQ(Monitor().CurrentGraph().RangeTop(), 21.44);
}

// Offscreen, with the toolkit's painting.
using PvMonitorScreenTest = ui::test::OnQt<PvMonitorPageTest>;

TEST_F(PvMonitorScreenTest, BothTrendsAfterThirtyScriptedPolls) {
    Open([](sim::InstrumentState& s) {
        std::vector<float> pressures;
        // (i % 10) - 5 runs from -5 to 4, so the pressure climbs from 10 to 82 and drops back,
        // three times in thirty polls. It stays inside the range of 0 to 100.
        for (int i = 0; i < 30; ++i) pressures.push_back(50.0f + 40.0f * static_cast<float>((i % 10) - 5) / 5.0f);
        sim::pressure::ScriptPressures(s, pressures);
    });
    Show();
    ASSERT_TRUE(WaitShown(30));
    Page().StopWorker();
    // At least 30 and not exactly 30, since the worker may complete more polls before it is
    // stopped.
    EXPECT_GE(Monitor().PrimaryGraph().Values(0).size(), 30u);
    EXPECT_GE(Monitor().CurrentGraph().Values(0).size(), 30u);
    std::filesystem::create_directories(PAGE_ARTIFACTS_DIR);
    const std::string png = std::string(PAGE_ARTIFACTS_DIR) + "/pv_monitor_30_polls.png";
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    // Drawn soundly: nothing overlapping, no caption cut.
    EXPECT_TRUE(Page().GetWindow().IsShownOnScreen());
    EXPECT_EQ(plugin::testing::OverlappingControls(Page().GetWindow()), std::vector<std::string>{});
    EXPECT_EQ(ui::test::CutCaptions(Page().GetWindow()), std::vector<std::string>{});
}


// The two trends as the page sets them up: green lines on a grid of 20,
// labels shown, the three-part captions, the current graph's fixed range
// and labels; each over its placeholder.
TEST_F(PvMonitorPageTest, TheGraphsAreSetUpOverTheirPlaceholders) {
    Open();
    Show();
    const ui::TrendGraph& primary = Monitor().PrimaryGraph();
    const ui::TrendGraph& current = Monitor().CurrentGraph();
    for (const ui::TrendGraph* g : {&primary, &current}) {
        ASSERT_TRUE(g->IsCreated());
        // 0x00FF00 is the same green as Rgb(0, 255, 0) on the page; green has its byte in the
        // middle.
        EXPECT_EQ(g->LineColor(0), ui::Color{0x00FF00});
        EXPECT_EQ(g->GridSize(), 20);
        EXPECT_TRUE(g->GridShown());
        EXPECT_TRUE(g->LabelsShown());
    }
    EXPECT_EQ(primary.Caption(), (std::vector<std::string>{"主", "变", "量"}));
    EXPECT_EQ(current.Caption(), (std::vector<std::string>{"电", "", "流"}));
    EXPECT_EQ(current.TopLabel(), " 20mA");
    EXPECT_EQ(current.BottomLabel(), " 4mA");
    EXPECT_DOUBLE_EQ(current.RangeBottom(), 2.24);
    EXPECT_DOUBLE_EQ(current.RangeTop(), 21.44);
    // The range of 0..100: the primary graph from -11 to 111, its labels the range.
    EXPECT_FLOAT_EQ(static_cast<float>(primary.RangeBottom()), -11.0f);
    // These values come from the show itself, which sets the range after the read, so the test
    // needn't wait for a poll.
    EXPECT_FLOAT_EQ(static_cast<float>(primary.RangeTop()), 111.0f);
    EXPECT_EQ(primary.TopLabel(), "100.0~");
    EXPECT_EQ(primary.BottomLabel(), "0.000");
    // Graph 1 on the left, graph 2 on the right, each where its placeholder is.
    const ui::Rect left = Page().Item(19136).GetRect();
    const ui::Rect right = Page().Item(19137).GetRect();
    EXPECT_LT(left.right, right.right);
    // Each graph must cover exactly the rectangle of its placeholder, which is hidden but still
    // has its position.
    const ui::Rect a = primary.Area().GetRect(), b = current.Area().GetRect();
    EXPECT_EQ((std::vector<int>{a.left, a.top, a.right, a.bottom}),
              (std::vector<int>{left.left, left.top, left.right, left.bottom}));
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
              (std::vector<int>{right.left, right.top, right.right, right.bottom}));
    EXPECT_FALSE(Page().Item(19136).IsVisible());
    EXPECT_FALSE(Page().Item(19137).IsVisible());
}

}  // namespace
}  // namespace tvx::pages
