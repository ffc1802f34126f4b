// Quellan.so loaded with dlopen against the simulated "quellan"
// instrument: the eight exports, the menu and its captions, the Chinese
// language file alone, what a page switch and TerminalDll end, page 1.3.
#include <gtest/gtest.h>

#include <dlfcn.h>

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

constexpr int kQuellanInfoPage = 19001, kQuellanLoopPage = 19016;

// Binds the level fixture to the Quellan library and its simulated instrument. The tests choose
// themselves when to load, so that instrument state, language files and expected boxes can be
// prepared first.
class QuellanPluginTest : public LevelFixture<> {
protected:
    QuellanPluginTest() : LevelFixture<>(LevelPlugin{"Quellan", "quellan"}) {}
};

TEST_F(QuellanPluginTest, EightExportsWithoutGetLanguage) {
    Load();
    // The export set counts as complete although this one pointer is null: getLanguage is
    // optional, and the missing English file below goes with it.
    EXPECT_EQ(library->getLanguage, nullptr);
    EXPECT_TRUE(library.Exports().Complete());
    EXPECT_TRUE(fs::exists(fs::path(libraryPath).parent_path() / "Language/CHINESE/Quellan_CH.INI"));
    EXPECT_FALSE(fs::exists(fs::path(libraryPath).parent_path() / "Language/ENGLISH/Quellan_EN.INI"));
}

// The nine buttons, their entry counts and captions are the row
// Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Quellan.
TEST_F(QuellanPluginTest, TheFirstButtonIsTheDeviceInformation) {
    LoadAndStart();
    // Captions are padded to ten columns. Each Chinese character takes two of them, so four
    // characters are followed by two blanks.
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "设备信息  ");
}

// A program folder of its own whose Chinese language file the test writes.
class QuellanCaptionTest : public QuellanPluginTest {
protected:
    void SetUp() override {
        QuellanPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // remove deletes the link itself and not the folder it points to. Without this step the
        // test would write its captions into the build's folder, which other tests use.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(QuellanCaptionTest, TheSubButtonKeysKeepTheFullMenusNumbers) {
    // The keys follow the full menu's numbering, while the plug-in's buttons are counted without
    // gaps. The entries with "Never" belong to numbers this menu skips and must not appear.
    folder_.Write(LanguageFile(0),
                  "[ListBtn]\nIDC_BUTTON1=Info\nIDC_BUTTON8=Never\nIDC_BUTTON10=Displacer\n"
                  "[FRAME1]\nIDC_BUTTON3=Never\nIDC_BUTTON4=List\n[FRAME2]\nIDC_BUTTON4=Protect\n"
                  "[FRAME6]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Self\nIDC_BUTTON3=Keys\n"
                  "[FRAME9]\nIDC_BUTTON4=Auto\n[FRAME10]\nIDC_BUTTON1=Params\n[FRAME8]\nIDC_BUTTON1=Never\n");
    LoadAndStart();
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Info      ");
    // The main buttons are indexed from 0 here, so index 7 is the eighth button, and its caption
    // comes from IDC_BUTTON10.
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Displacer ");
    // An index past the nine buttons gives "Not Found" with a capital F and no padding; a button
    // of the menu whose key is missing gives "Not found " padded to ten.
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found");
    EXPECT_EQ(library.ButtonText(1, kMainButtonTextSize), "Not found ");
    struct Sub {
        int button, sub;
        const char* expected;
    };
    // Button and sub-button are counted from 1. Entry 1.3 takes its text from IDC_BUTTON4 of
    // FRAME1, since number 3 is skipped, and button 8 reads FRAME10. The last two entries expect
    // the unpadded text for an entry the menu does not have.
    const Sub subs[] = {{1, 3, "List      "}, {2, 3, "Protect   "}, {6, 1, "Self      "}, {6, 2, "Keys      "},
                        {9, 3, "Auto      "}, {8, 1, "Params    "}, {3, 2, "Not found"},  {1, 4, "Not found"}};
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
}

TEST_F(QuellanCaptionTest, WithoutTheLanguageFileEveryCaptionIsNotFoundAndThePluginWorks) {
    // The box appears during the load, so its answer has to be arranged beforehand.
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        // The number of sub-buttons comes from the library itself, and the loop stays within the
        // menu, where a missing caption is the padded text.
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    // Missing captions must not stop the pages: 4.1 still opens.
    library->setBtnDown(4, 1);
    EXPECT_TRUE(Page(kQuellanLoopPage).IsVisible());
}

TEST_F(QuellanPluginTest, EntriesOutsideTheMenuChangeNothingAndTerminalDllDestroysOnlyPageOne) {
    LoadAndStart();
    host.ClearRecords();
    // Covers a sub-button past the end of its button, a button past the ninth and button 0. None
    // may send a command or replace the page on show.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 5}, {10, 1}, {1, 4}, {6, 3}, {0, 1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_TRUE(Page(kQuellanInfoPage));
    EXPECT_TRUE(Page(kQuellanInfoPage).IsVisible());
    // The page is looked up again afterwards, and its handle must then be empty. Ending the
    // library sends nothing, since no loop test is running.
    library->terminalDll();
    EXPECT_FALSE(Page(kQuellanInfoPage));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(QuellanPluginTest, LeavingTheLoopTestByAMenuClickEndsItBeforeTheNextPage) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kQuellanLoopPage));
    ASSERT_TRUE(Press(kQuellanLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kQuellanLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kQuellanLoopPage, kSendTest));
    // Makes sure the output is really fixed before leaving; otherwise the check for its release at
    // the end would prove nothing.
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, kTestLeft);
    library->setBtnDown(1, 3);
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    // Command 40 with 0 mA leaves the fixed-current mode. It has to come before command 0, the
    // first read of page 1.3, so that the loop is released before the new page talks to the
    // instrument.
    EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
    EXPECT_EQ(sent[1].first, 0);
    EXPECT_EQ(BoxesWith(kTestLeft), 1u);
    EXPECT_FALSE(host.State().currentFixed);
}

