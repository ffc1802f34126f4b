// The level family's cases on a plug-in of the family loaded with dlopen
// against its simulated instrument: page 1.1 at the start, the caption
// keys of the language file, the page map, pages 1.1, 1.2 and 4.1 and what a page
// switch and TerminalDll end. Every plug-in of the family runs them
// (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"

namespace level::testing {
namespace {

namespace fs = std::filesystem;

// Drives a plug-in through its exported calls and reads back its windows, its message boxes and
// the commands the simulated instrument received. LoadAndStart brings it up on page 1.1,
// setBtnDown switches pages, and EndAndUnload ends a load so that a test can run several in turn.
// A test that needs a special instrument sets the state before loading. ClearRecords separates
// what the start sent from what the step under test sends. The caption tests add a program folder
// whose language file they write themselves.
constexpr int kInfoPage = 19001, kPollPage = 19002, kLoopPage = 19016;

class LevelFamilyTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    // GetParam() may be used this early because GoogleTest sets the parameter before it constructs
    // the fixture.
    LevelFamilyTest() : LevelFixture<>(GetParam()) {}
};

// The nine buttons, their entry counts and captions in both languages are
// the plug-ins' rows of Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages.
TEST_P(LevelFamilyTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// A program folder of its own whose Chinese language file the test writes.
class LevelCaptionTest : public LevelFamilyTest {
protected:
    // Language in the program folder is a link to the build's folder. It has to go before the
    // directories are created, or the test would write its captions into the build's own files.
    // fs::remove takes away the link itself and not what it points to.
    void SetUp() override {
        LevelFamilyTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    // LanguageFile(0) is the Chinese file under the plug-in's own stem, which may differ from its
    // model word, so the path is not spelled out here.
    void WriteChinese(const std::string& text) { folder_.Write(LanguageFile(0), text); }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_P(LevelCaptionTest, CaptionsComeFromTheFamilysKeysAndArePaddedOrCut) {
    // 300 bytes: 100 characters of three bytes each.
    const std::string longText = Repeat("液", 100);
    // The entries named Never stand under keys that match the button's own number but must not be
    // used. Button 8 takes IDC_BUTTON10, entry 9.3 takes IDC_BUTTON4 of FRAME9 and entry 8.1 comes
    // from FRAME10. If a Never appears, the key mapping has been replaced by plain counting.
    WriteChinese("[ListBtn]\nIDC_BUTTON1=Dev\nIDC_BUTTON8=Never\nIDC_BUTTON10=Twelve chars\nIDC_BUTTON9=" + longText +
                 "\n[FRAME9]\nIDC_BUTTON3=Never\nIDC_BUTTON4=Auto\n[FRAME3]\nIDC_BUTTON2=Never\n"
                 "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=" + longText + "\n");
    LoadAndStart(0);
    struct Main {
        int index;
        std::string expected;
    };
    // Captions shorter than ten characters are padded with blanks to ten, longer ones are kept:
    // Dev gets seven blanks, Twelve chars none. A missing key gives the padded "Not found ", an
    // index outside the menu the unpadded "Not Found" with a capital F. 85 characters of three
    // bytes make the 255 bytes of the cut.
    const Main mains[] = {
        {0, "Dev       "},
        {7, "Twelve chars"},                 // key IDC_BUTTON10
        {8, Repeat("液", 85)},               // cut after the last whole character of 255 bytes
        {1, "Not found "},                   // a missing key
        {9, "Not Found"},                    // outside the menu
        {-1, "Not Found"},
    };
    for (const Main& m : mains) {
        // Starts as true so that the check below passes only if the call itself reports that it
        // stayed inside the buffer.
        bool overrun = true;
        EXPECT_EQ(library.ButtonText(m.index, kMainButtonTextSize, &overrun), m.expected) << m.index;
        EXPECT_FALSE(overrun) << m.index;
    }
    struct Sub {
        int button, sub;
        std::string expected;
    };
    // Sub-entries are cut earlier, to 17 characters of three bytes, and outside the menu their
    // text has a small f, unlike the main buttons.
    const Sub subs[] = {
        {9, 3, "Auto      "},                // key IDC_BUTTON4 of FRAME9
        {8, 1, Repeat("液", 17)},            // FRAME10, cut to 51 bytes
        {1, 1, "Not found "},
        {3, 2, "Not found"},                 // button 3 has one entry
        {9, 4, "Not found"},
        {10, 1, "Not found"},
    };
    for (const Sub& s : subs) {
        bool overrun = true;
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize, &overrun), s.expected)
            << s.button << "." << s.sub;
        EXPECT_FALSE(overrun) << s.button << "." << s.sub;
    }
}

TEST_P(LevelCaptionTest, WithoutTheLanguageFileEveryCaptionIsNotFoundAndThePluginWorks) {
    // Announced before the load, because the box comes up while the plug-in starts and needs its
    // answer ready.
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    for (int b = 1; b <= 9; ++b) {
        // ButtonText counts buttons from 0, while getSubBtnState, SubButtonText and setBtnDown
        // count from 1.
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    library->setBtnDown(4, 1);
    EXPECT_TRUE(Page(kLoopPage).IsVisible());
}

TEST_P(LevelFamilyTest, EntriesOutsideTheMenuChangeNothing) {
    LoadAndStart();
    host.ClearRecords();
    // Entries just past the end of buttons 3, 8 and 9, and buttons 10 and 0 on either side of the
    // nine.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{3, 2}, {10, 1}, {0, 1}, {8, 2}, {9, 4}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

TEST_P(LevelFamilyTest, EachPageShowsAtItsPlaceAndHidesTheOthers) {
    struct Case {
        int button, sub, dialog;
    };
    // 4.1 comes twice: the second visit shows a page that already exists, after another page has
    // hidden it.
    const Case cases[] = {{1, 2, kPollPage}, {4, 1, kLoopPage}, {1, 1, kInfoPage}, {4, 1, kLoopPage}};
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        // A page that has not been opened yet has no window and is passed over.
        for (const Case& other : cases)
            if (other.dialog != c.dialog && Page(other.dialog)) { EXPECT_FALSE(Page(other.dialog).IsVisible()); }
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- 1.1 and 1.2 ----

TEST_P(LevelFamilyTest, DeviceInformationShowsTheFamilysUnitNames) {
    host.State().rangeUnit = 48;
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    EXPECT_EQ(Field(19013), "cm");
    EXPECT_FALSE(Field(19007).empty());
    EXPECT_EQ(Field(19007).back() == ' ', false) << "trailing blanks removed";
}

TEST_P(LevelFamilyTest, RevisionsUpToSixteenNeverWarnAndAboveWarnOncePerLoad) {
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    // The raised revision takes effect with the next load, which reads the identity again. 16 is
    // the last revision without a warning and 17 the first with one.
    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    // Leaving 1.1 and coming back within the same load must not bring the warning up a second
    // time.
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    ASSERT_EQ(BoxesWith(kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    ASSERT_TRUE(EndAndUnload());

    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    // The boxes are counted over the whole test, so 2 means one for each of the two loads with
    // revision 17.
    EXPECT_EQ(BoxesWith(kRevisionWarning), 2u);
}

TEST_P(LevelFamilyTest, ThePollAddressPageLeavesTheFocusWhereItIs) {
    constexpr int kLongAddress = 19007, kPollList = 19018, kUpdate = 19001;
    ASSERT_TRUE(Show(1, 2, kPollPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    EXPECT_FALSE(Page(kPollPage).Child(kUpdate).HasFocus());
    // The focus is put on the list before the page is opened again, so a page that moves it to the
    // update button when shown would be caught.
    Page(kPollPage).Child(kPollList).SetFocus();
    library->setBtnDown(1, 2);
    EXPECT_TRUE(Page(kPollPage).Child(kPollList).HasFocus());
    EXPECT_FALSE(Page(kPollPage).Child(kUpdate).HasFocus());
    const auto& id = host.State().identity.deviceId;
    // The long address is the three id bytes as one decimal number, high byte first: 0x30, 0x00,
    // 0x21 would show as 3145761.
    EXPECT_EQ(Shown(kPollPage, kLongAddress), std::to_string((id[0] << 16) | (id[1] << 8) | id[2]));
}

TEST_P(LevelFamilyTest, WriteProtectionDisablesThePollAddressControls) {
    host.State().writeProtect = 1;
    LoadAndStart();
    library->setBtnDown(1, 2);
    for (int id : {19018, 19007, 19001}) EXPECT_FALSE(Enabled(kPollPage, id)) << id;
    EXPECT_TRUE(Enabled(kPollPage, 19000)) << "the read button";
}

// ---- 4.1 ----

constexpr std::array<int, 11> kLoopRadios{19097, 19102, 19103, 19104, 19105, 19106,
                                          19110, 19111, 19112, 19113, 19114};

TEST_P(LevelFamilyTest, TheLoopCurrentPageOpensWithoutATransaction) {
    for (std::uint8_t protect : {0, 1}) {
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        ASSERT_TRUE(Show(4, 1, kLoopPage, true));
        // The page opens without asking the instrument, so the write protection that enables or
        // disables its buttons must already be known from the start.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        for (int id : {19000, 19003}) EXPECT_EQ(Enabled(kLoopPage, id), protect == 0) << id;
        for (int id : kLoopRadios) EXPECT_EQ(Enabled(kLoopPage, id), protect == 0) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelFamilyTest, APageSwitchLeavesAFixedCurrentWithTheFamilysMessage) {
    constexpr int kEnterCal = 19000, kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    struct Case {
        const char* what;
        bool calibration;
        bool byTerminalDll;
    };
    const Case cases[] = {
        {"loop test, another page", false, false},
        {"calibration, another page", true, false},
        {"loop test, TerminalDll", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(4, 1, kLoopPage));
        // Calibration fixes the current with one press. The loop test needs the mode, a chosen
        // current and the send button. Both end with a single command 40, which the checks below
        // rely on.
        if (c.calibration) {
            ASSERT_TRUE(Press(kLoopPage, kEnterCal));
        } else {
            ASSERT_TRUE(Press(kLoopPage, kEnterTest));
            ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
            ASSERT_TRUE(Press(kLoopPage, kSendTest));
        }
        ASSERT_EQ(host.Commands(), (std::vector<int>{40}));
        ASSERT_TRUE(host.State().currentFixed);
        host.ClearRecords();
        // The list of boxes keeps growing over the passes, so the check below compares with the
        // count before this step.
        const std::size_t boxesBefore = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, c.calibration ? kCalibrationLeft : kTestLeft);
        if (c.byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 1);
        }
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_FALSE(sent.empty());
        // Command 40 with 0.0 ends the fixed current mode. It must come before anything the next
        // page sends, so that the new page does not read a loop that is still held.
        EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
        if (!c.byTerminalDll) {
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[1].first, 0) << "the page's first command after the fixed current is left";
        }
        EXPECT_FALSE(host.State().currentFixed);
        ASSERT_EQ(ui::test::MessageBoxes().size(), boxesBefore + 1);
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, c.calibration ? kCalibrationLeft : kTestLeft) << "one \"!\"";
        EXPECT_EQ(box.flags & ui::kMbIconWarning, 0u);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Plug-in and instrument come from macros of the build, so the same source serves each plug-in of
// the family. The model word becomes part of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelFamilyTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// A derived fixture does not inherit the instantiation of its base, so this suite needs its own.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelCaptionTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
