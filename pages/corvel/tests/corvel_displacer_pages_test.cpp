// The torque-tube room's displacer and torque-tube parameters (8.1) on a
// plug-in of the room loaded with dlopen against its simulated instrument:
// the nine reads, the densities by measurement type, the two G modes with
// the range hint, the checks and the writes group by group. Every plug-in
// of the room runs them (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace corvel_displacer_pages_test {
namespace {

using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// All the ids below except kWrite and kRead belong to children of page 19049 that the tests read
// or fill. The two buttons are pressed through the fixture's Press with the same page.
constexpr int kPage = 19049, kWrite = 19000, kRead = 19001;
constexpr int kHeight = 19008, kFullWeight = 19007, kZeroWeight = 19013, kLowCoef = 19009, kHighCoef = 19010;
// kWorking and kHeavy show the same value, the second density of command 144's record. kLight
// edits the first one. Which of them is visible depends on the measurement type.
constexpr int kType = 19047, kTypeText = 19014, kWorking = 19050, kDesign = 19051;
constexpr int kHeavy = 19012, kLight = 19016, kDesignHeavy = 19052, kDesignLight = 19015;
constexpr int kCalibratedG = 19017, kHint = 19125, kAutoG = 19097, kManualG = 19102;
// kInput has two meanings: the G value in manual mode and the tube temperature in automatic mode.
// kInputLabel says which one applies, so a test must set the mode before it types here.
constexpr int kMaterial = 19018, kTubeTemperature = 19046, kInput = 19011, kInputLabel = 19027;
constexpr const char* kInRange = "提示：扭力管G值 范围为 0.2 ~ 2。";
constexpr const char* kOutOfRange = "提示：校准G值不合理，合理范围为 0.2 ~ 2。";
constexpr const char* kFailed = "命令发送失败!";

// The plug-in under test is the gtest parameter, handed to LevelFixture in the constructor. The
// static helpers find the page by its id at every call, so they stay valid when a test unloads the
// plug-in and shows the page again.
class CorvelDisplacerTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    CorvelDisplacerTest() : LevelFixture<>(GetParam()) {}

    static void Enter(int control, const std::string& text) { Page(kPage).Child(control).SetText(text); }
    static bool Choose(int control, int index) { return ui::test::Select(Page(kPage).Child(control), index); }
    // The result is the zero-based row, or -1 when nothing is selected. Tests use -1 to tell an
    // unread or unset value from the first row.
    static int Selection(int control) { return ui::ComboBox(Page(kPage).Child(control)).GetCurSel(); }
    static bool Checked(int control) { return ui::Button(Page(kPage).Child(control)).GetCheck() == 1; }
    static bool Visible(int control) { return Page(kPage).Child(control).IsVisible(); }
    // Only the latest box is examined, so a caller that cares about the number of boxes must check
    // it separately. The ASSERT leaves this helper alone, and the calling test goes on.
    static void ExpectWarning(const std::string& text) {
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "警告");
        EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
    }
    // Block 20: the material and the hand-entered G value.
    void SetMaterial(std::uint8_t material, float manualG = 1.0f) {
        // The G value is the third float of block 20, which is why expected writes of that block
        // carry it in their third unit after two zeros.
        StoreBlock(host.State(), 20, material, 0, 0.0f, 0.0f, manualG);
    }
    // densityA is the light density and densityB the heavy one. With the defaults a level page
    // shows 1.2000 as its working density, while 0.8 stays hidden but still travels in every write
    // of command 145.
    void SetDisplacer(float height, std::uint8_t type, float a = 0.8f, float b = 1.2f) {
        tvx::sim::level::DisplacerRecord d;
        d.height = height;
        d.measureType = type;
        d.densityA = a;
        d.densityB = b;
        tvx::sim::level::SetDisplacer(host.State(), d);
    }
    // Presses "写入" expecting the warning `text` and nothing sent.
    void ExpectRefused(const std::string& text) {
        // The answer has to be queued before the press, because the box opens while Press is still
        // running. The two checks for empty records also need the host's records to be empty when
        // this helper is called.
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        ASSERT_TRUE(Press(kPage, kWrite));
        ExpectWarning(text);
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
    }
};

