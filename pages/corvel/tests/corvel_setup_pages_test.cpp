// The torque-tube room's pages of menu 1 on a plug-in of the room loaded
// with dlopen against its simulated instrument: tag, assembly number and the
// date in three lists (1.3), and the device list (1.4). Every plug-in of the
// room runs them (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace corvel_setup_pages_test {
namespace {

using tvx::plugin::testing::Block202;

// Drives the page of tag and date and the device list page of a loaded plug-in. A test writes the
// simulated instrument's state, shows the page, changes controls where needed and presses the
// write button. It then compares the request bytes, the progress steps, the boxes and the controls
// with what that state and those entries call for. State must be set before the page is shown,
// since the page compares and refills its entries from what it read. Tests that go through several
// cases unload the plug-in after each one.
constexpr int kTagPage = 19003, kListPage = 19004;
constexpr int kRead = 19000, kWrite = 19001;
constexpr int kTagEdit = 19007, kAssemblyEdit = 19008, kYearList = 19018, kMonthList = 19019, kDayList = 19032;
constexpr const char* kAssemblyRefusal = "装配代码不合理!";

class CorvelSetupTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    CorvelSetupTest() : LevelFixture<>(GetParam()) {}

    // Puts text into an edit of the tag page, which must already be shown.
    static void Enter(int control, const std::string& text) { Page(kTagPage).Child(control).SetText(text); }
    static ui::ComboBox List(int control) { return ui::ComboBox(Page(kTagPage).Child(control)); }
    // The request of command 18: the tag and the descriptor packed, then
    // day, month and year byte.
    Bytes TagRequest(const std::string& tag, std::array<std::uint8_t, 3> date) {
        Bytes b;
        // Packing puts four characters into three bytes, so the tag takes 6 bytes, the descriptor
        // 12 and the date 3, 21 in all.
        tvx::sim::wire::PutPacked(b, tag, 8);
        // The descriptor comes from the instrument's state because the page does not change it.
        // Command 18 carries it all the same, so each write has to send back the one that was
        // read.
        tvx::sim::wire::PutPacked(b, host.State().descriptor, 16);
        b.insert(b.end(), date.begin(), date.end());
        return b;
    }
};

// ---- 1.3 ----

TEST_P(CorvelSetupTest, TheTagAndTheThreeDateListsAreFilledFromTheRecord) {
    // A list index is the date part less its first value: the year byte less 100, month and day
    // less 1. 15 March of year byte 108 thus gives 8, 2 and 14. Parts outside the lists, such as
    // year 99 or 131, month 13 or day 0, leave their list without a selection.
    struct Case {
        const char* tag;
        std::array<std::uint8_t, 3> date;   // day, month, year byte
        const char* shownTag;
        int year, month, day;               // list selections, -1 none
    };
    const Case cases[] = {
        {"AB", {15, 3, 108}, "AB", 8, 2, 14},           // the packed field's trailing blanks go
        {"LT-90123", {1, 1, 100}, "LT-90123", 0, 0, 0},
        {"LT", {31, 12, 130}, "LT", 30, 11, 30},
        {"LT", {0, 0, 99}, "LT", -1, -1, -1},
        {"LT", {32, 13, 131}, "LT", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date[2]) + "-" + std::to_string(c.date[1]) + "-" + std::to_string(c.date[0]));
        host.State().tag = c.tag;
        host.State().date = c.date;
        host.State().finalAssembly = 4660;
        ASSERT_TRUE(Show(1, 3, kTagPage, true));
        // One step for each of the three reads.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(host.Commands(), (std::vector<int>{12, 13, 16}));
        EXPECT_EQ(Shown(kTagPage, kTagEdit), c.shownTag);
        EXPECT_EQ(Shown(kTagPage, kAssemblyEdit), "4660");
        EXPECT_EQ(List(kYearList).GetCurSel(), c.year);
        EXPECT_EQ(List(kMonthList).GetCurSel(), c.month);
        EXPECT_EQ(List(kDayList).GetCurSel(), c.day);
        // These controls must not exist on this room's template at all; being hidden would not be
        // enough.
        for (int id : {19009, 19010, 19011, 19012, 19013}) EXPECT_FALSE(Page(kTagPage).Child(id)) << id;
        ASSERT_TRUE(EndAndUnload());
    }
    // The last round left a date outside the lists, so a valid one is set before the length of the
    // lists is checked.
    host.State().date = {1, 1, 100};
    ASSERT_TRUE(Show(1, 3, kTagPage));
    EXPECT_EQ(List(kYearList).GetCount(), 31);
    // Index 30 is year byte 130, and the byte counts from 1900.
    EXPECT_EQ(List(kYearList).GetItemText(30), "2030");
    EXPECT_EQ(List(kMonthList).GetCount(), 12);
    EXPECT_EQ(List(kDayList).GetCount(), 31);
}

