// Lumvar.so as the main program sees it, against the simulated Lumvar
// instrument: the menu, page 1.1's revision rules, the damping and display
// page 2.3, the write-protect page 2.4 and the choice of page 9.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lumvar_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"

namespace lumvar::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// In English: the configuration software is too old and may not support some instrument functions;
// please upgrade it.
constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
constexpr int kDampingPage = 19008;
constexpr int kProtectPage = 19009;
constexpr int kDamping = 19007;
// Control ids are unique only within a page. 19018 and 19019 are these two lists on page 2.3 but
// the protect and alarm lists on page 2.4, so an id must always be looked up through its own page.
constexpr int kCharacteristic = 19018;
constexpr int kFirstVariable = 19019;
constexpr int kFirstDecimals = 19032;
constexpr int kSecondVariable = 19042;
constexpr int kSecondDecimals = 19043;
constexpr int kUpdate = 19001;
constexpr int kProtectList = 19018;
constexpr int kAlarmList = 19019;

using LumvarTest = LumvarFixture<>;

// The buttons, their entry counts and captions in both languages are the
// row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Lumvar.
TEST_F(LumvarTest, PageTwoThreeHasItsTextsInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(2, 3);
        const ui::Window page = Page(kDampingPage);
        ASSERT_TRUE(page);
        // A text missing from the language file does not stay blank but comes out as "Not found",
        // so a non-empty text alone would not prove that the key exists.
        for (int id = 19020; id <= 19029; ++id) {
            EXPECT_FALSE(page.Child(id).GetText().empty()) << id;
            EXPECT_EQ(page.Child(id).GetText().find("Not found"), std::string::npos) << id;
        }
        for (int list : {kCharacteristic, kFirstVariable, kSecondVariable}) {
            const ui::ComboBox combo(page.Child(list));
            // The characteristic has two choices and each variable list three; a code beyond those
            // indexes leaves its list without a choice.
            EXPECT_EQ(combo.GetCount(), list == kCharacteristic ? 2 : 3) << list;
            for (int i = 0; i < combo.GetCount(); ++i)
                EXPECT_EQ(combo.GetItemText(i).find("Not found"), std::string::npos) << list << " item " << i;
        }
        EXPECT_EQ(ui::ComboBox(page.Child(kFirstDecimals)).GetCount(), 5);
        ASSERT_TRUE(EndAndUnload());
    }
}

// A program folder of its own whose Chinese language file the test writes.
class LumvarCaptionTest : public LumvarTest {
protected:
    void SetUp() override {
        LumvarTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // fs::remove deletes the link itself and not the folder it points at. Without this step
        // the write below would go through the link and land in the build's own language folder.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        // Section FRAME1 holds the captions of button 1. It has no IDC_BUTTON4, which gives the
        // test its missing key.
        folder_.Write("Language/CHINESE/Lumvar_CH.INI",
                      "[FRAME1]\nIDC_BUTTON1=Poll\nIDC_BUTTON2=轮询地址\nIDC_BUTTON3=Twelve chars\n");
    }
    // GoogleTest calls SetUp after the test object is constructed and TearDown before it is
    // destroyed, so the private folder exists for the whole run of both.
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

// The width is counted in screen columns, not bytes or characters. The four Chinese characters
// take eight columns and so get two blanks, while in UTF-8 they are twelve bytes and a count by
// bytes would add none.
TEST_F(LumvarCaptionTest, SubButtonCaptionsArePaddedToTenColumns) {
    LoadAndStart(0);
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Poll      "},          // four columns, six blanks
        {2, "轮询地址  "},           // four wide characters, eight columns, two blanks
        {3, "Twelve chars"},        // longer: kept whole
        {4, "Not found "},          // missing key
    };
    for (const auto& [sub, expected] : cases) {
        // Starts as true, so the check below passes only if SubButtonText itself reports that the
        // text fitted its buffer.
        bool overrun = true;
        EXPECT_EQ(library.SubButtonText(1, sub, kSubButtonTextSize, &overrun), expected) << sub;
        EXPECT_FALSE(overrun) << sub;
    }
}