TEST_P(CorvelDisplacerTest, ShowingReadsTheDisplacerAndEightBlocks) {
    SetDisplacer(80.5f, 0);
    ASSERT_TRUE(Show(8, 1, kPage, true));
    // One progress run covers all the reads: command 144 and eight times command 202 make nine
    // steps.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    std::vector<CommandBytes> expected{{144, {}}};
    // The blocks are read in this order and block 22 is left out. Other tests refuse the n-th 202
    // and count on the order: the fourth is block 20, the sixth block 23 and the seventh block 24.
    for (std::uint8_t block : {17, 18, 19, 20, 21, 23, 24, 25}) expected.push_back({202, Block202(block)});
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Shown(kPage, kHeight), "80.500");
    EXPECT_EQ(Shown(kPage, kLowCoef), "0.00012");
    EXPECT_EQ(Shown(kPage, kHighCoef), "0.00018");
    EXPECT_EQ(Shown(kPage, kZeroWeight), "1250.00000");
    EXPECT_EQ(Shown(kPage, kFullWeight), "820.00000");
    EXPECT_EQ(Shown(kPage, kCalibratedG), "1.000000");
    EXPECT_EQ(Shown(kPage, kWorking), "1.2000");
    EXPECT_EQ(Shown(kPage, kDesign), "1.0000");
    EXPECT_EQ(Shown(kPage, kTypeText), "液位");
    // Message boxes of the page and those collected in `boxes` are recorded apart, so a quiet run
    // has to be checked in both places.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(boxes.empty());
    // A failed read ends the reads quietly.
    host.ClearRecords();
    // The count covers command 202 alone and starts at this call. The third 202 is block 19, so
    // the list below ends there and blocks 20 to 25 are not asked for.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 3);
    ASSERT_TRUE(Press(kPage, kRead));
    EXPECT_EQ(host.Commands(), (std::vector<int>{144, 202, 202, 202}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_P(CorvelDisplacerTest, TheMaterialChoosesTheGMode) {
    struct Case {
        std::uint8_t material, tubeMode;
        bool automatic;
        const char* input;
    };
    // Material 0 means manual G whatever block 25 holds, as the first row shows with tubeMode 1.
    // Any other material here means automatic G, and then tubeMode 1 opens the temperature for
    // typing while 0 locks it. The G value is shown with three decimals, so 1.23456 reads 1.235.
    const Case cases[] = {{0, 1, false, "1.235"}, {5, 0, false, "1.235"}, {1, 0, true, "25.00000"},
                          {4, 1, true, "25.00000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.material});
        SetMaterial(c.material, 1.23456f);
        StoreBlock(host.State(), 25, c.tubeMode, 0);
        ASSERT_TRUE(Show(8, 1, kPage));
        EXPECT_EQ(Checked(kAutoG), c.automatic);
        EXPECT_EQ(Checked(kManualG), !c.automatic);
        EXPECT_EQ(Visible(kMaterial), c.automatic);
        EXPECT_EQ(Visible(kTubeTemperature), c.automatic);
        EXPECT_EQ(Shown(kPage, kInputLabel), c.automatic ? "输入温度：" : "输入G值：");
        EXPECT_EQ(Shown(kPage, kInput), c.input);
        EXPECT_EQ(Enabled(kPage, kInput), !c.automatic || c.tubeMode == 1);
        // Stored materials start at 1 and the list at 0, so material 4 selects row 3. Material 0
        // has no row, hence the condition.
        if (c.automatic) { EXPECT_EQ(Selection(kMaterial), c.material - 1); }
        // Unloading makes the next row start with a freshly loaded plug-in that reads the values
        // stored for it.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelDisplacerTest, TheHintFollowsTheCalibratedG) {
    struct Case {
        float g;
        const char* hint;
    };
    // Both limits count as inside the range. The rows 0.19 and 2.01 lie just beyond them and
    // switch the hint to the warning text.
    const Case cases[] = {{0.2f, kInRange}, {2.0f, kInRange}, {0.19f, kOutOfRange}, {2.01f, kOutOfRange}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        StoreBlock(host.State(), 19, 0, 0, c.g);
        ASSERT_TRUE(Show(8, 1, kPage));
        EXPECT_EQ(Shown(kPage, kHint), c.hint);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelDisplacerTest, TheDensitiesFollowTheMeasurementType) {
    struct Case {
        std::uint8_t type;
        int selection;
        bool level, interface;
        const char* text;
    };
    // Type 3 has no row of its own and is shown as a level, with selection 0. Type 2 shows neither
    // the level fields nor the interface fields.
    const Case cases[] = {{0, 0, true, false, "液位"}, {1, 1, false, true, "界位"}, {2, 2, false, false, "密度"},
                          {3, 0, true, false, "液位"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.type});
        SetDisplacer(80.0f, c.type);
        ASSERT_TRUE(Show(8, 1, kPage));
        EXPECT_EQ(Selection(kType), c.selection);
        for (int id : {kWorking, kDesign}) EXPECT_EQ(Visible(id), c.level) << id;
        for (int id : {kHeavy, kLight, kDesignHeavy, kDesignLight}) EXPECT_EQ(Visible(id), c.interface) << id;
        EXPECT_EQ(Shown(kPage, kTypeText), c.text);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelDisplacerTest, OnlyTheMaterialWritesBlocksTwentyTwentyFiveAndTwentyFour) {
    // This value has more digits than the page displays. Block 24 must carry the float as it was
    // read, and a value parsed back from the shown text would differ in its bytes.
    const float temperature = 25.123456f;
    SetMaterial(1, 1.5f);
    StoreBlock(host.State(), 24, 0, 0, temperature);
    ASSERT_TRUE(Show(8, 1, kPage));
    ASSERT_TRUE(Choose(kMaterial, 2));
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // Row 2 of the list is material 3. Block 20 takes it along with the G value 1.5 as read, then
    // 25 and 24 follow with their values unchanged, because the three blocks go out as one chain.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(20, 3, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 1.5f}}})},
                          {201, Block201Units(25, 0, 0)},
                          {201, Block201Units(24, 0, 0, {{{32, temperature}, {}, {}}})},
                      }));
    EXPECT_EQ(Selection(kMaterial), 2);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(CorvelDisplacerTest, AGroupThatWouldCarryAnUnreadValueIsRefusedWithNothingSent) {
    // Automatic G, S316, the temperature typed (block 25 = 1) as 25 °C.
    struct Case {
        const char* name;
        int refused;          // the 202 of the show refused (1: block 17 ... 7: block 24)
        // With a good read first, the refusal hits the second read. This proves that old values
        // left in the record do not count as read.
        bool afterGoodRead;   // a good show before: the record already holds every block
        std::function<void(CorvelDisplacerTest&)> act;
        std::vector<int> blank;                // fields the show leaves empty
        std::vector<CommandBytes> sent;        // nothing: refused with the read-failure box
    };
    const Case cases[] = {
        // Before: 20 (material 3), 25 = 0 (automatic acquisition) and 24 = 0.0 °C.
        {"block 24 refused, the material changed", 7, false,
         [](CorvelDisplacerTest&) { ASSERT_TRUE(Choose(kMaterial, 2)); }, {kInput}, {}},
        {"the same after a good read", 7, true, [](CorvelDisplacerTest&) { ASSERT_TRUE(Choose(kMaterial, 2)); },
         {kInput}, {}},
        // Before: block 23 with the design light density of the record.
        {"block 23 refused, the design density typed", 6, true,
         [](CorvelDisplacerTest&) { Enter(kDesign, "1.1000"); }, {kDesign}, {}},
        // Block 20 not read: the manual G typed is all block 20 carries.
        {"block 20 refused, a manual G typed", 4, false,
         [](CorvelDisplacerTest&) {
             // Pressing the manual radio first makes the input a G value; otherwise the number
             // typed next could be taken as a temperature.
             ASSERT_TRUE(Press(kPage, kManualG));
             Enter(kInput, "1.250");
         },
         {kInput},
         {{201, Block201Units(20, 0, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 1.25f}}})}}},
        // Nothing touched on a page left partly unread: the update says so.
        {"block 20 refused, nothing touched", 4, false, [](CorvelDisplacerTest&) {}, {kInput}, {}},
        {"block 17 refused after a good read, nothing touched", 1, true, [](CorvelDisplacerTest&) {}, {kLowCoef},
         {}},
        // A group that was read goes out as before.
        {"block 24 refused, the low coefficient typed", 7, false,
         [](CorvelDisplacerTest&) { Enter(kLowCoef, "0.00015"); }, {kInput},
         {{201, Block201Units(17, 0, 0, {{{0, 0.00015f}, {}, {}}})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMaterial(1, 1.5f);
        StoreBlock(host.State(), 24, 0, 0, 25.0f);
        StoreBlock(host.State(), 25, 1, 0);
        // The refusal is armed after the good show, since its count would otherwise be used up by
        // that show's own reads. Without a good read it is armed before the show, which then fails
        // at the chosen block.
        if (c.afterGoodRead) {
            ASSERT_TRUE(Show(8, 1, kPage));
            host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, c.refused);
            ASSERT_TRUE(Press(kPage, kRead));
        } else {
            host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, c.refused);
            ASSERT_TRUE(Show(8, 1, kPage));
        }
        for (int id : c.blank) EXPECT_EQ(Shown(kPage, id), "") << id;
        // The reads stop at the refused block 24, so block 25, the last one, is never requested
        // and its list has no selection.
        if (c.refused == 7) EXPECT_EQ(Selection(kTubeTemperature), -1) << "block 25 not read";
        // The reads are dropped here so that Sent() below holds nothing but the writes.
        host.ClearRecords();
        c.act(*this);
        if (c.sent.empty()) AnswerBox();
        ASSERT_TRUE(Press(kPage, kWrite));
        EXPECT_EQ(Sent(), c.sent);
        if (c.sent.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            // Finding the text at position 0 tests for a prefix, so whatever follows kReadFailure
            // in the box is left open.
            EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        // The boxes are cleared by hand because the next refused row expects exactly one.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelDisplacerTest, ATypedTubeTemperatureGoesIntoBlockTwentyFour) {
    SetMaterial(2);
    ASSERT_TRUE(Show(8, 1, kPage));
    // Row 1 stands for a typed temperature and goes into block 25 as 1. The material is untouched,
    // yet block 20 is still sent first, as the chain begins with it.
    ASSERT_TRUE(Choose(kTubeTemperature, 1));
    EXPECT_TRUE(Enabled(kPage, kInput));
    Enter(kInput, "40.5");
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(20, 2, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 1.0f}}})},
                          {201, Block201Units(25, 1, 0)},
                          {201, Block201Units(24, 0, 0, {{{32, 40.5f}, {}, {}}})},
                      }));
}

