// Elvaro.so loaded with dlopen against the simulated "elvaro" instrument:
// what its shell adds to the torque-tube room's (the missing language file
// named by its stem, the second entry of menu 8), the device list 1.4 with
// the version byte and the controller offset, and the range page 2.1 with
// its four length units.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace elvaro_plugin_test {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::Block202;

// Runs the Elvaro plug-in against the simulated instrument and compares the commands it sends, and
// the texts it shows, with exact lists. The language tests swap the language folder for an empty
// one and write their own files before loading. The page tests set the instrument's state or
// refusals first, open the page by menu and entry, then read the recorded commands and the
// controls. Where a test loops over cases, each pass unloads the plug-in, so the next one reads
// the instrument afresh.
constexpr int kListPage = 19004, kRangePage = 19006, kUnitList = 19019;
// The third name is the stem of the language files, which differs from the library's name; the
// missing-file test depends on that difference.
const LevelPlugin kElvaro{"Elvaro", "elvaro", "Elvarine"};

class ElvaroPluginTest : public LevelFixture<> {
protected:
    ElvaroPluginTest() : LevelFixture<>(kElvaro) {}

    // Reads the list from top to bottom as shown, so page 1.4 must be open. The size of the result
    // is also the row count.
    static std::vector<std::string> Column(int column) {
        const ui::ListView list(Page(kListPage).Child(19107));
        std::vector<std::string> out;
        for (int row = 0; row < list.GetRowCount(); ++row) out.push_back(list.GetCellText(row, column));
        return out;
    }
    static std::vector<std::string> Items(int control) {
        const ui::ComboBox list(Page(kRangePage).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
};

// ---- The shell ----

class ElvaroLanguageTest : public ElvaroPluginTest {
protected:
    void SetUp() override {
        ElvaroPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // Removing a link leaves its target alone, so the build's language files survive. Real
        // folders then take its place, and the files written by these tests land in the private
        // folder only.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(ElvaroLanguageTest, WithoutTheChineseFileTheBoxNamesTheStemsFile) {
    // A file of the library's name is not the plug-in's.
    folder_.Write("Language/CHINESE/Elvaro_CH.INI", "[FRAME10]\nIDC_BUTTON2=Never\n");
    // The box appears while the plug-in loads, so its answer is set up before LoadAndStart.
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart(0);
    ASSERT_EQ(BoxesWith(kNoLanguageFile), 1u);
    std::string text;
    for (const ui::test::BoxRecord& box : ui::test::MessageBoxes())
        if (box.text.find(kNoLanguageFile) != std::string::npos) text = box.text;
    EXPECT_NE(text.find("Language/CHINESE/Elvarine_CH.INI"), std::string::npos) << text;
    EXPECT_EQ(library.SubButtonText(8, 2, kSubButtonTextSize), "Not found ");
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Not found ");
}

TEST_F(ElvaroLanguageTest, TheSecondEntryOfMenuEightReadsItsKeyOfFrameTen) {
    folder_.Write(LanguageFile(1), "[FRAME10]\nIDC_BUTTON1=Probe\nIDC_BUTTON2=Second float\nIDC_BUTTON3=Never\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    // The number of entries comes from the menu, not from the file: IDC_BUTTON3 is present in
    // FRAME10, yet entry 3 still reads as not found.
    EXPECT_EQ(library->getSubBtnState(8), 2);
    // Captions are padded with blanks to ten characters, so "Probe" gains five; "Second float" has
    // twelve and is returned whole.
    EXPECT_EQ(library.SubButtonText(8, 1, kSubButtonTextSize), "Probe     ");
    EXPECT_EQ(library.SubButtonText(8, 2, kSubButtonTextSize), "Second float");
    EXPECT_EQ(library.SubButtonText(8, 3, kSubButtonTextSize), "Not found ");
}

TEST_F(ElvaroPluginTest, TheBuiltLanguageFilesCarryTheStem) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
        EXPECT_EQ(library.SubButtonText(8, 2, kSubButtonTextSize).find("Not"), std::string::npos);
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 1.4 ----

TEST_F(ElvaroPluginTest, TheListReadsTenTimesWithTheControllerOffsetLast) {
    // Parameters 3 and 4 get different values, so a read of the wrong one would show: the last row
    // must be 12.250, not 340.
    tvx::sim::level::SetProbeParam(host.State(), 3, {.unit = 49, .value = 12.25f});
    tvx::sim::level::SetProbeParam(host.State(), 4, {.unit = 49, .value = 340.0f});
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 172, 202, 144}));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 10u);
    // The last two reads carry data: 202 asks for block 255, which holds the version byte, and 144
    // asks for probe parameter 3, the controller offset.
    EXPECT_EQ(sent[8].second, Block202(255));
    EXPECT_EQ(sent[9].second, (Bytes{3}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const std::vector<std::string> titles = Column(0), values = Column(1);
    ASSERT_EQ(titles.size(), 30u);
    ASSERT_EQ(values.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(titles.end() - 2, titles.end()),
              (std::vector<std::string>{"浮筒号", "控制器偏移量"}));
    EXPECT_EQ(values.back(), "12.250");
    EXPECT_EQ(values[0], "3.6") << "the version byte 0x36 of block 255";
    EXPECT_EQ(values[1], "Elvaro") << "the model name from DEVICE.CFG";
}

TEST_F(ElvaroPluginTest, TheVersionRowShowsTheRecordsVersionByteNotTheGeneralBlock) {
    struct Case {
        std::uint8_t version;
        const char* shown;
    };
    // The high half of the byte is the number before the point and the low half the one after it:
    // 0x36 gives 3.6, and 0xA5 gives 10.5, so the first part may have two digits.
    for (const Case& c : {Case{0x36, "3.6"}, Case{0x10, "1.0"}, Case{0xA5, "10.5"}}) {
        SCOPED_TRACE(c.shown);
        tvx::sim::pressure::SetFirmwareByte(host.State(), c.version);
        ASSERT_TRUE(Show(1, 4, kListPage));
        EXPECT_EQ(Column(1).at(0), c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPluginTest, TheFirstFailedReadEndsTheListWithOneBox) {
    struct Case {
        int refused;
        std::vector<int> sent;
    };
    // The refused command is itself the last one sent. With 13 refused, the chain stops after 0,
    // 12 and 13, while the progress is still announced with all ten steps.
    const Case cases[] = {
        {172, {0, 12, 13, 14, 15, 16, 162, 172}},
        {13, {0, 12, 13}},
        {144, {0, 12, 13, 14, 15, 16, 162, 172, 202, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
        LoadAndStart();
        // Loading sends commands of its own; clearing the records here leaves only those of page
        // 1.4 to compare.
        host.ClearRecords();
        boxes.clear();
        // Must precede setBtnDown, because the failure box comes up while the page is opening.
        AnswerBox();
        library->setBtnDown(1, 4);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
        EXPECT_EQ(host.Commands(), c.sent);
        ASSERT_EQ(boxes.size(), 1u);
        // Only the start of the text is compared, so the box may add details after the failure
        // message.
        EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
        EXPECT_EQ(boxes[0].buttons, 1);
        EXPECT_EQ(Column(0).size(), 30u) << "the rows from the record all the same";
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 2.1 ----

TEST_F(ElvaroPluginTest, TheRangePageOffersThreeLengthsAndTheSpecialUnit) {
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // The four listed codes map to their place in the list, for example 49 to index 2, "mm". A
    // code outside them selects nothing, which GetCurSel reports as -1.
    const Case cases[] = {{45, 0}, {48, 1}, {49, 2}, {253, 3}, {91, -1}, {92, -1}, {57, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kRangePage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
        EXPECT_EQ(Items(kUnitList), (std::vector<std::string>{"m", "cm", "mm", "Specl"}));
        EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kUnitList)).GetCurSel(), c.selection);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroPluginTest, ChoosingAUnitSendsItsCodeThenReadsBack) {
    struct Case {
        int index;
        std::uint8_t code;
    };
    for (const Case& c : {Case{1, 48}, Case{3, 253}, Case{0, 45}}) {
        SCOPED_TRACE(c.index);
        // Starts at "mm", index 2, which no case chooses, so every selection is a real change.
        host.State().rangeUnit = 49;
        ASSERT_TRUE(Show(2, 1, kRangePage));
        ASSERT_TRUE(ui::test::Select(Page(kRangePage).Child(kUnitList), c.index));
        // Command 44 writes the code, then 15 and 14 read the instrument again. The list must
        // still show the chosen entry after that.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {c.code}}, {15, {}}, {14, {}}}));
        EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kUnitList)).GetCurSel(), c.index);
        ASSERT_TRUE(EndAndUnload());
    }
}

// A unit outside the table goes back with the range as read, never as 255.
TEST_F(ElvaroPluginTest, ARangeWrittenUnderAnotherUnitKeepsThatUnit) {
    host.State().rangeUnit = 91;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // With code 91 nothing is selected in the unit list, so the unit sent cannot come from the
    // selection.
    Page(kRangePage).Child(19009).SetText("90");
    ASSERT_TRUE(Press(kRangePage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 35);
    // The size is asserted before indexing. The unit is the first of the nine bytes, ahead of the
    // range values.
    ASSERT_EQ(sent[0].second.size(), 9u);
    EXPECT_EQ(sent[0].second[0], 91);
}

}  // namespace
}  // namespace elvaro_plugin_test
}  // namespace level::testing