// Tag, assembly number and date are three changes, written in this order.
TEST_P(CorvelSetupTest, EachChangedItemIsWrittenOnItsOwnInOrder) {
    const std::array<std::uint8_t, 3> readDate{15, 3, 108};
    const std::array<std::uint8_t, 3> newDate{2, 11, 120};   // 2020-11-02
    // One round: the entries to change and the exact requests that must follow, in order.
    struct Case {
        const char* what;
        const char* tag;        // null: unchanged
        const char* assembly;   // null: unchanged
        bool date;
        std::vector<CommandBytes> sent;
    };
    // 16777215 is 2^24 - 1, the largest number that fits the three bytes of command 19.
    const Bytes ff = {0xFF, 0xFF, 0xFF};
    // Tag and date share command 18, yet each change has its own request. The tag goes out first
    // with the date as read, and the date follows with the tag already new. When only the date
    // changes, the old tag is sent with it. Of nine characters typed, the first eight are sent.
    const Case cases[] = {
        {"the date alone", nullptr, nullptr, true, {{18, TagRequest("LT-901", newDate)}}},
        {"tag and date", "LT-9", nullptr, true, {{18, TagRequest("LT-9", readDate)}, {18, TagRequest("LT-9", newDate)}}},
        {"all three", "LT-9", "16777215", true,
         {{18, TagRequest("LT-9", readDate)}, {19, ff}, {18, TagRequest("LT-9", newDate)}}},
        {"the assembly number alone", nullptr, "0", false, {{19, {0, 0, 0}}}},
        {"a tag of nine characters", "ABCDEFGHI", nullptr, false, {{18, TagRequest("ABCDEFGH", readDate)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().tag = "LT-901";
        host.State().date = readDate;
        host.State().finalAssembly = 4660;
        ASSERT_TRUE(Show(1, 3, kTagPage));
        const std::size_t boxes = ui::test::MessageBoxes().size();
        if (c.tag) Enter(kTagEdit, c.tag);
        if (c.assembly) Enter(kAssemblyEdit, c.assembly);
        if (c.date) {
            // Index 20 is year byte 120, index 10 is November and index 1 is the second day, which
            // together make newDate.
            ASSERT_TRUE(List(kYearList).Select(20));
            ASSERT_TRUE(List(kMonthList).Select(10));
            ASSERT_TRUE(List(kDayList).Select(1));
        }
        ASSERT_TRUE(Press(kTagPage, kWrite));
        // The steps announced equal the number of requests, so an unchanged item takes no step.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.sent.size())}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(ui::test::MessageBoxes().size(), boxes);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelSetupTest, NothingChangedWritesNothing) {
    // Day 0, month 13 and year byte 131 lie outside the lists. A list that had no selection and
    // still has none must not count as a change.
    host.State().date = {0, 13, 131};   // no list selected
    ASSERT_TRUE(Show(1, 3, kTagPage));
    ASSERT_TRUE(Press(kTagPage, kWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

// A list without a selection sends its part of the date as read, never the
// part of index -1.
TEST_P(CorvelSetupTest, AListWithoutASelectionSendsItsPartAsRead) {
    struct Case {
        const char* what;
        bool tag;
        std::array<std::uint8_t, 3> sentDate;
    };
    // Day 32 and year byte 131 have no entry in their lists, month 5 has. Computed from index -1,
    // they would go out as day 0 and year byte 99; instead both are sent as read, whether the tag
    // changes or only the month.
    const Case cases[] = {
        {"a tag change sends the year byte 131 back", true, {32, 5, 131}},
        {"the month alone chosen", false, {32, 7, 131}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().tag = "LT-901";
        host.State().date = {32, 5, 131};
        ASSERT_TRUE(Show(1, 3, kTagPage));
        EXPECT_EQ(List(kYearList).GetCurSel(), -1);
        EXPECT_EQ(List(kDayList).GetCurSel(), -1);
        if (c.tag) {
            Enter(kTagEdit, "LT-9");
        } else {
            // Index 6 is month 7.
            ASSERT_TRUE(List(kMonthList).Select(6));
        }
        ASSERT_TRUE(Press(kTagPage, kWrite));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{18, TagRequest(c.tag ? "LT-9" : "LT-901", c.sentDate)}}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelSetupTest, AnAssemblyNumberOutsideTwentyFourBitsIsRefusedAndNothingIsSent) {
    // 16777216 is 2^24, the first number that no longer fits three bytes. An empty entry is
    // refused with the same text.
    for (const char* assembly : {"16777216", "99999999", ""}) {
        SCOPED_TRACE(assembly);
        ASSERT_TRUE(Show(1, 3, kTagPage));
        // Tag and year are changed as well, and both are valid. That nothing is sent shows that
        // the assembly number is checked before the first request, although the tag would be
        // written ahead of it.
        Enter(kTagEdit, "LT-9");
        ASSERT_TRUE(List(kYearList).Select(3));
        Enter(kAssemblyEdit, assembly);
        const std::size_t boxesBefore = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, kAssemblyRefusal);
        ASSERT_TRUE(Press(kTagPage, kWrite));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        ASSERT_EQ(ui::test::MessageBoxes().size(), boxesBefore + 1);
        // Copied from the record, so that caption and flags can be checked on the box just raised.
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.caption, "警告");
        EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
        EXPECT_EQ(Shown(kTagPage, kAssemblyEdit), assembly) << "the entries stay as typed";
        ASSERT_TRUE(EndAndUnload());
    }
}

// The write stops quietly at its first failure and the page shows the
// instrument's values again.
TEST_P(CorvelSetupTest, AFailedWriteEndsTheSequenceWithoutABox) {
    host.State().tag = "LT-901";
    host.State().finalAssembly = 4660;
    ASSERT_TRUE(Show(1, 3, kTagPage));
    Enter(kTagEdit, "LT-9");
    Enter(kAssemblyEdit, "4661");
    ASSERT_TRUE(List(kDayList).Select(4));
    // Refuses the tag's request, the first of the three.
    host.Model().refusals.refuse(18, tvx::sim::rc::kInvalidSelection);
    ASSERT_TRUE(Press(kTagPage, kWrite));
    // All three steps are announced before the first request goes out, so the number stays 3
    // although only one command was sent.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{18}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(Shown(kTagPage, kTagEdit), "LT-901");
    EXPECT_EQ(Shown(kTagPage, kAssemblyEdit), "4660");
}

TEST_P(CorvelSetupTest, WriteProtectionDisablesTheEditsAndWriteButNotTheLists) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(1, 3, kTagPage));
    // The lists may stay enabled because a choice in them reaches the instrument only through the
    // write button, which is disabled.
    for (int id : {kTagEdit, kAssemblyEdit, kWrite}) EXPECT_FALSE(Enabled(kTagPage, id)) << id;
    for (int id : {kYearList, kMonthList, kDayList, kRead}) EXPECT_TRUE(Enabled(kTagPage, id)) << id;
}

// ---- 1.4 ----

std::vector<std::string> Column(const ui::Window& page, int column) {
    // Collects one column from top to bottom; column 0 holds the titles and column 1 the values.
    const ui::ListView list(page.Child(19107));
    std::vector<std::string> out;
    for (int row = 0; row < list.GetRowCount(); ++row) out.push_back(list.GetCellText(row, column));
    return out;
}

// The two-float form reads and lists its probe instead (its plug-in's tests).
#ifndef TVX_CORVEL_TWO_FLOAT_FORM
TEST_P(CorvelSetupTest, TheListReadsTwelveTimesAndEndsWithTheDisplacer) {
    tvx::sim::level::DisplacerRecord displacer;
    displacer.height = 812.5f;
    tvx::sim::level::SetDisplacer(host.State(), displacer);
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    // The order counts: the two requests checked below are found by their place, 9 and 11, in this
    // sequence.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 144, 144, 202, 172, 202}));
    const std::vector<CommandBytes> sent = Sent();
    // Stops the test before the indexing below if fewer requests were sent.
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[9].second, Block202(19));
    EXPECT_EQ(sent[11].second, Block202(255));
    const std::vector<std::string> titles = Column(Page(kListPage), 0);
    ASSERT_EQ(titles.size(), 30u);
    // The displacer's two rows must close the list, so they are taken from its end.
    EXPECT_EQ(std::vector<std::string>(titles.end() - 2, titles.end()),
              (std::vector<std::string>{"浮筒号", "浮筒高度"}));
    const std::vector<std::string> values = Column(Page(kListPage), 1);
    EXPECT_EQ(values.back(), "812.500");
    EXPECT_EQ(values[1], GetParam().word) << "the model name from DEVICE.CFG";
}
#endif

TEST_P(CorvelSetupTest, ADeviceTypeWithoutATableEntryShowsTheNotFoundText) {
    // A device type for which the table holds no name. The list keeps its 30 rows, and the model
    // row shows "0.000" in place of a name.
    host.State().identity.deviceType = 0x7E;
    ASSERT_TRUE(Show(1, 4, kListPage));
    const std::vector<std::string> values = Column(Page(kListPage), 1);
    ASSERT_EQ(values.size(), 30u);
    EXPECT_EQ(values[1], "0.000");
}

// Runs the suite once, for the plug-in named by the build, and ends each test name with its word.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelSetupTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_setup_pages_test
}  // namespace level::testing
