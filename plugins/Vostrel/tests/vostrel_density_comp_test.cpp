// Page 7.2 of Vostrel.so loaded with dlopen against the simulated Vostrel
// instrument: the density temperature compensation in three columns
// (temperature, heavy and light density) by the measurement type of
// command 144, read from and written into records 0, 4 and 11, and its
// table file with the light-density keys.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace vostrel::testing {
namespace {

namespace fs = std::filesystem;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::StoreBlock;
using tvx::plugin::testing::UnitValue;

constexpr int kCompPage = 19046;
constexpr int kCompRead = 19000, kCompDownload = 19001, kCompLoad = 19002, kCompSave = 19003;
constexpr int kCompCount = 19042, kCompType = 19012, kCompState = 19007, kCompPoints = 19008;
constexpr std::array<int, 10> kCompTemperature{19143, 19144, 19145, 19146, 19147, 19148, 19149, 19150, 19151, 19152};
// The ids do not run on within a column: row 0 of the heavy density is 19153 and row 1 is 19018. A
// row's control has to be looked up in these arrays and cannot be counted up from the first id.
constexpr std::array<int, 10> kCompHeavy{19153, 19018, 19019, 19020, 19021, 19022, 19023, 19024, 19025, 19026};
constexpr std::array<int, 10> kCompLight{19027, 19028, 19029, 19030, 19031, 19032, 19033, 19034, 19035, 19036};
constexpr const char* kCompEmptyPoint = "请输入所选各校准点的采集值和标定值 ! ! !";
constexpr const char* kCompDensityRefused = "当前测量类型为密度!";
// These are the values of measureType in the displacer record, which the page learns through
// command 144. They decide which columns are in use: level takes temperature and heavy density,
// interface takes all three, density takes none.
constexpr std::uint8_t kCompLevel = 0, kCompInterface = 1, kCompDensity = 2;

// Each test first prepares the simulated instrument with MeasureType and StoreTable, then shows
// page 7.2, works its controls and compares the frames the host recorded with the texts on the
// page. MeasureType has to come before the show, because the show is what reads the type. Tests
// that loop over cases close each pass with EndAndUnload, so that the next one starts on a newly
// loaded page with no count chosen and empty fields.
class VostrelDensityCompTest : public LevelFixture<> {
protected:
    VostrelDensityCompTest() : LevelFixture<>(LevelPlugin{"Vostrel", "vostrel"}) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        // The base fixture is torn down before the folder goes, the reverse of SetUp, so the
        // private folder exists for as long as the base fixture is up.
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Stores a newly built record, so two calls differ in the type and in nothing else. A page
    // already shown does not notice the change until the next show reads command 144 again.
    void MeasureType(std::uint8_t type) {
        tvx::sim::level::DisplacerRecord d;
        d.measureType = type;
        tvx::sim::level::SetDisplacer(host.State(), d);
    }
    // Record 0's flags and three points in records 4 and 11.
    void StoreTable(std::uint8_t first, std::uint8_t count = 3) {
        // Bit 0x02 of the first byte is what the page shows as 是; with 0x00 it shows 否. All ten
        // points are stored whatever the count says, so a read that went past the count would show
        // values in row 3. Point i holds 20 + 10i, 0.998 - 0.001i and 0.8 + 0.01i: point 1 is 30,
        // 0.997 and 0.81, point 9 has the light density 0.89.
        StoreBlock(host.State(), 0, first, 0);
        StoreBlock(host.State(), 4, count, 0);
        for (std::uint8_t i = 0; i < 10; ++i)
            StoreBlock(host.State(), 11, i, 0, 20.0f + 10.0f * i, 0.998f - 0.001f * i, 0.8f + 0.01f * i);
    }
    // Sets the text whether or not the field is enabled. Several tests rely on this to fill a
    // column that the measurement type leaves disabled.
    static void Enter(int control, const std::string& text) { Page(kCompPage).Child(control).SetText(text); }
    // The index is the list position and not the number of points: index 1 stands for three
    // points, and a loaded file with TRIMPOINT 3 selects the same index.
    static bool Choose(int index) { return ui::test::Select(Page(kCompPage).Child(kCompCount), index); }
    static std::string At(int control) { return Shown(kCompPage, control); }
    static bool On(int control) { return Enabled(kCompPage, control); }
    // Three points: 20, 30, 40 degC, heavy 0.998 down, light 0.8 up.
    static void TypeThreePoints() {
        // The count is chosen first, which enables three rows in the columns of the current type;
        // the texts then go into all three columns regardless. A failed ASSERT here leaves only
        // this helper, and the calling test runs on.
        ASSERT_TRUE(Choose(1));
        const std::array<const char*, 3> t{"20", "30", "40"}, heavy{"0.998", "0.997", "0.996"},
            light{"0.8", "0.81", "0.82"};
        for (std::size_t i = 0; i < 3; ++i) {
            Enter(kCompTemperature[i], t[i]);
            Enter(kCompHeavy[i], heavy[i]);
            Enter(kCompLight[i], light[i]);
        }
    }
    // Collects the texts of the fixture's own boxes, the ones AnswerBox answers. The standard
    // boxes set up with ExpectMessageBox are listed by ui::test::MessageBoxes instead, so a test
    // has to look in the right one of the two.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : boxes) texts.push_back(b.text);
        return texts;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// ---- Show ----

TEST_F(VostrelDensityCompTest, TheShowReadsTheDisplacerAndNamesTheMeasurementType) {
    const struct {
        std::uint8_t type;
        const char* shown;
    } cases[] = {{kCompLevel, "液位"}, {kCompInterface, "界位"}, {kCompDensity, "密度"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        MeasureType(c.type);
        // The last argument keeps the show's own traffic on record, so the 144 can be checked
        // below. After a plain Show the other tests find only what their button press sent.
        const ui::Window page = Show(7, 2, kCompPage, true);
        ASSERT_TRUE(page);
        EXPECT_EQ(host.Commands(), (std::vector<int>{144}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(At(kCompType), c.shown);
        EXPECT_EQ(At(19010), "70");
        EXPECT_EQ(At(19011), "-20");
        // The show reads the type but none of the table records, so no count is chosen yet.
        // Without a count every row is disabled, even in the columns the type uses.
        EXPECT_EQ(ui::ComboBox(page.Child(kCompCount)).GetCurSel(), -1);
        for (std::size_t r = 0; r < 10; ++r)
            for (int id : {kCompTemperature[r], kCompHeavy[r], kCompLight[r]}) EXPECT_FALSE(On(id)) << id;
        ASSERT_TRUE(EndAndUnload());
    }
    MeasureType(kCompInterface);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    EXPECT_EQ(At(19164), "温度 (℃)");
    EXPECT_EQ(At(19165), "重密度 (g/cm3)");
    EXPECT_EQ(At(19166), "轻密度 (g/cm3)");
    EXPECT_FALSE(Page(kCompPage).Child(19119)) << "no unit label";
}

TEST_F(VostrelDensityCompTest, AFailedOrUnknownShowKeepsTheTypeLastDecoded) {
    MeasureType(kCompInterface);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    // A type without a name leaves the field as it was.
    MeasureType(7);
    // The library is called directly, so the page from the first show stays loaded and its old
    // text could survive. Show together with EndAndUnload would start from an empty field and
    // prove nothing.
    library->setBtnDown(7, 2);
    EXPECT_EQ(At(kCompType), "界位");
    // The name still reads 界位, but the columns already follow the new type 7: choosing a count
    // enables none of the three. The text shown and the type in use are therefore two separate
    // things.
    ASSERT_TRUE(Choose(2));
    for (int id : {kCompTemperature[0], kCompHeavy[0], kCompLight[0]}) EXPECT_FALSE(On(id)) << "type 7 uses none";

    MeasureType(kCompLevel);
    host.Model().refusals.refuse(144, tvx::sim::rc::kBusy);
    // The answer is set up before the call that raises the box, because the box is shown and
    // answered within setBtnDown.
    AnswerBox();
    library->setBtnDown(7, 2);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 returns 0 only if the text begins with the read failure message. What
    // follows that message is left open.
    EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_EQ(At(kCompType), "界位");
    EXPECT_TRUE(Page(kCompPage).IsVisible()) << "the page is shown all the same";
}

// ---- Columns in use ----

TEST_F(VostrelDensityCompTest, AChosenCountEnablesTheColumnsOfTheMeasurementType) {
    // Every case chooses three points, so rows 0 to 2 show the effect of the type and row 3 the
    // effect of the count. For a density measurement the count enables nothing at all.
    const struct {
        std::uint8_t type;
        bool temperature, heavy, light;
    } cases[] = {
        {kCompLevel, true, true, false}, {kCompInterface, true, true, true}, {kCompDensity, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MeasureType(c.type);
        ASSERT_TRUE(Show(7, 2, kCompPage));
        ASSERT_TRUE(Choose(1));
        for (std::size_t r = 0; r < 3; ++r) {
            EXPECT_EQ(On(kCompTemperature[r]), c.temperature) << r;
            EXPECT_EQ(On(kCompHeavy[r]), c.heavy) << r;
            EXPECT_EQ(On(kCompLight[r]), c.light) << r;
        }
        EXPECT_FALSE(On(kCompTemperature[3]));
        EXPECT_FALSE(On(kCompLight[3]));
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Read ----

TEST_F(VostrelDensityCompTest, AReadShowsTheColumnsOfTheTypeUnconverted) {
    const struct {
        std::uint8_t type;
        const char* light;   // row 1's light density shown
    } cases[] = {{kCompInterface, "0.810"}, {kCompLevel, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MeasureType(c.type);
        StoreTable(0x02, 3);
        ASSERT_TRUE(Show(7, 2, kCompPage));
        ASSERT_TRUE(Press(kCompPage, kCompRead));
        // Record 0 comes first for the flag, then record 4 for the count, and then just as many
        // points of record 11 as the count gives: points 0, 1 and 2 for a count of 3.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                              {202, Block202(0)}, {202, Block202(4)}, {202, Block202(11, 0)},
                              {202, Block202(11, 1)}, {202, Block202(11, 2)}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(At(kCompPoints), "3");
        EXPECT_EQ(At(kCompState), "是");
        EXPECT_EQ(At(kCompHeavy[0]), "0.998") << "g/cm3 as kept";
        EXPECT_EQ(At(kCompTemperature[1]), "30.000");
        // The instrument holds 0.81 for this point under both types. For a level the field stays
        // empty, because a read fills only the columns its type uses.
        EXPECT_EQ(At(kCompLight[1]), c.light);
        EXPECT_EQ(On(kCompLight[1]), c.type == kCompInterface);
        EXPECT_TRUE(On(kCompHeavy[2]));
        EXPECT_EQ(At(kCompHeavy[3]), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

// With the flag off, the read leaves record 4 out and fetches all ten points: 1 + 10 = 11 commands
// 202. It replaces the typed text in row 4 with 0.8 + 0.04 = 0.840 but does not enable that row,
// while rows 0 to 2 keep the state the chosen count gave them.
TEST_F(VostrelDensityCompTest, AReadEmptiesTheFieldsButLeavesThemEnabled) {
    MeasureType(kCompInterface);
    StoreTable(0x00);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    ASSERT_TRUE(Choose(1));
    Enter(kCompLight[4], "typed");
    ASSERT_TRUE(Press(kCompPage, kCompRead));
    EXPECT_EQ(At(kCompState), "否");
    EXPECT_EQ(Count(202), 11u) << "record 0 and ten points";
    EXPECT_EQ(At(kCompLight[9]), "0.890") << "ten points shown";
    EXPECT_EQ(At(kCompLight[4]), "0.840");
    EXPECT_TRUE(On(kCompLight[2])) << "rows enabled before stay enabled";
    EXPECT_FALSE(On(kCompLight[4]));
}

// The type known from the show decides this on the page itself, so the refusal costs no command.
// The fields are emptied before the test of the type, which is why the typed 1.0 is gone although
// nothing was read.
TEST_F(VostrelDensityCompTest, AReadOfADensityMeasurementIsRefusedBeforeAnyCommand) {
    MeasureType(kCompDensity);
    StoreTable(0x02);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    Enter(kCompHeavy[0], "1.0");
    ui::test::ExpectMessageBox(ui::kIdOk, kCompDensityRefused);
    ASSERT_TRUE(Press(kCompPage, kCompRead));
    EXPECT_TRUE(host.Commands().empty());
    const auto shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kCompDensityRefused);
    EXPECT_EQ(shown[0].caption, "提示");
    // The mask keeps the icon bits of the flags and drops the button bits, which this test does
    // not compare.
    EXPECT_EQ(shown[0].flags & 0xF0u, static_cast<unsigned>(ui::kMbIconWarning));
    EXPECT_EQ(At(kCompHeavy[0]), "") << "the fields are emptied first";
}

// ---- Download ----

TEST_F(VostrelDensityCompTest, ThreeInterfacePointsGoOutUnconvertedAndClearTheCalibrationFlags) {
    MeasureType(kCompInterface);
    StoreBlock(host.State(), 0, 0x3A, 0x04);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    TypeThreePoints();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    EXPECT_EQ(boxes.size(), 1u) << "the question only";
    // Record 0 is written twice. The first write takes its flags from 0x3A to 0x00 and keeps the
    // second byte 0x04, so the compensation is off while the count and the points change. Only
    // after the last point does the second write set 0x02 and clear the second byte. Turning the
    // order round would leave the flag on over a half-written table.
    const std::vector<CommandBytes> expected{
        {202, Block202(0)},
        {201, Block201Units(0, 0x00, 0x04)},
        {201, Block201Units(4, 3, 0)},
        {201, Block201Units(11, 0, 0, {UnitValue{1, 20.0f}, UnitValue{2, 0.998f}, UnitValue{3, 0.8f}})},
        {201, Block201Units(11, 1, 0, {UnitValue{1, 30.0f}, UnitValue{2, 0.997f}, UnitValue{3, 0.81f}})},
        {201, Block201Units(11, 2, 0, {UnitValue{1, 40.0f}, UnitValue{2, 0.996f}, UnitValue{3, 0.82f}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0x02, 0x00)},
        {201, Block201Units(249)},
        {201, Block201Units(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    EXPECT_EQ(At(kCompState), "是");
    // A download writes the count with the unit 点, whereas a read shows the bare number 3.
    EXPECT_EQ(At(kCompPoints), "3点");
}

// A point read and left untouched goes back as the floats the instrument
// held, not as the three decimals shown; a typed field goes as typed.
TEST_F(VostrelDensityCompTest, AnUntouchedReadPointGoesBackAsHeldATypedOneAsTyped) {
    MeasureType(kCompInterface);
    StoreBlock(host.State(), 0, 0x02, 0);
    StoreBlock(host.State(), 4, 2, 0);
    StoreBlock(host.State(), 11, 0, 0, 20.0625f, 0.9982345f, 0.8123456f);
    StoreBlock(host.State(), 11, 1, 0, 30.0f, 0.9971234f, 0.8234567f);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    ASSERT_TRUE(Press(kCompPage, kCompRead));
    ASSERT_EQ(At(kCompHeavy[0]), "0.998");
    Enter(kCompHeavy[1], "1.05");
    // Drops the frames of the read, so that Sent() holds the download alone and its positions can
    // be counted from 0.
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    const std::vector<CommandBytes> sent = Sent();
    // Three frames come before the points and four after them, so two points make 3 + 2 + 4 = 9.
    // Point r is therefore found at sent[3 + r].
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[3], (CommandBytes{201, Block201Units(11, 0, 0, {UnitValue{1, 20.0625f}, UnitValue{2, 0.9982345f},
                                                                   UnitValue{3, 0.8123456f}})}));
    // Only the retyped heavy density changes, to 1.05. The other two values of the same row still
    // go out as held: being untouched is decided field by field and not for the whole row.
    EXPECT_EQ(sent[4], (CommandBytes{201, Block201Units(11, 1, 0, {UnitValue{1, 30.0f}, UnitValue{2, 1.05f},
                                                                   UnitValue{3, 0.8234567f}})}));
}

TEST_F(VostrelDensityCompTest, TheEmptyPointTestTakesTheLightDensityOnlyForAnInterface) {
    // An empty light density is refused for an interface and goes out as 0 for the types that do
    // not use the column. A text that is no number is refused even for a level, so a disabled
    // field still counts. The density type, which a read refuses, passes the download.
    const struct {
        std::uint8_t type;
        const char* light;             // row 2's light density
        std::optional<float> sent;     // its value in the frame; none: refused
    } cases[] = {
        {kCompInterface, "", std::nullopt},       {kCompInterface, "abc", std::nullopt},
        {kCompInterface, "0.82", 0.82f},          {kCompLevel, "", 0.0f},
        {kCompLevel, "abc", std::nullopt},        {kCompDensity, "", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.light + "'");
        MeasureType(c.type);
        ASSERT_TRUE(Show(7, 2, kCompPage));
        TypeThreePoints();
        Enter(kCompLight[2], c.light);
        // Boxes of the previous case would otherwise stay in the list and spoil the comparison
        // with the single refusal text.
        boxes.clear();
        // The refusal's one button, or the question's go-on button.
        if (c.sent) AnswerBox(kBoxLeft);
        else AnswerBox();
        ASSERT_TRUE(Press(kCompPage, kCompDownload));
        if (!c.sent) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompEmptyPoint});
            EXPECT_TRUE(host.Commands().empty());
        } else {
            const std::vector<CommandBytes> sent = Sent();
            ASSERT_EQ(sent.size(), 10u);
            // Row 2 is the third point, behind the three frames that open the download: 3 + 2 = 5.
            EXPECT_EQ(sent[5].second,
                      Block201Units(11, 2, 0, {UnitValue{1, 40.0f}, UnitValue{2, 0.996f}, UnitValue{3, *c.sent}}));
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- The table file ----

TEST_F(VostrelDensityCompTest, ATwoColumnFileIsRefusedWhereTheLightColumnIsUsed) {
    const fs::path file = fs::path(folder->Path()) / "two.TXT";
    using tvx::ini::WriteString;
    ASSERT_EQ(WriteString(file, "TEMPTRIM", "TRIMPOINT", "3"), tvx::ini::IniStatus::Ok);
    for (int r = 0; r < 3; ++r) {
        // The keys carry a two-digit row number counted from 00. One leading zero is enough here,
        // as the ten rows end at 09.
        const std::string n = "0" + std::to_string(r);
        ASSERT_EQ(WriteString(file, "TEMPTRIM", "temperature" + n, std::to_string(20 + 10 * r)), tvx::ini::IniStatus::Ok);
        ASSERT_EQ(WriteString(file, "TEMPTRIM", "WeightDensity" + n, "0.998"), tvx::ini::IniStatus::Ok);
    }
    // The interface type uses the light column: a file without it is
    // refused by name, never loaded as light densities of 0.
    MeasureType(kCompInterface);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    ui::test::ExpectFileDialog(file.string());
    AnswerBox();
    ASSERT_TRUE(Press(kCompPage, kCompLoad));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"文件 two.TXT 缺少 LightDensity00，没有使用该文件的数据。"}));
    // The missing key leaves the whole page as it was: no count is chosen and no row is filled,
    // although the temperatures and heavy densities in the file are complete.
    EXPECT_EQ(ui::ComboBox(Page(kCompPage).Child(kCompCount)).GetCurSel(), -1);
    EXPECT_EQ(At(kCompLight[0]), "");
    ASSERT_TRUE(EndAndUnload());

    // The level type does not: the file loads, the light fields it does not
    // use read as the file holds them.
    MeasureType(kCompLevel);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kCompPage, kCompLoad));
    EXPECT_EQ(ui::ComboBox(Page(kCompPage).Child(kCompCount)).GetCurSel(), 1);
    // A missing light key reads as 0.000 within the count of three, while row 3 beyond the count
    // stays empty.
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(At(kCompLight[r]), "0.000") << r;
    EXPECT_EQ(At(kCompLight[3]), "");
    // The text is taken over as it stands in the file; a value read from the instrument would show
    // three decimals, as in 40.000.
    EXPECT_EQ(At(kCompTemperature[2]), "40");

    // Saved again, the third column goes under its own keys.
    Enter(kCompLight[1], "0.81");
    const fs::path saved = fs::path(folder->Path()) / "three.TXT";
    ui::test::ExpectFileDialog(saved.string());
    ASSERT_TRUE(Press(kCompPage, kCompSave));
    const std::optional<tvx::ini::IniDocument> doc = tvx::ini::IniDocument::Load(saved);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get("TEMPTRIM", "LightDensity01"), "0.81");
    EXPECT_EQ(doc->Get("TEMPTRIM", "LightDensity09"), "");
    // The file holds TRIMPOINT and three keys for each of the ten rows, 1 + 3 * 10 = 31. Unused
    // rows are written too, with empty values, as LightDensity09 shows.
    EXPECT_EQ(doc->Keys("TEMPTRIM").size(), 31u);
}

// A level read leaves the light column empty, but a loaded file fills it even though the fields
// are disabled. The download takes what the fields hold, so 0.7 goes out and not the 0 that an
// empty field gives. With two points, row 1 is frame 3 + 1 = 4 of nine.
TEST_F(VostrelDensityCompTest, ALevelTableLoadedWithLightDensitiesSendsThemFromTheDisabledColumn) {
    const fs::path file = fs::path(folder->Path()) / "three.TXT";
    using tvx::ini::WriteString;
    ASSERT_EQ(WriteString(file, "TEMPTRIM", "TRIMPOINT", "2"), tvx::ini::IniStatus::Ok);
    for (int r = 0; r < 2; ++r) {
        const std::string n = "0" + std::to_string(r);
        ASSERT_EQ(WriteString(file, "TEMPTRIM", "temperature" + n, r == 0 ? "20" : "60"), tvx::ini::IniStatus::Ok);
        ASSERT_EQ(WriteString(file, "TEMPTRIM", "WeightDensity" + n, "0.998"), tvx::ini::IniStatus::Ok);
        ASSERT_EQ(WriteString(file, "TEMPTRIM", "LightDensity" + n, r == 0 ? "0.8" : "0.7"), tvx::ini::IniStatus::Ok);
    }
    MeasureType(kCompLevel);
    ASSERT_TRUE(Show(7, 2, kCompPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kCompPage, kCompLoad));
    EXPECT_EQ(At(kCompLight[1]), "0.7");
    EXPECT_FALSE(On(kCompLight[1]));
    EXPECT_TRUE(On(kCompHeavy[1]));
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[4].second,
              Block201Units(11, 1, 0, {UnitValue{1, 60.0f}, UnitValue{2, 0.998f}, UnitValue{3, 0.7f}}));
}

}  // namespace
}  // namespace vostrel::testing
