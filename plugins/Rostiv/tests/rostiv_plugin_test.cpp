// Rostiv.so loaded with dlopen against the simulated "rostiv" instrument:
// the eight exports, the smaller menu and its keys, and page 1.1 with the
// tag edited and the write controls following the write protection.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/testing/program_folder.h"

namespace level::testing {
namespace {

namespace fs = std::filesystem;

// The page id and the id of its write button are the same number. They do not clash, because the
// first is looked up among the pages and the second among the children of that page.
constexpr int kRostivInfoPage = 19001;
constexpr int kRostivTag = 19050, kRostivAssembly = 19051, kRostivDate = 19218, kRostivWrite = 19001;

class RostivPluginTest : public LevelFixture<> {
protected:
    RostivPluginTest() : LevelFixture<>(LevelPlugin{"Rostiv", "rostiv"}) {}
};

TEST_F(RostivPluginTest, EightExportsAndOnlyTheChineseLanguageFile) {
    // Load without the start is enough here: the checks read a resolved export pointer and the
    // files beside the library, and no page is needed.
    Load();
    EXPECT_EQ(library->getLanguage, nullptr);
    const fs::path folder = fs::path(libraryPath).parent_path();
    EXPECT_TRUE(fs::exists(folder / "Language/CHINESE/Rostiv_CH.INI"));
    EXPECT_FALSE(fs::exists(folder / "Language/ENGLISH/Rostiv_EN.INI"));
}

// The smaller menu, its entry counts and captions are the row
// Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Rostiv.
TEST_F(RostivPluginTest, AnEntryPastTheMenuHasNoCaptionAndEntriesOutsideItChangeNothing) {
    LoadAndStart();
    EXPECT_EQ(library.SubButtonText(9, 2, kSubButtonTextSize), "Not found");
    // Drops what the start itself sent, so that the empty command list below speaks for the three
    // presses alone.
    host.ClearRecords();
    // Each pair is one past the last entry of its button: button 4 has three entries, 7 has two
    // and 9 has one. Page 1.1 must stay in front after them.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 4}, {7, 3}, {9, 2}}) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(kRostivInfoPage).IsVisible());
}

TEST_F(RostivPluginTest, FourTwoShowsTheFixedPointTrimAndFourThreeTheCancelPage) {
    LoadAndStart();
    library->setBtnDown(4, 2);
    // The page must exist before its visibility is asked for, so a missing one ends the test here.
    ASSERT_TRUE(Page(19018));
    EXPECT_TRUE(Page(19018).IsVisible());
    library->setBtnDown(4, 3);
    ASSERT_TRUE(Page(19019));
    EXPECT_TRUE(Page(19019).IsVisible());
    EXPECT_FALSE(Page(19018).IsVisible());
    EXPECT_FALSE(Page(19017)) << "no limit calibration page";
}

class RostivCaptionTest : public RostivPluginTest {
protected:
    // The private folder starts with Language as a link into the build. The link has to go before
    // a real directory takes its place, otherwise the test's caption file would be written through
    // it into the build's own folder. This must happen before the plug-in is loaded.
    void SetUp() override {
        RostivPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    // Constructed before SetUp runs and destroyed after TearDown, so the caption file outlasts the
    // test body.
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(RostivCaptionTest, TheEntryKeysOfTheMovedPages) {
    // In these three frames sub-button s takes its caption from IDC_BUTTON(s+1): 4.2 reads
    // IDC_BUTTON3, "Fixed". The entries "Limits", "Comp" and "Sensor" are there to show up as
    // wrong captions if the shift were lost.
    folder_.Write(LanguageFile(0), "[FRAME4]\nIDC_BUTTON2=Limits\nIDC_BUTTON3=Fixed\nIDC_BUTTON4=Cancel\n"
                                   "[FRAME7]\nIDC_BUTTON2=Comp\nIDC_BUTTON3=Help\n"
                                   "[FRAME9]\nIDC_BUTTON1=Sensor\nIDC_BUTTON2=Settings\n");
    LoadAndStart();
    struct Sub {
        int button, sub;
        const char* expected;
    };
    // Captions come back blank-padded to ten characters, hence the trailing blanks in the expected
    // texts.
    const Sub subs[] = {{4, 2, "Fixed     "}, {4, 3, "Cancel    "}, {7, 2, "Help      "}, {9, 1, "Settings  "}};
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
}

// ---- 1.1 ----

class RostivInfoTest : public RostivPluginTest {
protected:
    // Sets the instrument's values before the tests load the plug-in, since the page shows what
    // was read at the start. The year is an offset from 1900, so 124 is 2024.
    void SetUp() override {
        RostivPluginTest::SetUp();
        host.State().tag = "FT200";
        host.State().descriptor = "FLOAT";
        host.State().finalAssembly = 99;
        host.State().date = {17, 5, 124};
    }
    ui::DatePicker Picker() const { return ui::DatePicker(Page(kRostivInfoPage).Child(kRostivDate)); }
    // Empties the field and then types the text as a user would, so that upper-casing and the
    // length limit of the field take part in the result.
    void Retype(int control, const std::string& text) {
        ui::Edit edit(Page(kRostivInfoPage).Child(control));
        edit.SetText("");
        ui::test::Type(edit, text);
    }
    // Clears the records first, so a test sees just what this press sent. A failed ASSERT leaves
    // this helper but not the calling test, which goes on to its own checks.
    void Write() {
        host.ClearRecords();
        ASSERT_TRUE(Press(kRostivInfoPage, kRostivWrite));
    }
    // Builds the expected data of command 18: eight tag characters, the sixteen-character
    // descriptor that SetUp gave the instrument, then day, month and year minus 1900. 17 May 2024
    // ends in the bytes 17, 5, 124.
    static Bytes TagDateRequest(const std::string& tag, ui::Date d) {
        tvx::hart::RequestWriter w;
        w.Packed(tag, 8).Packed("FLOAT", 16).Byte(static_cast<std::uint8_t>(d.day))
            .Byte(static_cast<std::uint8_t>(d.month)).Byte(static_cast<std::uint8_t>(d.year - 1900));
        const auto bytes = w.Data();
        return Bytes(bytes.begin(), bytes.end());
    }
};

TEST_F(RostivInfoTest, TheWriteControlsFollowTheWriteProtection) {
    struct Case {
        std::uint8_t code;
        bool enabled;
    };
    // Code 0 alone enables the controls; 5 stands for a nonzero code other than 1. The tag must
    // still be shown when writing is locked.
    const Case cases[] = {{0, true}, {1, false}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.code});
        host.State().writeProtect = c.code;
        LoadAndStart();
        for (int id : {kRostivTag, kRostivAssembly, kRostivDate, kRostivWrite})
            EXPECT_EQ(Enabled(kRostivInfoPage, id), c.enabled) << id;
        EXPECT_EQ(Shown(kRostivInfoPage, kRostivTag), "FT200");
        // Each case needs a fresh load to read its own protection code, so a failed unload ends
        // the test instead of loading over the previous case.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivInfoTest, OnlyTheTagChangedSendsEighteenAloneWithTheNewTag) {
    LoadAndStart();
    Retype(kRostivTag, "ft201");
    EXPECT_EQ(Shown(kRostivInfoPage, kRostivTag), "FT201");
    Write();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // Command 18 carries tag, descriptor and date together, so the two unchanged values travel
    // with the new tag.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{18, TagDateRequest("FT201", {2024, 5, 17})}}));
    EXPECT_EQ(host.State().tag, "FT201   ") << "eight characters, blank-padded";
}

TEST_F(RostivInfoTest, ANewNumberAloneAnnouncesOneStepAndSendsNineteenThenEighteen) {
    LoadAndStart();
    Retype(kRostivAssembly, "4096");
    Write();
    // The announced steps count the edited values, not the commands. The first write changes one
    // value, announces 1 and sends two commands; the second changes number and date, announces 2
    // and sends the same two. 4096 is 0x001000, hence the bytes 00 10 00.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{19, {0x00, 0x10, 0x00}}, {18, TagDateRequest("FT200", {2024, 5, 17})}}));
    // The number and the date: two steps.
    ASSERT_TRUE(Picker().Pick({2026, 1, 2}));
    Retype(kRostivAssembly, "7");
    Write();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{19, 18}));
}

TEST_F(RostivInfoTest, YearsOutsideThePickersRangeShowAsNineteenEighty) {
    struct Case {
        std::uint8_t year;
        int shown;
    };
    // The bytes mean 1900, 2024, 2151 and 1980. The first and third are replaced by 1980 on the
    // page, while day and month are kept.
    const Case cases[] = {{0, 1980}, {124, 2024}, {251, 1980}, {80, 1980}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.year});
        host.State().date = {3, 4, c.year};
        LoadAndStart();
        EXPECT_EQ(Picker().GetDate(), (ui::Date{c.shown, 4, 3}));
        // Nothing may be sent: a year replaced for display does not count as an edit, so the
        // instrument keeps its own date.
        Write();
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivInfoTest, ANinthCharacterCannotBeTypedIntoTheTag) {
    LoadAndStart();
    // Nine characters are typed and the last one is dropped by the field, so the request holds
    // exactly the eight that fit.
    Retype(kRostivTag, "ABCDEFGHI");
    EXPECT_EQ(Shown(kRostivInfoPage, kRostivTag), "ABCDEFGH");
    Write();
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{18, TagDateRequest("ABCDEFGH", {2024, 5, 17})}}));
}

}  // namespace
}  // namespace level::testing