// ---- 1.1 ----

constexpr int kQuellanTag = 19050, kQuellanAssembly = 19051, kQuellanDate = 19218, kQuellanWrite = 19001;

// Sets known values in the instrument before any load, because page 1.1 reads them as soon as the
// plug-in starts. The write tests then compare what is sent with these values.
class QuellanInfoTest : public QuellanPluginTest {
protected:
    void SetUp() override {
        QuellanPluginTest::SetUp();
        host.State().tag = "LT101";
        host.State().descriptor = "DISPLACER";
        host.State().finalAssembly = 4660;
        // Day, month and year less 1900: 17 May 2024.
        host.State().date = {17, 5, 124};
    }
    // Looked up afresh at each call, so it also fits the page created after a reload.
    ui::DatePicker Picker() const { return ui::DatePicker(Page(kQuellanInfoPage).Child(kQuellanDate)); }
    // Types key by key instead of setting the text, so the field's own filter for digits takes
    // part. An empty text just clears the field.
    void TypeAssembly(const std::string& text) {
        ui::Edit edit(Page(kQuellanInfoPage).Child(kQuellanAssembly));
        edit.SetText("");
        ui::test::Type(edit, text);
    }
    // "写入", with what it sent (and announced) kept alone.
    void Write() {
        // Clearing first leaves the commands and steps of the write alone in the records, without
        // those of the start.
        host.ClearRecords();
        ASSERT_TRUE(Press(kQuellanInfoPage, kQuellanWrite));
    }
    // Command 18's 21 bytes: the tag, the descriptor, the date.
    static Bytes TagDateRequest(const std::string& tag, const std::string& descriptor, ui::Date d) {
        Bytes b;
        tvx::hart::RequestWriter w;
        // Packed text takes six bits a character: 8 characters make 6 bytes and 16 make 12, and
        // with the three date bytes that is 21.
        w.Packed(tag, 8).Packed(descriptor, 16).Byte(static_cast<std::uint8_t>(d.day))
            .Byte(static_cast<std::uint8_t>(d.month)).Byte(static_cast<std::uint8_t>(d.year - 1900));
        const auto bytes = w.Data();
        return Bytes(bytes.begin(), bytes.end());
    }
};

