// Jorvale.so and Lorvane.so as the main program sees them, against their
// simulated instruments: the menus and their captions, the language files
// and the box of a missing one, TerminalDll before any page, pages 1.3
// and 1.4 in the family's form, and the setup pages of menus 2 and 9 (8).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "plugin_api.h"
#include "pressure/pressure_commands.h"
#include "temperature/temperature_commands.h"
#include "temperature_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"

namespace jorvale::testing {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;

// Dialog and control ids of page 1.3. The refusal test finds the page by kTagDatePage, types into
// one of the four fields and presses kUpdate.
constexpr int kTagDatePage = 19003, kUpdate = 19001;
constexpr int kYear = 19009, kMonth = 19012, kDay = 19013, kAssembly = 19008;
constexpr int kListPage = 19004, kList = 19107;

// Language 0 selects the Chinese file and any other value the English one, so ("Jorvale", 1) gives
// "Language/ENGLISH/Jorvale_EN.INI". The path is relative; callers put a program folder in front
// of it.
std::string LanguageFile(const std::string& word, int language) {
    return language == 0 ? "Language/CHINESE/" + word + "_CH.INI" : "Language/ENGLISH/" + word + "_EN.INI";
}

// A text of the plug-in's Chinese file in the build's program folder.
std::string ChineseText(const std::string& word, const std::string& section, const std::string& key) {
    return tvx::ini::ReadString(plugin_tests::BuildProgramFolder() + LanguageFile(word, 0), section, key, "<none>", 1024);
}

// Each TEST_P on this fixture runs once per plug-in. Where the two differ, the bodies branch on
// `word`, so a new plug-in would need its own expectations there and not just another value at the
// end of the file.
class ShellTest : public TemperatureFixture<>, public ::testing::WithParamInterface<TemperaturePlugin> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already
    // valid here.
    ShellTest() : TemperatureFixture<>(GetParam()) {}
};