TEST_P(CorvelDisplacerTest, ARefusedBlockTwentyEndsTheGChainWithOneBox) {
    SetMaterial(1);
    ASSERT_TRUE(Show(8, 1, kPage));
    ASSERT_TRUE(Choose(kMaterial, 3));
    Enter(kLowCoef, "0.00015");
    // The second 201 is block 20: the changed low coefficient sends block 17 first, and the G
    // chain comes after it.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    ui::test::ExpectMessageBox(ui::kIdOk, kFailed);
    ASSERT_TRUE(Press(kPage, kWrite));
    // The step count is fixed before anything is sent: one for block 17 and three for the chain,
    // although the chain breaks off after its first block.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // Block 17 is written, block 20 refused, 25 and 24 never sent.
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    // Byte 2 of a 201 request holds the block number.
    EXPECT_EQ(sent[0].second[2], 17);
    EXPECT_EQ(sent[1].second[2], 20);
    ExpectWarning(kFailed);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    // The user had chosen row 3. After the failure the page shows stored material 1 again, which
    // is row 0.
    EXPECT_EQ(Selection(kMaterial), 0) << "refilled from the record";
}

TEST_P(CorvelDisplacerTest, OnlyTheTypeWrites145WithTheHeightAsRead) {
    // The page shows this height as 80.123, but the write has to send the full float that was
    // read. Building the request from the text would change a height nobody edited.
    const float height = 80.123456f;
    SetDisplacer(height, 0, 0.8f, 1.2f);
    StoreBlock(host.State(), 23, 0, 0, 0.7f, 1.0f);
    ASSERT_TRUE(Show(8, 1, kPage));
    EXPECT_EQ(Shown(kPage, kHeight), "80.123");
    // Changing the type swaps the visible fields at once and fills the heavy density from the
    // record, without a new read.
    ASSERT_TRUE(Choose(kType, 1));
    EXPECT_TRUE(Visible(kHeavy));
    EXPECT_EQ(Shown(kPage, kHeavy), "1.2000");
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // The request is the guard bytes, a unit and the height, a unit and a value for each density
    // with the light one first, then the type. That is 2 + 5 + 5 + 5 + 1 = 18 bytes.
    Bytes request = Guard();
    request.push_back(48);
    for (float v : {height}) {
        const Bytes b = FloatBytes(v);
        request.insert(request.end(), b.begin(), b.end());
    }
    for (float v : {0.8f, 1.2f}) {
        request.push_back(91);
        const Bytes b = FloatBytes(v);
        request.insert(request.end(), b.begin(), b.end());
    }
    request.push_back(1);
    ASSERT_EQ(request.size(), 18u);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{145, request}}));
    EXPECT_EQ(Selection(kType), 1);
}

