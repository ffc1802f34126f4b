// Mervale.so and Norvel.so loaded with dlopen by a test main program against
// their simulated transmitters: the menu of four buttons and its captions,
// the missing-language-file box, the identity pages (1.1 to 1.4), the range
// page with its 176 units (2.1), the re-ranging popup (2.2) and write
// protection by parameter 153 (2.4) on both; Mervale's damping with the flow
// cut-off (2.3).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "indexed_fixture.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/codecs.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace mervale::testing {
namespace {

using namespace indexed_tests;
using namespace std::chrono_literals;

// Mervale's own form of a page (2.3 with the flow cut-off).
class MervaleTest : public IndexedPluginFixture {
protected:
    // Fixes the plug-in to Mervale, so these tests run once instead of once for each of the two.
    MervaleTest() : IndexedPluginFixture(kMervale) {}
};

// ---- The frame ----

TEST_P(IndexedFolderTest, CaptionsArePaddedToTenColumnsAndLongerOnesComeWhole) {
    // Three cases in one file: "Abc" gets seven blanks to reach ten columns, "Twelve chars" has
    // twelve characters and must not be cut, and the empty text counts as a missing one. The file
    // has to exist before the plug-in is started.
    folder_.Write(OwnFile(0),
                  "[ListBtn]\nIDC_BUTTON1=Abc\nIDC_BUTTON2=Twelve chars\n[FRAME2]\nIDC_BUTTON1=\n");
    LoadAndStart(0);
    // Starts as true, so the expectation below holds only if ButtonText really clears it.
    bool overrun = true;
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize, &overrun), "Abc       ");
    EXPECT_FALSE(overrun);
    EXPECT_EQ(library.ButtonText(1, kMainButtonTextSize), "Twelve chars");
    EXPECT_EQ(library.SubButtonText(2, 1, kSubButtonTextSize), "Not found ");   // an empty text
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// SetUp has written the files of Normal and of the other plug-in, but not this plug-in's own.
// Falling back on one of those would hide the missing file.
TEST_P(IndexedFolderTest, AMissingOwnFileIsReportedByNameThoughTheOtherPluginsFileIsThere) {
    ui::test::ExpectMessageBox(ui::kIdOk, "程序无法正常显示");
    LoadAndStart(1);
    ASSERT_EQ(BoxesWith("程序无法正常显示"), 1u);
    EXPECT_EQ(BoxesWith(Which().name + "_EN.INI"), 1u);
    // A position of 0 means the caption begins with the text, so padding behind it does not
    // matter.
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize).find("Not found"), 0u);
}

TEST_P(IndexedFolderTest, AUnitSectionWithFewerKeysFillsTheRestWithNotFound) {
    // The list has 176 entries, UNIT000 to UNIT175. UNIT176 is one past the end and must not
    // lengthen it, and the gaps between the given keys must not shift the later entries.
    folder_.Write(OwnFile(0), "[ListBtn]\nIDC_BUTTON1=Info\n[UNIT]\nUNIT000=first\nUNIT011=kilo\nUNIT176=past\n");
    LoadAndStart(0);
    library->setBtnDown(2, 1);
    const ui::ComboBox units(Page(19006).Child(19019));
    ASSERT_EQ(units.GetCount(), 176);
    EXPECT_EQ(units.GetItemText(0), "first");
    EXPECT_EQ(units.GetItemText(1), "Not found");
    EXPECT_EQ(units.GetItemText(11), "kilo");
    EXPECT_EQ(units.GetItemText(175), "Not found");
    // The selection follows the unit code the instrument reports, not the caption: entry 11 is
    // chosen although its text is now "kilo".
    EXPECT_EQ(units.GetCurSel(), 11);   // kPa
}

// ---- Menu 1 ----

TEST_P(IndexedPagesTest, PageOneShowsTheRangeUnitApartFromThePvUnit) {
    // Two different units, 7 (bar) and 12 (KPa), so that a field showing the wrong one of them is
    // noticed.
    host.State().rangeUnit = 7;
    host.State().pvUnit = 12;
    host.State().identity.softwareRevision = 250;
    host.State().upperRange = 250.0f;
    LoadAndStart();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 1, 12, 14, 15}));
    EXPECT_EQ(Field(19050), "bar");
    EXPECT_EQ(Field(19013), "KPa");
    EXPECT_EQ(Field(19014), "250.000");
    EXPECT_EQ(Field(19017), "线形");
    // No revision of the other maker is too new.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(IndexedPagesTest, PageOneStopsAtTheFirstFailureWithOneBoxAndFillsWhatItHas) {
    // No answer at all to 12, as opposed to a refusal. It is the third of the page's five
    // commands, so 14 and 15 are not sent any more.
    host.SetSilent({12});
    // Registered before the start, because the box is modal: LoadAndStart does not return until
    // the button in it has been clicked.
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [](ui::Dialog& box) {
        EXPECT_EQ(box.GetItemText(plugin_tests::kPluginBoxText), kReadFailureText);
        ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
    });
    LoadAndStart();
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 1, 12}));
    EXPECT_EQ(Field(19013), "KPa");
    // The upper range comes with command 15, which was not reached, so the field stays empty
    // instead of showing a zero.
    EXPECT_EQ(Field(19014), "");
}