TEST_F(QuellanInfoTest, TheStartReadsSixCommandsOverFiveStepsAndShowsTheInstrumentGroup) {
    LoadAndStart();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16}));
    EXPECT_EQ(Shown(kQuellanInfoPage, kQuellanTag), "LT101");
    EXPECT_EQ(Shown(kQuellanInfoPage, kQuellanAssembly), "4660");
    EXPECT_EQ(Picker().GetDate(), (ui::Date{2024, 5, 17}));
    // Choosing the page again repeats the whole read. The records were not cleared, so the six
    // commands appear twice.
    library->setBtnDown(1, 1);
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 0, 12, 13, 14, 15, 16}));
}

TEST_F(QuellanInfoTest, StoredDatesOutsideThePickersRangeShowAsItsNearestDay) {
    struct Case {
        std::array<std::uint8_t, 3> stored;   // day, month, year - 1900
        ui::Date shown;
    };
    // The years 1980 and 2150 are shown as stored, while 1900 and 2151 both become 2000. Month 0
    // becomes 1 and month 14 becomes 12; a day too large is cut to the month's last, so 31
    // February 2024 shows as the 29th.
    const Case cases[] = {{{0, 0, 0}, {2000, 1, 1}},      {{1, 1, 251}, {2000, 1, 1}},
                          {{31, 14, 251}, {2000, 12, 31}}, {{31, 2, 124}, {2024, 2, 29}},
                          {{1, 1, 80}, {1980, 1, 1}},      {{9, 9, 250}, {2150, 9, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.stored));
        host.State().date = c.stored;
        LoadAndStart();
        EXPECT_EQ(Picker().GetDate(), c.shown);
        // Nothing changed by the user: nothing sent.
        Write();
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        // The date is read when the plug-in starts, so each case needs a load of its own.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(QuellanInfoTest, RevisionSeventeenWarnsOncePerLoadAndSixteenNever) {
    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    // Page 1.1 is read a second time within the same load, and the warning must not come back.
    library->setBtnDown(1, 1);
    ASSERT_EQ(BoxesWith(kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    ASSERT_TRUE(EndAndUnload());
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    // The list of boxes spans both loads, so a count still at one means that revision 16 added
    // none.
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
}

TEST_F(QuellanInfoTest, OnlyTheDateChangedSendsEighteenAloneWithTheShownTagAndTheRecordsDescriptor) {
    LoadAndStart();
    ASSERT_TRUE(Picker().Pick({2025, 3, 9}));
    Write();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // The descriptor is not typed on the page but taken from the record read at the start. Command
    // 18 writes tag, descriptor and date together, so the two unchanged fields have to be sent
    // with their present values.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{18, TagDateRequest("LT101", "DISPLACER", {2025, 3, 9})}}));
    EXPECT_EQ(host.State().date, (std::array<std::uint8_t, 3>{9, 3, 125}));
    EXPECT_EQ(Picker().GetDate(), (ui::Date{2025, 3, 9})) << "filled from the write's answer";
}

TEST_F(QuellanInfoTest, AFailedIdentityReadSendsNoTagDescriptorOrDateItDidNotRead) {
    // Before, a silent 13 left the empty record's tag, descriptor and date,
    // and a new date or number sent 18 with the tag and descriptor blank.
    host.SetSilent({13});
    // The failed read brings up the plug-in's own box during the load; the handler has to be in
    // place to close it, or the load would not return.
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate,
                      [](ui::Dialog& box) { ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton); });
    LoadAndStart();
    // The instrument answers again from here on, so what holds back command 18 is the record that
    // was not read and not a lack of answers.
    host.SetSilent({});
    EXPECT_EQ(Shown(kQuellanInfoPage, kQuellanTag), "");
    EXPECT_EQ(Shown(kQuellanInfoPage, kQuellanAssembly), "") << "16 was never reached";
    TypeAssembly("77");
    ASSERT_TRUE(Picker().Pick({2025, 3, 9}));
    // The box names the tag and the date as not written; the assembly number is missing from it
    // because its command 19 went through.
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: '工位号', '日期'写入失败!");
    Write();
    EXPECT_EQ(host.Commands(), (std::vector<int>{19})) << "the typed number alone";
    EXPECT_EQ(host.State().tag, "LT101");
    EXPECT_EQ(host.State().date, (std::array<std::uint8_t, 3>{17, 5, 124}));
}

TEST_F(QuellanInfoTest, ANewAssemblyNumberSendsNineteenThenEighteen) {
    struct Case {
        const char* typed;
        std::uint32_t number;
    };
    // Covers both ends of the 24-bit range, 0 and 2^24 - 1 = 16777215, and a number whose three
    // bytes all differ.
    const Case cases[] = {{"0", 0}, {"16777215", 16777215}, {"123456", 123456}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LoadAndStart();
        TypeAssembly(c.typed);
        Write();
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        // Three bytes, the highest first: 123456 is 0x01E240 and goes out as 01, E2, 40.
        const Bytes number = {static_cast<std::uint8_t>(c.number >> 16), static_cast<std::uint8_t>(c.number >> 8),
                              static_cast<std::uint8_t>(c.number)};
        // Command 18 follows even though the date was not touched, with the values as read. That
        // makes two commands and two announced steps.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{19, number},
                                                     {18, TagDateRequest("LT101", "DISPLACER", {2024, 5, 17})}}));
        EXPECT_EQ(host.State().finalAssembly, c.number);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(QuellanInfoTest, ANumberPastTwentyFourBitsOrEmptyIsRefusedAndNothingSent) {
    // 16777216 is 2^24, the first number that no longer fits into three bytes. The check comes
    // before any step is announced.
    for (const char* typed : {"16777216", ""}) {
        SCOPED_TRACE(typed);
        LoadAndStart();
        TypeAssembly(typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "错误: 装配代码数据不合理!");
        Write();
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
        EXPECT_EQ(Shown(kQuellanInfoPage, kQuellanAssembly), typed) << "left as typed";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(QuellanInfoTest, ARefusedNineteenEndsTheWriteBeforeEighteen) {
    LoadAndStart();
    TypeAssembly("77");
    // The refusal is set after the load and affects command 19 alone, so a command 18 sent
    // regardless would be answered and would show in the list.
    host.Model().refusals.refuse(19, tvx::sim::rc::kNotImplemented);
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: '装配代码'写入失败!");
    Write();
    EXPECT_EQ(host.Commands(), (std::vector<int>{19}));
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "错误: '装配代码'写入失败!");
    // The instrument keeps the number it had before the refused write.
    EXPECT_EQ(host.State().finalAssembly, 4660u);
}

TEST_F(QuellanInfoTest, LettersCannotBeTypedIntoTheAssemblyNumberAndTheTagIsNotEdited) {
    LoadAndStart();
    TypeAssembly("12ab3");
    // The letters are dropped one by one as they are typed and the digits around them stay, so
    // "12ab3" ends as "123".
    EXPECT_EQ(Shown(kQuellanInfoPage, kQuellanAssembly), "123");
    EXPECT_TRUE(ui::Edit(Page(kQuellanInfoPage).Child(kQuellanTag)).IsReadOnly());
}

}  // namespace
}  // namespace level::testing