TEST_F(LumvarTest, EntriesOutsideTheMenuChangeNothing) {
    LoadAndStart();
    host.ClearRecords();
    // Button 3 has one entry and button 5 has two, so 3.2 and 5.3 are each the first number past
    // the end of their menu.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{3, 2}, {5, 3}}) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

TEST_F(LumvarTest, RevisionAboveTwentyHexWarnsOncePerLoad) {
    host.State().identity.softwareRevision = 0x20;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 0x21;
    // Announced before the start because the warning comes up during LoadAndStart, when page 1.1
    // is first filled, and not at a later click. 0x20 is the last revision without a warning and
    // 0x21 the first with one.
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    EXPECT_EQ(ui::test::MessageBoxes().back().flags, unsigned(ui::kMbOk | ui::kMbIconWarning));
    // Leaving page 1.1 and coming back must not warn again; the count stays at one until the
    // library is loaded anew.
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
}

// With an even revision entry 9.1 is the sensor configuration page; with an
// odd one the ADC range page.
TEST_F(LumvarTest, PageNineOneFollowsTheSoftwareRevision) {
    // 0x1E is even and 0x1F odd, and both lie below 0x21, so the revision warning cannot come up
    // and disturb this test.
    host.State().identity.softwareRevision = 0x1E;
    LoadAndStart();
    library->setBtnDown(9, 1);
    ASSERT_TRUE(Page(19053));
    EXPECT_TRUE(Page(19053).IsVisible());
    ASSERT_TRUE(EndAndUnload());

    // The choice follows the revision that page 1.1 has read, so the new value takes effect
    // through the fresh start below and not by changing the instrument alone.
    host.State().identity.softwareRevision = 0x1F;
    LoadAndStart();
    library->setBtnDown(9, 1);
    EXPECT_FALSE(Page(19053));
    ASSERT_TRUE(Page(19079));
    EXPECT_TRUE(Page(19079).IsVisible());
    EXPECT_FALSE(PageWindow().IsVisible());
}

// ---- Page 2.3 ----

class LumvarDampingTest : public LumvarTest {
public:
    // Loaded and started, then page 2.3 shown and the records cleared.
    void ShowDampingPage() {
        LoadAndStart();
        library->setBtnDown(2, 3);
        ASSERT_TRUE(Page(kDampingPage));
        // Drops the commands of the start and of the page's own reads, so that what a test finds
        // afterwards was caused by its own edits and presses.
        host.ClearRecords();
    }
    void Choose(int list, int index) { ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(list), index)); }
    void Type(const std::string& text) { Page(kDampingPage).Child(kDamping).SetText(text); }
    void PressUpdate() { ASSERT_TRUE(ui::test::Click(Page(kDampingPage).Child(kUpdate))); }
    std::vector<std::pair<int, Bytes>> Sent() const {
        std::vector<std::pair<int, Bytes>> out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        // Pairs the two records by position, which relies on the host keeping exactly one request
        // for each command, in the same order.
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
};