TEST_P(CorvelDisplacerTest, TheChangedGroupsGoOutInTheirOrderEachTriedAndOneBoxAtTheEnd) {
    // Builds the 145 request in the same layout as the test above; `a` is the light density and
    // `b` the heavy one.
    const auto request145 = [](float height, float a, float b, std::uint8_t type) {
        Bytes request = Guard();
        request.push_back(48);
        const Bytes h = FloatBytes(height);
        request.insert(request.end(), h.begin(), h.end());
        for (float v : {a, b}) {
            request.push_back(91);
            const Bytes f = FloatBytes(v);
            request.insert(request.end(), f.begin(), f.end());
        }
        request.push_back(type);
        return request;
    };
    struct Case {
        const char* what;
        std::uint8_t type;
        std::vector<std::pair<int, const char*>> edits;
        bool firstWriteRefused;
        int progress;
        std::vector<CommandBytes> sent;
    };
    // The writes leave in this order. A group takes the edited value and fills the rest as read:
    // block 21 pairs the new 1300 with the old 820, and block 23 the old 0.7 with the new 1.1.
    const std::vector<CommandBytes> everyGroup{
        {201, Block201Units(21, 0, 0, {{{1, 1300.0f}, {2, 820.0f}, {}}})},
        {201, Block201Units(17, 0, 0, {{{0, 0.00015f}, {}, {}}})},
        {201, Block201Units(18, 0, 0, {{{0, 0.0002f}, {}, {}}})},
        {201, Block201Units(23, 0, 0, {{{91, 0.7f}, {91, 1.1f}, {}}})},
        {145, request145(80.0f, 0.8f, 1.3f, 0)},
        {201, Block201Units(20, 0, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 1.5f}}})},
    };
    const std::vector<std::pair<int, const char*>> levelEdits{
        {kZeroWeight, "1300"}, {kLowCoef, "0.00015"}, {kHighCoef, "0.0002"},
        {kDesign, "1.1"},      {kWorking, "1.3"},     {kInput, "1.5"}};
    // The second row expects the same list as the first, because Sent() includes refused requests
    // too. Separate groups go on after a failure, whereas the blocks of the G chain stop at the
    // first one. In the third row 0.75 and 0.85 replace the light values, and the heavy 1.0 and
    // 1.2 stay.
    const Case cases[] = {
        {"every group of a level", 0, levelEdits, false, 6, everyGroup},
        {"the first write refused, the others still tried", 0, levelEdits, true, 6, everyGroup},
        {"the interface densities", 1, {{kDesignLight, "0.75"}, {kLight, "0.85"}}, false, 2,
         {{201, Block201Units(23, 0, 0, {{{91, 0.75f}, {91, 1.0f}, {}}})}, {145, request145(80.0f, 0.85f, 1.2f, 1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The instrument of every row holds the same values (a row before wrote its own).
        SetDisplacer(80.0f, c.type, 0.8f, 1.2f);
        StoreBlock(host.State(), 17, 0, 0, 0.00012f);
        StoreBlock(host.State(), 18, 0, 0, 0.00018f);
        StoreBlock(host.State(), 21, 0, 0, 1250.0f, 820.0f);
        StoreBlock(host.State(), 23, 0, 0, 0.7f, 1.0f);
        SetMaterial(0, 1.0f);
        ASSERT_TRUE(Show(8, 1, kPage));
        // Page boxes add up over the rows, so each row compares with the number it started from.
        const std::size_t before = ui::test::MessageBoxes().size();
        for (const auto& [control, text] : c.edits) Enter(control, text);
        if (c.firstWriteRefused) {
            // The first 201 is block 21 here, the head of the expected list.
            host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 1);
            ui::test::ExpectMessageBox(ui::kIdOk, kFailed);
        }
        ASSERT_TRUE(Press(kPage, kWrite));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.progress}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(ui::test::MessageBoxes().size(), before + (c.firstWriteRefused ? 1 : 0));
        if (c.firstWriteRefused) ExpectWarning(kFailed);
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelDisplacerTest, AHandEnteredGMustLieBetweenTheLimits) {
    SetMaterial(0, 1.0f);
    ASSERT_TRUE(Show(8, 1, kPage));
    // Two values lie just outside the limits, one is no number and one is empty. The page stays
    // open between them, so the loop also shows that a refusal does not block a later valid write.
    for (const char* refused : {"0.1999", "2.0001", "abc", ""}) {
        SCOPED_TRACE(refused);
        Enter(kInput, refused);
        ExpectRefused("数据不合理：工作G值的范围在0.2 ~ 2之间！");
    }
    // The lower limit itself is accepted and goes out as the third unit of block 20, with material
    // 0.
    Enter(kInput, "0.2");
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(20, 0, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 0.2f}}})}}));
}

