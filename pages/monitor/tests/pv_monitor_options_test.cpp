// The options a family's form gives page 3.1, as tables on the page
// harness: the default row (the standard page) and others.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::PageText;
using plugin::testing::PageSetup;
using Bytes = std::vector<std::uint8_t>;

// Gives each case its own options through SetEntryOptions and opens the page anew, since the
// constructor reads the options once.
class PvMonitorOptionsTest : public plugin::testing::PageHarness {
protected:
    PvMonitorOptionsTest()
        : PageHarness(PageSetup{{3, 1, CPvMonitorDlg::kDialogId, "CPvMonitorDlg", &plugin::MakePage<CPvMonitorDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    CPvMonitorDlg& Monitor() { return dynamic_cast<CPvMonitorDlg&>(Page()); }
    // The request of the last poll once `n` polls have gone (bounded).
    Bytes PollAfter(std::size_t n) {
        // Command 33 is the poll of the four slots; the read's commands are not counted. The
        // worker is stopped before the last request is taken, so the log no longer grows. More
        // than `n` polls may have gone by then, which is harmless because the codes don't change
        // during the wait.
        const auto polls = [this] {
            const std::vector<int> c = Instrument().Commands();
            return static_cast<std::size_t>(std::count(c.begin(), c.end(), 33));
        };
        EXPECT_TRUE(ui::WaitServing([&] { return polls() >= n; }, 10s));
        Page().StopWorker();
        return Instrument().Requests().back();
    }
    // A failed ASSERT leaves the test early with the poll still running, so it is stopped here
    // before the harness is taken down.
    void TearDown() override {
        if (Page().IsCreated()) Page().StopWorker();
        PageHarness::TearDown();
    }
    int Selected(int row) { return Page().GetCombo(CPvMonitorDlg::kSlotLists[row]).GetCurSel(); }
};

// {0 -> 1, 2 -> 3, every other position -> 4}, starting with 1 and 4.
PvMonitorOptions LevelTable() {
    // Code 4 is in the table as well as being the code for other positions: SelectRows needs it
    // there to show start code 4 at position 1.
    PvMonitorOptions o;
    o.positionCodes = {1, 4, 3};
    o.otherPositionCode = 4;
    o.startCodes = {1, 4};
    return o;
}

TEST_F(PvMonitorOptionsTest, ThePositionTableAndTheStartCodes) {
    struct Case {
        const char* what;
        PvMonitorOptions options;
        Bytes first;                 // the first polls' request
        std::vector<int> shown;      // rows 3 and 4's positions
        int row3Position;            // chosen in row 3 ...
        Bytes after;                 // ... and the request then
    };
    // In the table {1, 4, 3}, start codes 1 and 4 sit at positions 0 and 1. Position 2 then sends
    // 3, while position 4 is past the three entries and sends 4. By default position 4 sends 4 as
    // well, but straight from the table.
    const Case cases[] = {
        {"default: position = code", {}, {2, 0, 1, 3}, {1, 3}, 4, {2, 0, 4, 3}},
        {"a table", LevelTable(), {2, 0, 1, 4}, {0, 1}, 2, {2, 0, 3, 4}},
        {"a table: a position past it", LevelTable(), {2, 0, 1, 4}, {0, 1}, 4, {2, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        EXPECT_EQ(PollAfter(1), c.first);
        EXPECT_EQ((std::vector<int>{Selected(2), Selected(3)}), c.shown);
        // The worker is stopped at this point, so the choice has to survive in slotCodes_ until
        // the next run. Clearing the records makes PollAfter(1) wait for a poll of that run.
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(CPvMonitorDlg::kSlotLists[2]), c.row3Position));
        Instrument().ClearRecords();
        Monitor().ShowPage();
        EXPECT_EQ(PollAfter(1), c.after);
    }
}

TEST_F(PvMonitorOptionsTest, FixedListsRefilledAtEachShowAndTheRead) {
    PvMonitorOptions fixed = LevelTable();
    int fills = 0;
    // Called once per row, so one filling of the lists counts 4. The second item depends on the
    // record, which shows that the lists were built from what was read. Copies of these options
    // all count in the same `fills`.
    fixed.rowItems = [&fills](int row, const hart::DeviceRecord& r) -> std::vector<PageText> {
        ++fills;
        if (row == 0) return {PageText::Literal("主变量值")};
        if (row == 1) return {PageText::Literal("电流值")};
        return {PageText::Literal("百分比"), PageText::Literal(r.pvUnit == 12 ? "传感器值" : "其他"),
                PageText::Key("", "IDC_STATIC1")};
    };
    fixed.refillEachShow = true;
    fixed.readCommands = {15};
    struct Case {
        const char* what;
        PvMonitorOptions options;
        std::vector<int> read;
        int row3Items;
        std::string row3Second;
        int fillsPerShow;
    };
    const Case cases[] = {
        {"default: the template's lists", {}, {15, 14}, 5, "", 0},
        {"fixed lists, refilled", fixed, {15}, 3, "传感器值", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fills = 0;
        SetEntryOptions(c.options);
        Open();
        Show();
        Page().StopWorker();
        const std::vector<int> commands = Instrument().Commands();
        // Only the beginning is compared, because polls may already follow the read.
        EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + static_cast<long>(c.read.size())), c.read);
        ui::ComboBox row3 = Page().GetCombo(CPvMonitorDlg::kSlotLists[2]);
        EXPECT_EQ(row3.GetCount(), c.row3Items);
        if (!c.row3Second.empty()) {
            EXPECT_EQ(row3.GetItemText(1), c.row3Second);
            // Row 1's code is 2, yet position 0 is selected: with the entry's own lists the
            // position comes from fixedRowPositions, or is 0 without them.
            EXPECT_EQ(Page().GetCombo(CPvMonitorDlg::kSlotLists[0]).GetCurSel(), 0);
            // Made, then refilled at the show: twice each row.
            EXPECT_EQ(fills, 2 * c.fillsPerShow);
        }
    }
}

TEST_F(PvMonitorOptionsTest, RowUnitsTheEmptiedValueAndTheFocus) {
    PvMonitorOptions level = LevelTable();
    level.fillRowUnits = false;
    level.clearValueOnChoice = true;
    level.focusAfterChoice = {19028, 19031};
    level.focusAfterShow = 19031;
    struct Case {
        const char* what;
        PvMonitorOptions options;
        std::string row4Unit;   // before the first answer
        bool emptied;
        int focusAfterShow, focusAfterChoice;
    };
    const Case cases[] = {
        {"default", {}, "℃", false, 0, 0},
        {"level form", level, "", true, 19031, 19028},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the poll unanswered, no reading can write row 4's unit, so the text seen below is
        // the one the fills left.
        Instrument().SetSilent({33});
        SetEntryOptions(c.options);
        Open();
        Show();
        EXPECT_EQ(Page().GetItemText(CPvMonitorDlg::kUnitLabels[3]), c.row4Unit);
        if (c.focusAfterShow != 0) {
            EXPECT_TRUE(ui::WaitServing([&] { return Page().Item(c.focusAfterShow).HasFocus(); }, 20s));
        }
        // A failed poll empties the value labels, so the worker must be stopped before "1.000" is
        // written. The focus then moves to another list, so that finding it on 19028 later proves
        // that the choice moved it.
        Page().StopWorker();
        Page().SetItemText(CPvMonitorDlg::kValueLabels[2], "1.000");
        Page().Item(CPvMonitorDlg::kSlotLists[0]).SetFocus();
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(CPvMonitorDlg::kSlotLists[2]), 1));
        EXPECT_EQ(Page().GetItemText(CPvMonitorDlg::kValueLabels[2]).empty(), c.emptied);
        if (c.focusAfterChoice != 0) {
            EXPECT_TRUE(ui::WaitServing([&] { return Page().Item(c.focusAfterChoice).HasFocus(); }, 20s));
        }
        Instrument().SetSilent({});
    }
}

}  // namespace
}  // namespace tvx::pages