// A program folder of its own whose language files the test writes.
class ShellLanguageTest : public ShellTest {
protected:
    // Replaces the Language entry of the private folder with real, empty CHINESE and ENGLISH
    // folders. No language file exists until a test writes one, and that must happen before the
    // plug-in is started.
    void SetUp() override {
        ShellTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // Removing a symbolic link leaves its target alone. With the link still in place, the
        // folders and files made below would land in the build's own Language folder, which other
        // tests read.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

// Fixed to Jorvale and not parameterised, for what only that plug-in has.
class JorvaleTest : public TemperatureFixture<> {
protected:
    JorvaleTest() : TemperatureFixture<>(kJorvale) {}
};

// ---- Menus ----

TEST_F(JorvaleTest, EntryEightOneIsTheFixedCaptionInBothLanguages) {
    // Each pass loads the library afresh, and the ASSERT on unloading stops the test before a
    // second load could meet a library that is still in place.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        EXPECT_EQ(library.SubButtonText(8, 1, kSubButtonTextSize), "制造商校准");
        // 8.2 is past the end of this menu. "Not found" has nine characters, so padding to ten
        // columns adds one blank.
        EXPECT_EQ(library.SubButtonText(8, 2, kSubButtonTextSize), "Not found ");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(ShellTest, EntriesOutsideTheMenuShowNothing) {
    LoadAndStart();
    // Pairs of button and entry, both counted from 1. They cover an entry just past a menu's end,
    // such as Jorvale's 2.4 after 2.3, a button number past the last one, and zero.
    const std::vector<std::pair<int, int>> outside =
        word == "Jorvale" ? std::vector<std::pair<int, int>>{{8, 2}, {2, 4}, {10, 1}, {0, 0}}
                          : std::vector<std::pair<int, int>>{{6, 2}, {9, 1}, {9, 2}, {8, 3}};
    // Starting the plug-in already sends commands for page 1.1. Dropping them here means that
    // whatever is recorded afterwards came from the clicks below.
    host.ClearRecords();
    for (auto [b, s] : outside) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
    // Lorvane's 8.1 is the sensor configuration page's entry (dialog 19053).
    if (word == "Lorvane") {
        // The counterpart to the clicks above: a real entry does hide the first page and show its
        // own.
        library->setBtnDown(8, 1);
        EXPECT_FALSE(PageWindow().IsVisible());
        EXPECT_TRUE(Page(19053).IsVisible());
    }
}

// ---- The setup pages ----

// Every text of a page's window and its children that the language file
// left unresolved.
std::vector<std::string> NotFoundTexts(ui::Window page) {
    std::vector<std::string> out;
    // Searching for the words inside the text also catches padded captions. The ids are returned
    // as strings so that a failed comparison with the empty list names the controls at fault.
    for (const ui::Window& child : page.Children())
        if (child.GetText().find("Not found") != std::string::npos) out.push_back(std::to_string(child.Id()));
    return out;
}

TEST_P(ShellTest, TheSetupPagesShowWithTheirTextsInBothLanguages) {
    // The same sensor page, dialog 19053, hangs under button 9 in Jorvale and button 8 in Lorvane.
    const int sensorButton = word == "Jorvale" ? 9 : 8;
    struct Entry {
        int button, sub, dialog;
        std::vector<int> commands;
    };
    // What each entry opens and the exact commands, in order, that opening it sends. Only 2.2
    // differs between the plug-ins: Jorvale sends 164 after 15, Lorvane stops at 15.
    const std::vector<Entry> entries = {
        {2, 1, 19006, {14, 15}},
        {2, 2, 19008, word == "Jorvale" ? std::vector<int>{15, 164} : std::vector<int>{15}},
        {2, 3, 19009, {15, 162, 138}},
        {sensorButton, 1, 19053, {15, 14, 144}},
    };
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.dialog);
            // Cleared for every entry, so the comparison below sees the commands of this page
            // alone and not those of the pages opened before it.
            host.ClearRecords();
            library->setBtnDown(e.button, e.sub);
            ASSERT_TRUE(Page(e.dialog));
            EXPECT_TRUE(Page(e.dialog).IsVisible());
            EXPECT_EQ(host.Commands(), e.commands);
            EXPECT_EQ(NotFoundTexts(Page(e.dialog)), std::vector<std::string>{});
        }
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(ShellTest, TheRangeUnitsAndTheSensorListsAreTheFamilysAndThePluginsOwn) {
    LoadAndStart();
    library->setBtnDown(2, 1);
    const ui::ComboBox units(Page(19006).Child(19019));
    ASSERT_EQ(units.GetCount(), 6);
    EXPECT_EQ(units.GetItemText(0), "degC");
    EXPECT_EQ(units.GetItemText(5), "ohm");
    // The simulated instrument is set before the page opens, because the page takes its selections
    // from what it reads then. The "K" and the cold junction text checked below follow from these
    // values.
    tvx::sim::temperature::SetInputConfig(host.State(), {131, 3, 1, 0.0f});
    library->setBtnDown(word == "Jorvale" ? 9 : 8, 1);
    const ui::ComboBox sensors(Page(19053).Child(19019));
    const ui::ComboBox coldJunction(Page(19053).Child(19042));
    EXPECT_EQ(sensors.GetCount(), word == "Jorvale" ? 10 : 11);
    // The selected text is compared, not its index, since the two plug-ins have sensor lists of
    // different lengths.
    EXPECT_EQ(sensors.GetItemText(sensors.GetCurSel()), "K");
    EXPECT_EQ(coldJunction.GetItemText(coldJunction.GetCurSel()), word == "Jorvale" ? "开启外部冷补" : "开启冷端补偿");
    // Lorvane's 2.2 is the plain page on its own template.
    library->setBtnDown(2, 2);
    // A child that does not exist converts to false. Control 19019 is therefore expected on
    // Jorvale's page 2.2 and expected to be absent from Lorvane's.
    EXPECT_EQ(static_cast<bool>(Page(19008).Child(19019)), word == "Jorvale");
}

// Uses Load and not LoadAndStart, so terminalDll runs with no page created. It must neither send a
// command nor raise a box, and the library must still unload.
TEST_P(ShellTest, TerminalDllBeforeAnyPageWasShownIsClean) {
    Load();
    library->terminalDll();
    EXPECT_TRUE(library.Unload());
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- Language files ----

TEST_P(ShellLanguageTest, CaptionsComeFromTheKeysOfTheMenuTable) {
    // Button 2's second entry is key 3 of FRAME2 (key 2 is never read); a
    // caption narrower than ten columns is padded, wider ones stay whole,
    // longer texts are cut inside the host's buffers.
    const std::string longText(300, 'x');
    // IDC_BUTTON2 of FRAME2 is given the text "two" as a decoy: if the menu table used that key,
    // "two" would turn up where "three" is expected for 2.2.
    folder_.Write(LanguageFile(word, 1),
                  "[ListBtn]\nIDC_BUTTON1=abc\nIDC_BUTTON2=五个汉字字\nIDC_BUTTON3=六个汉字字字\n"
                  "IDC_BUTTON8=eight\nIDC_BUTTON9=nine\nIDC_BUTTON4=" + longText +
                  "\n[FRAME2]\nIDC_BUTTON2=two\nIDC_BUTTON3=three\nIDC_BUTTON4=four\n"
                  "[FRAME6]\nIDC_BUTTON1=one\nIDC_BUTTON2=self\n[FRAME9]\nIDC_BUTTON1=sensor\nIDC_BUTTON2=record\n"
                  "[FRAME1]\nIDC_BUTTON1=" + longText + "\n");
    LoadAndStart(1);
    // ButtonText counts buttons from 0, SubButtonText from 1, so index 0 is IDC_BUTTON1. "abc"
    // gets seven blanks; a Chinese character takes two columns, so five of them fill the ten
    // exactly and six make twelve, which stay uncut.
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "abc       ");
    EXPECT_EQ(library.ButtonText(1, kMainButtonTextSize), "五个汉字字");
    EXPECT_EQ(library.ButtonText(2, kMainButtonTextSize), "六个汉字字字");
    bool overrun = false;
    // One byte of the buffer is kept for the terminating null, hence size minus one. The flag
    // reports whether anything was written beyond the buffer.
    EXPECT_EQ(library.ButtonText(3, kMainButtonTextSize, &overrun), longText.substr(0, kMainButtonTextSize - 1));
    EXPECT_FALSE(overrun);
    EXPECT_EQ(library.SubButtonText(1, 1, kSubButtonTextSize, &overrun), longText.substr(0, kSubButtonTextSize - 1));
    EXPECT_FALSE(overrun);
    EXPECT_EQ(library.SubButtonText(2, 2, kSubButtonTextSize), "three     ");
    EXPECT_EQ(library.SubButtonText(2, 3, kSubButtonTextSize), "four      ");
    EXPECT_EQ(library.SubButtonText(6, 1, kSubButtonTextSize), "self      ");
    if (word == "Jorvale") {
        EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "eight     ");
        EXPECT_EQ(library.ButtonText(8, kMainButtonTextSize), "nine      ");
        EXPECT_EQ(library.SubButtonText(9, 1, kSubButtonTextSize), "sensor    ");
    } else {
        // The eighth button is button 9's caption, its entries FRAME9's.
        EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "nine      ");
        EXPECT_EQ(library.SubButtonText(8, 1, kSubButtonTextSize), "sensor    ");
        EXPECT_EQ(library.SubButtonText(8, 2, kSubButtonTextSize), "record    ");
    }
}

