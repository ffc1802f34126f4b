// Ulmarin.so loaded with dlopen against its simulated instrument: the level
// room's pages in the target-flow room's forms, the device list (1.4) with
// the target number and the fluid density, the range page (2.1) with the
// flow units.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

// Window ids: the first two name pages, kRangeUpdate the button pressed on the range page.
constexpr int kDeviceListPage = 19004, kFlowRangePage = 19006, kRangeUpdate = 19001;

class UlmarinStandardPagesTest : public LevelFixture<> {
protected:
    UlmarinStandardPagesTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {}

    // Reads the cells of the page now open, top to bottom, so the device list must have been shown
    // first.
    static std::vector<std::string> ListColumn(int column) {
        const ui::ListView list(Page(kDeviceListPage).Child(19107));
        std::vector<std::string> out;
        for (int row = 0; row < list.GetRowCount(); ++row) out.push_back(list.GetCellText(row, column));
        return out;
    }
};

TEST_F(UlmarinStandardPagesTest, TheDeviceListShowsTheTargetNumberAndTheFluidDensity) {
    // Eight bytes of name, two dates of three bytes each, then the number from byte 14 on. Bytes
    // not set below stay zero.
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
    // The trailing space pads the name to eight characters, so that it ends just before the first
    // date at byte 8.
    const std::string inspector = "LI MING ", number = "T0701-02";
    std::copy(inspector.begin(), inspector.end(), plate.begin());
    // Month and day are held counting from zero and the year from 2000: 25, 3, 14 is shown as
    // 2025-04-15.
    plate[8] = 25, plate[9] = 3, plate[10] = 14;
    plate[11] = 25, plate[12] = 4, plate[13] = 0;
    std::copy(number.begin(), number.end(), plate.begin() + 14);
    tvx::sim::level::SetNameplate(host.State(), plate);
    tvx::sim::target::TargetData data;
    data.density = 0.998f;
    tvx::sim::target::SetTargetData(host.State(), data);
    ASSERT_TRUE(Show(1, 4, kDeviceListPage, true));
    // The whole sequence is compared, so a repeated read such as the second 144 or 202 belongs to
    // the expectation as much as the order does.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 144, 144, 202, 172, 202}));
    const std::vector<std::string> titles = ListColumn(0), values = ListColumn(1);
    // Fatal on purpose: the lines below index up to row 29 and step 25 titles in without further
    // checks.
    ASSERT_EQ(titles.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 25, titles.end()),
              (std::vector<std::string>{"检验员", "出厂日期", "安装日期", "靶号", "密度"}));
    EXPECT_EQ(values[28], "T0701-02");
    EXPECT_EQ(values[29], "0.998") << "three decimals, no unit";
    EXPECT_EQ(values[26], "2025-04-15");
}