TEST_F(LumvarDampingTest, ReadsDampingAndDisplayAndShowsThem) {
    // The four bytes are the first variable, the second variable, the first decimals and the
    // second decimals. Four different values make a swapped pair show up in the selections below.
    SetDisplayBytes({1, 2, 3, 4});
    host.State().damping = 0.5f;
    host.State().transferFunction = 1;
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(2, 3);
    // Command 15 brings the damping and the transfer function, 164 the four display bytes. Both
    // reads run under one progress bar of two steps.
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    const ui::Window page = Page(kDampingPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
    EXPECT_EQ(page.Child(kDamping).GetText(), "0.500");
    EXPECT_EQ(Selection(kDampingPage, kCharacteristic), 1);
    EXPECT_EQ(Selection(kDampingPage, kFirstVariable), 1);
    EXPECT_EQ(Selection(kDampingPage, kSecondVariable), 2);
    EXPECT_EQ(Selection(kDampingPage, kFirstDecimals), 3);
    EXPECT_EQ(Selection(kDampingPage, kSecondDecimals), 4);
}

TEST_F(LumvarDampingTest, DisplayCodesOutsideTheListsShowNoChoiceOrNoDecimals) {
    struct Case {
        const char* what;
        Bytes display;
        int transfer;
        int list;
        int selection;
    };
    // The lists treat a code without an item differently. A variable or characteristic code beyond
    // its list selects nothing (-1), while decimals outside 0 to 4 fall back to item 0. So a 7
    // gives -1 as a variable but 0 as decimals.
    const Case cases[] = {
        {"first variable 4: the list has three items", {4, 1, 1, 1}, 0, kFirstVariable, -1},
        {"first variable 7", {7, 1, 1, 1}, 0, kFirstVariable, -1},
        {"second variable 0", {0, 0, 1, 1}, 0, kSecondVariable, 0},
        {"second variable 9", {0, 9, 1, 1}, 0, kSecondVariable, -1},
        {"decimals 7 show 0", {0, 1, 7, 1}, 0, kFirstDecimals, 0},
        {"decimals 0 show 0", {0, 1, 1, 0}, 0, kSecondDecimals, 0},
        {"transfer function 2", {0, 1, 1, 1}, 2, kCharacteristic, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplayBytes(c.display);
        host.State().transferFunction = static_cast<std::uint8_t>(c.transfer);
        ShowDampingPage();
        EXPECT_EQ(Selection(kDampingPage, c.list), c.selection);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarDampingTest, AnUpdateSendsOnlyTheChangedGroups) {
    struct Case {
        const char* what;
        Bytes display;
        // The edits receive the test as a LumvarDampingTest reference but are written inside a
        // class derived from it. C++ does not allow protected members to be reached that way, so
        // the helpers they call have to be public.
        std::function<void(LumvarDampingTest&)> edit;
        std::vector<std::pair<int, Bytes>> sent;
        std::vector<int> progress;
        Bytes displayAfter;   // the instrument's bytes after the update
    };
    // The page sends up to three groups: 47 for the characteristic, 34 for the damping, and 165
    // for all four display bytes even if one changed. With {1, 2, 7, 4} and second decimals 1 it
    // sends {1, 2, 0, 1}, the 7 replaced by the 0 its list shows. A variable without a choice
    // keeps its byte instead: {7, 2, 3, 4} with first decimals 1 becomes {7, 2, 1, 4}.
    const Case cases[] = {
        {"nothing changed", {1, 2, 3, 4}, [](LumvarDampingTest&) {}, {}, {}, {1, 2, 3, 4}},
        {"the damping only, decimals shown as 0 for a 7", {1, 2, 7, 4},
         [](LumvarDampingTest& t) { t.Type("2"); }, {{34, FloatBytes(2.0f)}}, {1}, {1, 2, 7, 4}},
        {"the second decimals only", {1, 2, 3, 4},
         [](LumvarDampingTest& t) { t.Choose(kSecondDecimals, 2); }, {{165, {1, 2, 3, 2}}}, {1}, {1, 2, 3, 2}},
        {"the second decimals with decimals 7: the first goes as its list stands", {1, 2, 7, 4},
         [](LumvarDampingTest& t) { t.Choose(kSecondDecimals, 1); }, {{165, {1, 2, 0, 1}}}, {1}, {1, 2, 0, 1}},
        {"no first variable chosen: its byte as the instrument gave it", {7, 2, 3, 4},
         [](LumvarDampingTest& t) { t.Choose(kFirstDecimals, 1); }, {{165, {7, 2, 1, 4}}}, {1}, {7, 2, 1, 4}},
        {"second variable none", {1, 2, 3, 4},
         [](LumvarDampingTest& t) { t.Choose(kSecondVariable, 0); }, {{165, {1, 0, 3, 4}}}, {1}, {1, 0, 3, 4}},
        {"all three groups", {1, 2, 3, 4},
         [](LumvarDampingTest& t) {
             t.Choose(kCharacteristic, 1);
             t.Type("1.25");
             t.Choose(kFirstVariable, 2);
         },
         {{47, {1}}, {34, FloatBytes(1.25f)}, {165, {2, 2, 3, 4}}}, {3}, {2, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplayBytes(c.display);
        ShowDampingPage();
        c.edit(*this);
        PressUpdate();
        EXPECT_EQ(Sent(), c.sent);
        // The bar has one step for each command sent, and no bar opens when nothing changed.
        EXPECT_EQ(host.ProgressSteps(), c.progress);
        // Looks at the instrument's own bytes as well as the request: a 7 that no 165 was sent for
        // must still be there.
        EXPECT_EQ(DisplayBytes(), c.displayAfter);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarDampingTest, ARefusedCharacteristicStillSendsTheOthersThenOneFailureBox) {
    SetDisplayBytes({1, 2, 3, 4});
    host.State().damping = 0.5f;
    ShowDampingPage();
    host.Model().refusals.refuse(47, tvx::sim::rc::kInvalidSelection);
    Choose(kCharacteristic, 1);
    Type("3");
    Choose(kSecondDecimals, 1);
    // The answer is registered before the press because the box comes up while the press is still
    // being handled.
    AnswerFailureBoxes(1);
    PressUpdate();
    EXPECT_EQ(host.Commands(), (std::vector<int>{47, 34, 165}));
    EXPECT_EQ(failureBoxes, 1);
    // The refill shows what the answers stored: the characteristic as before.
    EXPECT_EQ(Selection(kDampingPage, kCharacteristic), 0);
    // Typed as "3" and now "3.000": the field was filled again from the instrument and not left as
    // typed.
    EXPECT_EQ(Page(kDampingPage).Child(kDamping).GetText(), "3.000");
    EXPECT_EQ(Selection(kDampingPage, kSecondDecimals), 1);
}

TEST_F(LumvarDampingTest, AnEmptyOrNonNumericDampingIsRefusedAndNothingIsSent) {
    for (const char* text : {"", "abc", "  "}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        ShowDampingPage();
        // Leaves a valid display change pending, so the empty command list below proves that the
        // damping is checked before any group is sent, not just before its own.
        Choose(kSecondDecimals, 2);
        Type(text);
        // In English: the data is unreasonable.
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
        PressUpdate();
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(Page(kDampingPage).Child(kDamping).GetText(), text);   // left as typed
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarDampingTest, WriteProtectedDisablesTheInputsButNotTheUpdate) {
    host.State().writeProtect = 1;
    ShowDampingPage();
    for (int id : {kDamping, kCharacteristic, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals})
        EXPECT_FALSE(Enabled(kDampingPage, id)) << id;
    EXPECT_TRUE(Enabled(kDampingPage, kUpdate));
    EXPECT_TRUE(Enabled(kDampingPage, 19000));
    // With the inputs disabled nothing can differ from what was read, so the press finds no
    // changed group and sends nothing.
    PressUpdate();
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(kDampingPage).IsVisible());
}

TEST_F(LumvarDampingTest, AChoiceInAListMovesTheFocusToUpdate) {
    ShowDampingPage();
    for (int list : {kCharacteristic, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals}) {
        // Puts the focus elsewhere in each round; otherwise the Update button would still hold it
        // from the list before and the check would prove nothing.
        Page(kDampingPage).Child(kDamping).SetFocus();
        Choose(list, 1);
        EXPECT_TRUE(Page(kDampingPage).Child(kUpdate).HasFocus()) << list;
    }
}

// ---- Page 2.4 ----

TEST_F(LumvarTest, WriteProtectListsFollowTheRevisionAndTheProtection) {
    struct Case {
        const char* what;
        int revision;
        int protect;
        bool protectList, alarmList;
    };
    // Without protection the revision decides: both lists are usable when it is even and locked
    // when it is odd. With protection the alarm list is locked in either case and the protect list
    // stays usable, even at an odd revision.
    const Case cases[] = {
        {"even revision, unprotected", 0x1E, 0, true, true},
        {"odd revision, unprotected", 0x1F, 0, false, false},
        {"even revision, protected", 0x1E, 1, true, false},
        {"odd revision, protected: the protect list as it was", 0x1F, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().identity.softwareRevision = static_cast<std::uint8_t>(c.revision);
        host.State().writeProtect = static_cast<std::uint8_t>(c.protect);
        LoadAndStart();
        library->setBtnDown(2, 4);
        ASSERT_TRUE(Page(kProtectPage));
        EXPECT_EQ(Enabled(kProtectPage, kProtectList), c.protectList);
        EXPECT_EQ(Enabled(kProtectPage, kAlarmList), c.alarmList);
        EXPECT_EQ(Page(kProtectPage).Child(19000).GetText(), "写入");
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace lumvar::testing