TEST_P(ShellLanguageTest, WithoutItsLanguageFileTheBoxOfThatLanguageAndNotFoundEverywhere) {
    struct Case {
        int language;
        std::string text, caption;
    };
    // The Chinese text does not name the file, while the English one does. Both are followed by
    // the full path on a second line, which is checked separately below.
    const Case cases[] = {
        {1, "Cannot find \"" + word + "_EN.INI\" file.", "Warning"},
        {0, "没有找到程序文本库文件，程序将无法正常显示!", "警告"},
    };
    // The other language's file is there and does not stand in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        folder_.Write(LanguageFile(word, 1 - c.language), "[ListBtn]\nIDC_BUTTON1=Info\n");
        // Needed in the second pass: the first one wrote the Chinese file as its "other" language,
        // and it has to be gone before Chinese is tested. In the first pass there is nothing to
        // delete, which is not an error for fs::remove.
        fs::remove(fs::path(folder_.Path()) / LanguageFile(word, c.language));
        // Recorded boxes add up over both passes, so the count is compared with the one taken
        // before this load.
        const std::size_t before = ui::test::MessageBoxes().size();
        // Announced before the load, because the box comes up while LoadAndStart is running.
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        // The read failure of page 1.1 finds its texts missing too.
        LoadAndStart(c.language);
        const auto shown = ui::test::MessageBoxes();
        // Exactly one box per start, however many texts are then looked up in vain.
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().text, c.text + "\n" + (fs::path(folder_.Path()) / LanguageFile(word, c.language)).string());
        EXPECT_EQ(shown.back().caption, c.caption);
        for (int b = 1; b <= library->getListButtonNumber(); ++b) {
            EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
            for (int s = 1; s <= library->getSubBtnState(b); ++s) {
                const std::string caption = library.SubButtonText(b, s, kSubButtonTextSize);
                // Entry 8.1 of Jorvale has a fixed caption that does not come from the language
                // file, so it survives the file's absence.
                if (word == "Jorvale" && b == 8) {
                    EXPECT_EQ(caption, "制造商校准");
                } else {
                    EXPECT_EQ(caption, "Not found ") << b << "." << s;
                }
            }
        }
        // It goes on working: page 1.1 read and shown.
        EXPECT_TRUE(PageWindow().IsVisible());
        EXPECT_EQ(host.Commands().front(), 0);
        EXPECT_EQ(Field(19020), "Not found");
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 1.3 ----