TEST_P(IndexedPagesTest, PollAddressWritesOnlyAChangedAddressAndNeverTheLongAddress) {
    // The three bytes are shown as one decimal number, high byte first: 33 * 65536 + 16 * 256 + 7
    // = 2166791.
    host.State().identity.deviceId = {0x21, 0x10, 0x07};
    ui::Window page = ShowPage(1, 2, 19002);
    ASSERT_TRUE(page);
    const std::string id = page.Child(19007).GetText();
    EXPECT_EQ(id, "2166791");   // 21 10 07
    page.Child(19007).SetText("123");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    // The address is unchanged, so nothing is sent, and the page puts back the real id over the
    // typed 123.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(page.Child(19007).GetText(), id);

    // The list position is the address itself: entry 3 goes out as command 6 with the byte 3.
    ASSERT_TRUE(ui::test::Select(page.Child(19018), 3));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(SentSince(), (Sent{{6, {3}}}));
}

TEST_P(IndexedPagesTest, TheIdentityListHasTwentyFourRows) {
    struct Case {
        std::string what;
        std::uint8_t deviceType;
        int row;   // from 1
        std::string title, value;
    };
    // Each case checks one row against the state set in the loop. A device type outside the table
    // gives "0.000" as its name, not an empty cell. The id 12 34 56 reads as 18 * 65536 + 52 * 256
    // + 86 = 1193046.
    const Case cases[] = {
        {"maker", 0x21, 1, "制造商", "ASTERBY+HOLM"},
        {"device name of the table", 0x21, 2, "设备名称", "Mervale"},
        {"device name not in the table", 0x7E, 2, "设备名称", "0.000"},
        {"id as one number", 0x21, 7, "设备ID", "1193046"},
        {"date", 0x21, 12, "日期", "2010-03-05"},
        {"transfer function", 0x21, 18, "转换函数", "开方"},
        {"PV unit", 0x21, 19, "主变量单位", "KPa"},
        {"range unit", 0x21, 20, "量程单位", "bar"},
        {"write protection", 0x21, 24, "写保护", "写保护"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().identity.deviceType = c.deviceType;
        host.State().identity.deviceId = {0x12, 0x34, 0x56};
        // Day, month and years since 1900, so this is 5 March 2010, shown with the year first.
        host.State().date = {5, 3, 110};
        host.State().transferFunction = 1;
        host.State().pvUnit = 12;
        host.State().rangeUnit = 7;
        host.State().writeProtect = 1;
        ShowPage(1, 4, 19004);
        const ui::ListView list(Page(19004).Child(19107));
        ASSERT_EQ(list.GetRowCount(), 24);
        // The table counts rows from 1 and the list view from 0.
        EXPECT_EQ(list.GetCellText(c.row - 1, 0), c.title);
        EXPECT_EQ(list.GetCellText(c.row - 1, 1), c.value);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(IndexedPagesTest, TheIdentityListReadsSixCommandsAndNoBlock) {
    // Opens another page first, so the records hold the commands of 1.4 alone when its button is
    // pressed.
    ShowPage(1, 1, 19001);
    library->setBtnDown(1, 4);
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
}

// ---- Menu 2 ----

TEST_P(IndexedPagesTest, TheRangeUnitListSelectsByTheTableOfTheMaker) {
    struct Case {
        std::uint8_t unit;
        int selection;
        std::string item;
    };
    // The position comes from a table and not from arithmetic: 12 gives 11, but 237 gives 15 and
    // 145 gives 14. Code 253 takes the last entry, 175, and 200 is not in the table and selects
    // nothing. An empty item text means the caption is not checked.
    for (const Case& c : {Case{12, 11, "KPa"}, Case{237, 15, "MPA"}, Case{145, 14, ""}, Case{253, 175, ""},
                          Case{200, -1, ""}}) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        // A different unit from those tested. A page that went by the PV unit would select entry 6
        // in each round and fail.
        host.State().pvUnit = 7;
        ShowPage(2, 1, 19006);
        const ui::ComboBox units(Page(19006).Child(19019));
        ASSERT_EQ(units.GetCount(), 176);
        EXPECT_EQ(units.GetCurSel(), c.selection);
        if (!c.item.empty()) {
            EXPECT_EQ(units.GetItemText(c.selection), c.item);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(IndexedPagesTest, ARangeWriteSendsThirtyFiveWithTheUnitAsReadWhenNoneIsSelected) {
    struct Case {
        std::string what;
        std::uint8_t unit;
        std::uint8_t sent;
    };
    // With unit 200 no entry is selected, so there is no list position to turn into a code. The
    // code that was read has to be kept and sent back unchanged.
    for (const Case& c : {Case{"unit of the list", 12, 12}, Case{"unit outside the list", 200, 200}}) {
        SCOPED_TRACE(c.what);
        host.State().rangeUnit = c.unit;
        host.State().pvUnit = 7;
        const ui::Window page = ShowPage(2, 1, 19006);
        page.Child(19009).SetText("300");
        page.Child(19007).SetText("99");   // the serial number is never written
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        // Command 35 carries the unit, then the upper and then the lower limit. The lower one was
        // not edited and goes along as 0.
        EXPECT_EQ(SentSince(), (Sent{
                              {35, Cat(Cat({c.sent}, FloatBytes(300.0f)), FloatBytes(0.0f))}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(IndexedPagesTest, ARangeTextThatIsNoNumberIsRefusedBeforeAnything) {
    const ui::Window page = ShowPage(2, 1, 19006);
    // One empty edit stops the whole write, although the other limit still holds the value that
    // was read.
    page.Child(19010).SetText("");
    ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_P(IndexedPagesTest, AUnitChangeSendsFortyFourThenFifteenAndFourteen) {
    const ui::Window page = ShowPage(2, 1, 19006);
    // Choosing an entry sends the unit at once, without a button. Entry 6 stands for code 7, and
    // 15 and 14 then read back what the new unit has changed.
    ASSERT_TRUE(ui::test::Select(page.Child(19019), 6));   // bar
    EXPECT_EQ(SentSince(), (Sent{{44, {7}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selection(19006, 19019), 6);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(IndexedPagesTest, ARefusedFifteenAfterTheUnitChangeShowsUpdateFailedAndSkipsFourteen) {
    const ui::Window page = ShowPage(2, 1, 19006);
    // The unit change itself is still accepted. It is the first of the two reads after it that
    // fails, so the second is not sent.
    Refuse(15, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "更新失败");
    ASSERT_TRUE(ui::test::Select(page.Child(19019), 6));
    EXPECT_EQ(host.Commands(), (std::vector<int>{44, 15}));
    EXPECT_EQ(BoxesWith("更新失败"), 1u);
}

TEST_P(IndexedPagesTest, WriteProtectionLocksTheWriteControlsOfMenuTwo) {
    struct Case {
        int sub, dialog;
        std::vector<int> locked, usable;
    };
    // For each page, the controls that protection disables and those that must go on working. Page
    // 2.2 has none of the second kind, as both its buttons write.
    const Case cases[] = {
        {1, 19006, {19007, 19009, 19010, 19019, 19001}, {19000}},
        {2, 19007, {19000, 19001}, {}},
        {3, 19008, {19007, 19018}, {19000, 19001}},
    };
    host.State().writeProtect = 1;
    // With the linear function the cut-off would be disabled anyway. The square root makes sure
    // that protection is what disables it at the end of this test.
    host.State().transferFunction = 1;
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        library->setBtnDown(2, c.sub);
        ASSERT_TRUE(Page(c.dialog));
        for (int id : c.locked) EXPECT_FALSE(Enabled(c.dialog, id)) << id;
        for (int id : c.usable) EXPECT_TRUE(Enabled(c.dialog, id)) << id;
    }
    // Mervale's cut-off goes with the damping.
    if (Which().name == kMervale.name) { EXPECT_FALSE(Enabled(19008, 19008)); }
}

TEST_P(IndexedPagesTest, TheTransferPopupPollsBackToBackAndOnlyYesTransfers) {
    struct Case {
        std::string what;
        int button;   // of the page
        int answer;   // in the popup: 0 Escape
        std::vector<int> after;
    };
    // A yes to zero sends 37 and a yes to span 36, each followed by 15 to read the changed range.
    // A no and Escape send nothing after the polls.
    const Case cases[] = {
        {"zero, yes", 19000, 19000, {37, 15}},
        {"span, yes", 19001, 19000, {36, 15}},
        {"zero, no", 19000, 19001, {}},
        {"span, escape", 19001, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().lowerRange = -50.0f;   // room for a span onto the present value
        const ui::Window page = ShowPage(2, 2, 19007);
        ASSERT_TRUE(page);
        // Runs while the popup is open. It has to be registered before the click, which returns
        // only when the popup has closed.
        ui::test::OnModal(19028, [&](ui::Dialog& box) {
            // Three commands before any answer show that the popup keeps polling on its own and
            // does not ask just once.
            ASSERT_TRUE(ui::WaitServing([&] { return host.Commands().size() >= 3; }, 20s));
            if (c.answer == 0) ui::test::PressKey(box, ui::Key::Escape);
            else ui::test::Click(box, c.answer);
        });
        ASSERT_TRUE(ui::test::Click(page.Child(c.button)));
        const std::vector<int> commands = host.Commands();
        // Finds the last 1 from the back, and base() then points just behind it. For 1, 1, 1, 37,
        // 15 it points at 37, so the part before it must be all polls and the part after it is
        // what the answer caused.
        const auto lastPoll = std::find(commands.rbegin(), commands.rend(), 1);
        ASSERT_NE(lastPoll, commands.rend());
        EXPECT_TRUE(std::all_of(commands.begin(), lastPoll.base(), [](int k) { return k == 1; }));
        EXPECT_EQ(std::vector<int>(lastPoll.base(), commands.end()), c.after);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MervaleTest, DampingReadsTheCutoffAndEnablesItOnlyForTheSquareRoot) {
    for (std::uint8_t transfer : {0, 1}) {
        SCOPED_TRACE(int{transfer});
        host.State().transferFunction = transfer;
        host.State().damping = 0.5f;
        LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(2, 3);
        // Command 15 supplies damping and transfer function, and parameter 53 the cut-off.
        EXPECT_EQ(SentSince(), (Sent{{15, {}}, {144, {53}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Text(19008, 19007), "0.500");
        EXPECT_EQ(Text(19008, 19008), "5.000");
        EXPECT_EQ(Selection(19008, 19018), transfer);
        EXPECT_EQ(Enabled(19008, 19008), transfer == 1);
        // A change of the list follows at once.
        ASSERT_TRUE(ui::test::Select(Page(19008).Child(19018), 1 - transfer));
        // No update has been clicked yet, so the edit follows the choice in the list and not the
        // state of the instrument.
        EXPECT_EQ(Enabled(19008, 19008), transfer == 0);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Pages 1.1 and 2.3 name the transfer function alike in either language.
TEST_F(MervaleTest, PageOneNamesTheTransferFunctionAsTheDampingListDoes) {
    for (int language : {0, 1}) {
        for (std::uint8_t transfer : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "language " << language << " transfer " << int{transfer});
            host.State().transferFunction = transfer;
            LoadAndStart(language);
            // Taken while page 1.1 is the one shown, before the button moves on to 2.3.
            const std::string shown = Field(19017);
            library->setBtnDown(2, 3);
            const ui::ComboBox list(Page(19008).Child(19018));
            // Makes sure the entry exists before its text is asked for.
            ASSERT_GT(list.GetCount(), transfer);
            EXPECT_EQ(shown, list.GetItemText(transfer));
            EXPECT_EQ(shown, (language == 0 ? (transfer == 0 ? "线形" : "开方") : (transfer == 0 ? "Linear" : "Square root")));
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

TEST_F(MervaleTest, TheCutoffIsCheckedOnEveryUpdateAlsoWhileDisabled) {
    struct Case {
        std::uint8_t transfer;
        std::string cutoff;
        bool refused;
    };
    // 100 is still accepted and 100.5 is not, so the upper limit belongs to the range. The case
    // with transfer function 0 has the edit disabled, and its value is checked all the same.
    const Case cases[] = {{1, "100", false}, {1, "100.5", true}, {1, "-1", true}, {0, "100.5", true},
                          {1, "", true},     {1, "abc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff + " transfer " + std::to_string(c.transfer));
        host.State().transferFunction = c.transfer;
        const ui::Window page = ShowPage(2, 3, 19008);
        page.Child(19008).SetText(c.cutoff);
        // The damping is changed as well, so the refused cases also prove that a bad cut-off holds
        // back the valid damping.
        page.Child(19007).SetText("2");
        if (c.refused) ui::test::ExpectMessageBox(ui::kIdOk, "流量切除值范围不合理!");
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        if (c.refused) {
            EXPECT_TRUE(host.Commands().empty());
            ASSERT_FALSE(ui::test::MessageBoxes().empty());
            EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
        } else {
            // Damping first, then the cut-off as parameter 53. No 47 appears, because the transfer
            // function was left as it was.
            EXPECT_EQ(SentSince(), (Sent{{34, FloatBytes(2.0f)},
                                                                  {145, Cat({53, 57}, FloatBytes(100.0f))}}));
            EXPECT_EQ(Text(19008, 19008), "100.000");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MervaleTest, ARefusedDampingStillSendsTheCutoffAndOneBoxFollows) {
    // The large damping takes the same path as the ordinary one: it is sent, the instrument
    // refuses it, and the rest follows.
    for (const char* damping : {"2", "8046"}) {
        SCOPED_TRACE(damping);
        host.State().transferFunction = 1;
        const ui::Window page = ShowPage(2, 3, 19008);
        Refuse(34, tvx::sim::rc::kInvalidSelection);
        page.Child(19007).SetText(damping);
        // Changing from square root to linear makes 47 part of the update. It also disables the
        // cut-off, whose 7.5 is expected to go out nevertheless.
        ASSERT_TRUE(ui::test::Select(page.Child(19018), 0));
        page.Child(19008).SetText("7.5");
        // The plug-in's own box is a dialog and not a message box, so it is counted here by hand.
        int boxes = 0;
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [&](ui::Dialog& box) {
            ++boxes;
            ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
        });
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        const std::vector<std::pair<int, Bytes>> sent = SentSince();
        // At least three, since the first three requests and their order are what matters;
        // anything sent after them is not judged.
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent[0].first, 34);
        EXPECT_EQ(sent[1], (std::pair<int, Bytes>{47, {0}}));
        EXPECT_EQ(sent[2], (std::pair<int, Bytes>{145, Cat({53, 57}, FloatBytes(7.5f))}));
        EXPECT_EQ(host.ProgressSteps().front(), 3);
        EXPECT_EQ(boxes, 1);
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_P(IndexedPagesTest, WriteProtectionGoesAsParameterOneFiftyThreeThenFifteen) {
    struct Case {
        std::string what;
        std::uint8_t before;
        int choose;
        Bytes request;
        std::uint8_t after;
    };
    // The request is index 153, then 250, the wanted state and the code that goes with it, which
    // differs between locking and releasing.
    const Case cases[] = {
        {"protect", 0, 1, {153, 250, 1, tvx::hart::WriteLockCode()}, 1},
        {"release", 1, 0, {153, 250, 0, tvx::hart::WriteReleaseCode()}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().writeProtect = c.before;
        const ui::Window page = ShowPage(2, 4, 19009);
        // The list and the buttons stay usable under protection.
        for (int id : {19018, 19000, 19001}) EXPECT_TRUE(Enabled(19009, id)) << id;
        ASSERT_TRUE(ui::test::Select(page.Child(19018), c.choose));
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        // The 15 after the write reads the state back, so the list shows what the instrument holds
        // and not merely what was chosen.
        EXPECT_EQ(SentSince(), (Sent{{145, c.request}, {15, {}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(host.State().writeProtect, c.after);
        EXPECT_EQ(Selection(19009, 19018), c.after);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(IndexedPagesTest, AProtectionStateOutsideTheListSelectsNothingAndSendsNothing) {
    // Neither 0 nor 1, so no entry of the list fits. With nothing chosen the button has no state
    // to write, and not even a progress step is reported.
    host.State().writeProtect = 5;
    const ui::Window page = ShowPage(2, 4, 19009);
    EXPECT_EQ(Selection(19009, 19018), -1);
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

TEST_P(IndexedPagesTest, ARefusedProtectionWriteStillReadsTheStateAndShowsOneBox) {
    const ui::Window page = ShowPage(2, 4, 19009);
    Refuse(145, tvx::sim::rc::kInvalidSelection);
    int boxes = 0;
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [&](ui::Dialog& box) {
        ++boxes;
        ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
    });
    ASSERT_TRUE(ui::test::Select(page.Child(19018), 1));
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    // The read goes out even after the refusal. It is what brings the list back from the chosen 1
    // to the instrument's 0.
    EXPECT_EQ(host.Commands(), (std::vector<int>{145, 15}));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Selection(19009, 19018), 0);   // as the instrument still is
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, IndexedPagesTest, ::testing::Values(kMervale, kNorvel), PluginName);
// The folder tests need their own line: a suite derived from another does not take over its
// parameters.
INSTANTIATE_TEST_SUITE_P(BothPlugins, IndexedFolderTest, ::testing::Values(kMervale, kNorvel), PluginName);

}  // namespace
}  // namespace mervale::testing