TEST_F(UlmarinStandardPagesTest, TheRangePageOffersTheFourFlowUnits) {
    struct Case {
        // The code held by the instrument and the list row it must select, -1 for none.
        std::uint8_t unit;
        int selection;
    };
    // The list has its own order, not that of the codes: 19 is row 2 and 138 row 3. The last three
    // codes have no row and must leave the list unselected instead of falling back to the first
    // unit.
    const Case cases[] = {{75, 0}, {78, 1}, {19, 2}, {138, 3}, {253, -1}, {12, -1}, {122, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kFlowRangePage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
        const ui::ComboBox units(Page(kFlowRangePage).Child(19019));
        ASSERT_EQ(units.GetCount(), 4);
        EXPECT_EQ(units.GetItemText(0), "kg/h");
        EXPECT_EQ(units.GetItemText(3), "l/h");
        EXPECT_EQ(units.GetCurSel(), c.selection);
        // Ended within the loop, so that the next code is read by a fresh Show.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinStandardPagesTest, AChosenUnitGoesOutAtOnceAndNoSelectionKeepsTheInstrumentsUnit) {
    host.State().rangeUnit = 19;
    ASSERT_TRUE(Show(2, 1, kFlowRangePage));
    // Nothing is pressed after the selection: choosing row 3 is itself enough to send code 138
    // with command 44.
    ASSERT_TRUE(ui::test::Select(Page(kFlowRangePage).Child(19019), 3));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (CommandBytes{44, {138}}));
    ASSERT_TRUE(EndAndUnload());

    // Code 12 has no row in the list, so the update is pressed with no unit selected.
    host.State().rangeUnit = 12;
    ASSERT_TRUE(Show(2, 1, kFlowRangePage));
    Page(kFlowRangePage).Child(19009).SetText("4000");
    ASSERT_TRUE(Press(kFlowRangePage, kRangeUpdate));
    const std::vector<CommandBytes> range = Sent();
    ASSERT_FALSE(range.empty());
    EXPECT_EQ(range[0].first, 35);
    // One unit byte and two four-byte floats.
    ASSERT_EQ(range[0].second.size(), 9u);
    // An empty selection is -1, which cut down to a byte would be 255. The unit read from the
    // instrument has to be sent in its place.
    EXPECT_EQ(range[0].second[0], 12) << "the unit as read, never 255";
}

TEST_F(UlmarinStandardPagesTest, TheMaterialsAreTheSevenInstallationLists) {
    constexpr int kMaterialsPage = 19041;
    // Seven codes for the lists, then four more bytes. The 3 in second place lies outside its
    // list, and the 9s show what becomes of the tail.
    tvx::sim::pressure::SetMaterials(host.State(), {1, 3, 0, 1, 0, 1, 2, 9, 9, 9, 9});
    ASSERT_TRUE(Show(6, 1, kMaterialsPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{128}));
    const ui::Window page = Page(kMaterialsPage);
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetItemText(1), "直管段形测量室");
    EXPECT_EQ(ui::ComboBox(page.Child(19045)).GetCount(), 3);
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetCurSel(), 1);
    EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetCurSel(), -1) << "code 3 has no item";
    EXPECT_EQ(ui::ComboBox(page.Child(19045)).GetCurSel(), 2);
    host.ClearRecords();
    // Changes the third code from 0 to 1, the one list the user touches.
    ASSERT_TRUE(ui::test::Select(page.Child(19032), 1));
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The second byte is still 3 although its list shows nothing, while the last four go out as
    // 0xFF and not as the 9s that were read.
    EXPECT_EQ(sent[0], (CommandBytes{129, {1, 3, 1, 1, 0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF}}))
        << "a list without a selection sends its code as read";
}

TEST_F(UlmarinStandardPagesTest, TheSelfTestReadsTheAdditionalStatus) {
    constexpr int kSelfTestPage = 19042;
    ASSERT_TRUE(Show(6, 2, kSelfTestPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
    // The simulated instrument answers six zero bytes: the EEPROM test wants
    // its first byte set.
    const std::vector<std::string> shown = {Shown(kSelfTestPage, 19007), Shown(kSelfTestPage, 19008),
                                            Shown(kSelfTestPage, 19009), Shown(kSelfTestPage, 19010),
                                            Shown(kSelfTestPage, 19011)};
    // For the other four results a zero counts as normal, so only the fourth text differs.
    EXPECT_EQ(shown, (std::vector<std::string>{"正常", "正常", "正常", "异常", "正常"}));
}

TEST_F(UlmarinStandardPagesTest, TheInstructionsAreTheRoomsEightParagraphs) {
    constexpr int kExplainPage = 19047;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        // Drops what loading and starting sent, so that the empty command list below speaks for
        // the page alone.
        host.ClearRecords();
        library->setBtnDown(7, 2);
        ASSERT_TRUE(Page(kExplainPage));
        EXPECT_TRUE(host.Commands().empty());
        const std::string text = Shown(kExplainPage, 19007);
        // A position of 0 means the text begins with this heading, not just that it contains it.
        EXPECT_EQ(text.find(language == 0 ? "1. 用户流量校准" : "1. User flow calibration"), 0u) << text;
        EXPECT_NE(text.find("8. "), std::string::npos);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace ulmarin::testing