TEST_P(ShellTest, TagDateRefusalsAreThePluginsTextsAndNothingIsSent) {
    struct Case {
        const char* what;
        int control;
        const char* typed;
        int key;
    };
    // One bad field per case, the others staying as the page filled them. The date cases share
    // warning key 14, the assembly number has 15; 16777216 is 2 to the 24th, one more than three
    // bytes can hold.
    const Case cases[] = {
        {"month 13", kMonth, "13", 14}, {"day 0", kDay, "0", 14},    {"year 1899", kYear, "1899", 14},
        {"year empty", kYear, "", 14},  {"year 0", kYear, "0", 14},  {"assembly 16777216", kAssembly, "16777216", 15},
    };
    const std::string section = word + "WARNSTRING";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh start for every case, so a refused entry left in a field cannot influence the
        // next one.
        LoadAndStart();
        library->setBtnDown(1, 3);
        ASSERT_TRUE(Page(kTagDatePage));
        host.ClearRecords();
        boxes.clear();
        Page(kTagDatePage).Child(c.control).SetText(c.typed);
        // The answer is prepared first, since the box opens and waits for it while the button
        // press is still being handled.
        AnswerBox();
        ASSERT_TRUE(Press(kTagDatePage, kUpdate));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, ChineseText(word, section, WarnKey(word, c.key)));
        // Key 1 of the same section is the caption shared by all these boxes.
        EXPECT_EQ(boxes[0].caption, ChineseText(word, section, WarnKey(word, 1)));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 1.4 ----

// The list's row `row` (from 0): its value column.
std::string RowValue(int row) {
    // Looks the dialog up by id, so it works outside the fixture but needs page 1.4 to have been
    // opened. Column 1 is the second column.
    return ui::ListView(ui::test::FindDialog(kListPage).Child(kList)).GetCellText(row, 1);
}

TEST_P(ShellTest, DeviceListReadsItsChainThenTheVersionBlock) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(1, 4);
    // One progress run of eight steps, matching the eight commands listed next: seven of the chain
    // and 202 for the version block.
    EXPECT_EQ(host.ProgressSteps(), std::vector<int>{8});
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 202}));
    EXPECT_EQ(host.Requests().back(), Block202(255));
}

TEST_P(ShellTest, ARefusedCommandOfTheChainEndsItWithOneBoxAndNoVersionRead) {
    LoadAndStart();
    host.ClearRecords();
    // The instrument leaves 162, the last command of the chain, unanswered. It still counts as
    // sent, but 202 must not follow it.
    host.SetSilent({162});
    AnswerBox();
    library->setBtnDown(1, 4);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162}));
}

TEST_P(ShellTest, DeviceListShowsTheModelNameAndTheRevisionsByNibbles) {
    // The row names count from 1 while RowValue counts from 0, so row1, row5 and row6 are read as
    // rows 0, 4 and 5.
    struct Case {
        std::uint8_t software, hardware, version;
        const char* model;
        const char* row5;
        const char* row6;
        const char* row1;
    };
    // The high nibble goes before the point and the low one after it: 0x21 reads "2.1", and 0x05
    // reads "0.5" with its leading zero kept.
    const std::vector<Case> cases =
        word == "Jorvale"
            ? std::vector<Case>{{0x21, 0x10, 0x23, "Jorvale", "2.1", "1.0", "2.3"},
                                {0x30, 0x20, 0x10, "Trusket", "3.0", "2.0", "1.0"},
                                {0x12, 0x30, 0x05, "Brannel", "1.2", "3.0", "0.5"}}
            : std::vector<Case>{{0x20, 0x10, 0x22, "Lorvane", "2.0", "1.0", "2.2"},
                                {0x13, 0x20, 0x23, "Lorvane", "1.3", "2.0", "2.3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The revisions are set before the start, so every read the plug-in makes in this pass
        // already sees them.
        host.State().identity.softwareRevision = c.software;
        host.State().identity.hardwareRevision = c.hardware;
        tvx::sim::pressure::SetFirmwareByte(host.State(), c.version);
        LoadAndStart();
        library->setBtnDown(1, 4);
        ASSERT_TRUE(Page(kListPage));
        EXPECT_EQ(RowValue(0), c.row1);
        EXPECT_EQ(RowValue(1), c.model);
        EXPECT_EQ(RowValue(4), c.row5);
        EXPECT_EQ(RowValue(5), c.row6);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The TEST_P bodies run only through these two lines, once for each plug-in listed; PluginName
// supplies the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Plugin, ShellTest, ::testing::Values(kJorvale, kLorvane), PluginName);
INSTANTIATE_TEST_SUITE_P(Plugin, ShellLanguageTest, ::testing::Values(kJorvale, kLorvane), PluginName);

}  // namespace
}  // namespace jorvale::testing