TEST_P(CorvelDisplacerTest, TheChecksRefuseBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* text;
    };
    // Each row spoils a single field of an otherwise valid page. An empty field is refused like a
    // bad number and is not taken as unchanged. Weights, densities and the height must be above
    // zero, and the coefficients have a text of their own.
    const Case cases[] = {
        {"height no number", [] { Enter(kHeight, "abc"); }, "数据不合理：浮筒高度不能小于等于0！"},
        {"height 0", [] { Enter(kHeight, "0"); }, "数据不合理：浮筒高度不能小于等于0！"},
        {"full weight", [] { Enter(kFullWeight, "-1"); }, "数据不合理：满度挂重不能小于等于0！"},
        {"zero weight", [] { Enter(kZeroWeight, ""); }, "数据不合理：零点挂重不能小于等于0！"},
        {"working density", [] { Enter(kWorking, "0"); }, "数据不合理：工作密度不能小于等于0！"},
        {"design density", [] { Enter(kDesign, "x"); }, "数据不合理：设计密度不能小于等于0！"},
        {"interface light",
         [] {
             // The light density is a field of the interface type, so the type is switched before
             // it is filled.
             ASSERT_TRUE(Choose(kType, 1));
             Enter(kLight, "0");
         },
         "数据不合理：工作轻密度不能小于等于0！"},
        {"a coefficient no number", [] { Enter(kHighCoef, "abc"); }, "数据不合理 ! ! !"},
        {"an empty coefficient", [] { Enter(kLowCoef, ""); }, "数据不合理 ! ! !"},
        {"typed temperature no number",
         [] {
             // The temperature can be typed only in row 1, so that row is chosen first.
             ASSERT_TRUE(Choose(kTubeTemperature, 1));
             Enter(kInput, "abc");
         },
         "请填写输入温度!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplacer(80.0f, 0);
        // Material 1 puts the page in automatic mode, which the temperature row needs.
        SetMaterial(1);
        ASSERT_TRUE(Show(8, 1, kPage));
        // An ASSERT failing inside the lambda returns from the lambda only, and the row still goes
        // on to ExpectRefused.
        c.change();
        ExpectRefused(c.text);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelDisplacerTest, CorrectingWithoutAStoredMaterialAsksForOne) {
    SetMaterial(0);
    ASSERT_TRUE(Show(8, 1, kPage));
    ASSERT_TRUE(Press(kPage, kAutoG));
    // Material 0 has no row in the list, so switching to automatic leaves it unselected, and the
    // write is refused until one is chosen.
    EXPECT_EQ(Selection(kMaterial), -1);
    ExpectRefused("请选择扭力管材质!");
}

TEST_P(CorvelDisplacerTest, TheRadiosSwitchTheGModeUntilTheWrite) {
    SetMaterial(3, 1.75f);
    ASSERT_TRUE(Show(8, 1, kPage));
    ASSERT_TRUE(Press(kPage, kManualG));
    EXPECT_FALSE(Visible(kMaterial));
    EXPECT_EQ(Shown(kPage, kInputLabel), "输入G值：");
    EXPECT_EQ(Shown(kPage, kInput), "1.750");
    EXPECT_TRUE(Enabled(kPage, kInput));
    ASSERT_TRUE(Press(kPage, kAutoG));
    EXPECT_TRUE(Visible(kMaterial));
    EXPECT_EQ(Selection(kMaterial), 2);
    EXPECT_EQ(Shown(kPage, kInputLabel), "输入温度：");
    EXPECT_FALSE(Enabled(kPage, kInput));
    // Switching modes only refills the fields from the record: the G value 1.750 and material row
    // 2 come back without any command.
    EXPECT_TRUE(host.Commands().empty());
    // Hand-entered G as read: block 20 with material 0 and the G value read.
    ASSERT_TRUE(Press(kPage, kManualG));
    ASSERT_TRUE(Press(kPage, kWrite));
    // Material 0 is what stores the manual mode. Block 20 goes out alone here, without the blocks
    // 25 and 24 that follow it in automatic mode.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(20, 0, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 1.75f}}})}}));
}

TEST_P(CorvelDisplacerTest, WriteProtectionDisablesEveryInputAndTheWriteFindsNoChange) {
    // The flag is set before the first page is shown. Page 8.1 itself sends only command 144 and
    // the block reads, so page 2.3 is shown ahead of it.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, 19009));
    ASSERT_TRUE(Show(8, 1, kPage));
    // The list includes fields that the current type or mode hides, as they must be disabled too.
    for (int id : {kLowCoef, kHighCoef, kType, kHeavy, kWorking, kLight, kMaterial, kTubeTemperature, kInput, kAutoG,
                   kManualG, kHeight, kFullWeight, kZeroWeight, kDesignHeavy, kDesign, kDesignLight})
        EXPECT_FALSE(Enabled(kPage, id)) << id;
    EXPECT_TRUE(Enabled(kPage, kWrite));
    EXPECT_TRUE(Enabled(kPage, kRead));
    // The write button stays usable under protection. With no edited field there is nothing to
    // send, and the press ends without a box.
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// The plug-in's word becomes the test name's suffix, so it may hold only letters, digits and
// underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelDisplacerTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_displacer_pages_test
}  // namespace level::testing
