// Morvane.so as the main program sees it, against the simulated Morvane
// instrument: page 1.1 read at the start, page 1.1's and 2.4's standard rules,
// the date and assembly checks of 1.3 and the 23 range units of 2.1.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "morvane_fixture.h"
#include "plugin_api.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
constexpr const char* kDateRefusal = "输入日期数据不合理!!!";
constexpr const char* kAssemblyRefusal = "装配代码不合理!";

using MorvaneTest = MorvaneFixture<>;

// The buttons, their entry counts and captions in both languages are the
// row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Morvane.
TEST_F(MorvaneTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    // An ASSERT inside the helper returns only from the helper, so the wrapper is what stops the
    // test here.
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

TEST_F(MorvaneTest, TheRangeUnitsOfPageTwoOneHaveTheirTextsInBothLanguages) {
    // The language is fixed when the library starts, so each one needs a load and an unload of its
    // own.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        // The 23 range units, the last the special unit.
        library->setBtnDown(2, 1);
        // The count is asserted first because the special unit is then looked up at the fixed
        // position 22, the last of 23.
        const ui::ComboBox units(Page(19006).Child(19019));
        ASSERT_EQ(units.GetCount(), 23);
        for (int i = 0; i < units.GetCount(); ++i)
            EXPECT_EQ(units.GetItemText(i).find("Not found"), std::string::npos) << i;
        EXPECT_EQ(units.GetItemText(22), language == 0 ? "特殊" : "Special");
        ASSERT_TRUE(EndAndUnload());
    }
}

// A program folder of its own whose Chinese language file the test writes,
// with captions for entries that are not in the menu as well.
class MorvaneCaptionTest : public MorvaneTest {
protected:
    void SetUp() override {
        MorvaneTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // Removes the link itself and not what it points to. It has to go before the directories
        // are created, or the test's file would be written into the build's folder.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        // A section number is the button and the IDC_BUTTON number is the entry. FRAME4 has no
        // IDC_BUTTON1, which supplies the missing key, while entries 9.3 and 3.2 have captions but
        // no place in the menu.
        folder_.Write("Language/CHINESE/Morvane_CH.INI",
                      "[FRAME4]\nIDC_BUTTON3=Zero\nIDC_BUTTON4=Twelve chars\n"
                      "[FRAME9]\nIDC_BUTTON3=Thermometer\n[FRAME3]\nIDC_BUTTON2=Never\n");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(MorvaneCaptionTest, CaptionsArePaddedAndEntriesOutsideTheMenuAreNotLookedUp) {
    LoadAndStart(0);
    struct Case {
        int button, sub;
        std::string expected;
    };
    // Captions are padded with blanks to ten characters, and longer ones stay whole: "Zero" gains
    // six blanks, "Twelve chars" none. The padding also tells two failures apart. A lookup that
    // finds no key gives "Not found" with one blank, while an entry that is never looked up gives
    // it without.
    const Case cases[] = {
        {4, 3, "Zero      "},
        {4, 4, "Twelve chars"},
        {4, 1, "Not found "},   // missing key
        {9, 3, "Not found"},   // in the file, not in the menu: no lookup
        {3, 2, "Not found"},
    };
    for (const Case& c : cases) {
        // Starts as true, so the check below passes only if SubButtonText itself reports that the
        // buffer was not overrun.
        bool overrun = true;
        EXPECT_EQ(library.SubButtonText(c.button, c.sub, kSubButtonTextSize, &overrun), c.expected)
            << c.button << "." << c.sub;
        EXPECT_FALSE(overrun);
    }
}

TEST_F(MorvaneCaptionTest, AMissingLanguageFileIsReportedAndEveryCaptionIsNotFound) {
    // The folder holds only the Chinese file.
    ui::test::ExpectMessageBox(ui::kIdOk, "程序无法正常显示");
    // Language 1 has no file in the private folder, so the start itself brings the message box
    // scripted above.
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith("程序无法正常显示"), 1u);
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Not found ");
    // Entry 4.3 has a caption in the Chinese file, so finding none here also shows that the
    // library doesn't fall back to the other language.
    EXPECT_EQ(library.SubButtonText(4, 3, kSubButtonTextSize), "Not found ");
    EXPECT_EQ(library.SubButtonText(9, 2, kSubButtonTextSize), "Not found ");
}

TEST_F(MorvaneTest, EntriesOutsideTheMenuChangeNothing) {
    LoadAndStart();
    host.ClearRecords();
    // None of these may send a command or hide the page that is showing, whether the entry or the
    // button is the part that doesn't exist.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{9, 3}, {3, 2}, {9, 4}, {10, 1}}) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

TEST_F(MorvaneTest, TerminalDllWithOnlyPageOneOneShownLeavesTheLibraryUnloadable) {
    LoadAndStart();
    library->setBtnDown(3, 1);   // the monitor's poll runs
    ASSERT_TRUE(EndAndUnload());
}

// What a page leaves running ends before another page shows and at
// TerminalDll: the monitor's and the key test's polls, the loop test's fixed
// current (with its message).
TEST_F(MorvaneTest, AnotherPageAndTerminalDllEndWhatAPageLeftRunning) {
    struct Case {
        const char* what;
        int button, sub;
        bool byTerminalDll;
    };
    // Each of the three activities is ended in both ways, because changing the page and ending the
    // library are separate calls into the plug-in.
    const Case cases[] = {
        {"monitor, another page", 3, 1, false}, {"monitor, TerminalDll", 3, 1, true},
        {"key test, another page", 6, 3, false}, {"key test, TerminalDll", 6, 3, true},
        {"loop test, another page", 4, 1, false}, {"loop test, TerminalDll", 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        library->setBtnDown(c.button, c.sub);
        int polled = 0;
        // Sets the command to count while the page is active. The monitor polls as soon as it
        // shows, the key test only after its button is clicked, and the loop test doesn't poll, so
        // polled stays 0.
        if (c.button == 3) {
            polled = 33;
        } else if (c.button == 6) {
            polled = 244;
            ASSERT_TRUE(ui::test::Click(Page(19043).Child(19000)));
        } else {
            const ui::Window page = Page(19016);
            ASSERT_TRUE(ui::test::Click(page.Child(19003)));
            ASSERT_TRUE(ui::test::Click(page.Child(19039)));
            // Without a fixed current there would be nothing to end, and the check after the page
            // change would pass for no reason.
            ASSERT_TRUE(host.State().currentFixed);
            ui::test::ExpectMessageBox(ui::kIdOk, "回路电流测试未退出，系统将自动退出!!!");
        }
        if (polled != 0) {
            // Two polls show that the polling repeats and isn't just a single read when the page
            // opens.
            ASSERT_TRUE(ui::WaitServing([&] { return Count(polled) >= 2; }, 20s));
        }
        if (c.byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 2);
        }
        EXPECT_FALSE(host.State().currentFixed);
        // Fails if the loop test's message, scripted above, never appeared.
        EXPECT_TRUE(ui::test::ScriptsDone());
        if (polled != 0) {
            // The poll has ended: nothing more arrives while the window serves.
            const std::size_t polls = Count(polled);
            // The predicate is never true, so this runs for the full 300 ms and its result is
            // ignored on purpose. Serving the window meanwhile gives a poll that is still pending
            // the chance to show up.
            ui::WaitServing([] { return false; }, 300ms);
            EXPECT_EQ(Count(polled), polls);
        }
        // Reached in the TerminalDll cases too, after terminalDll has already run, and has to
        // succeed there as well.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MorvaneTest, EveryEntryOfMenusOneToFourSixAndSevenShowsItsPage) {
    struct Case {
        int button, sub, dialog;
    };
    const Case cases[] = {
        {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007},
        {2, 3, 19008}, {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018},
        {4, 4, 19019}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047},
    };
    // One load serves all cases, so pages shown earlier may still exist, and the inner loop can
    // check that they are hidden.
    LoadAndStart();
    for (const Case& c : cases) {
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page) << c.button << "." << c.sub;
        EXPECT_TRUE(page.IsVisible()) << c.button << "." << c.sub;
        EXPECT_EQ(page.GetRect().left, 165) << c.button << "." << c.sub;
        EXPECT_EQ(page.GetRect().top, 62) << c.button << "." << c.sub;
        // A page that hasn't been created yet is passed over; one that exists must not be visible
        // beside the current page.
        for (const Case& other : cases)
            if (other.dialog != c.dialog && Page(other.dialog)) {
                EXPECT_FALSE(Page(other.dialog).IsVisible()) << other.dialog << " beside " << c.dialog;
            }
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(MorvaneTest, TheLumvarFamilysPagesStandWithTheirTexts) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(2, 3);
        EXPECT_EQ(Page(19008).Child(19001).GetText(), language == 0 ? "更新" : "Update");
        // The cancel page with the zero row.
        library->setBtnDown(4, 4);
        for (int id : {19101, 19024, 19010}) EXPECT_TRUE(Page(19019).Child(id).IsVisible()) << id;
        // The instructions of the user calibration.
        library->setBtnDown(7, 2);
        const std::string text = Page(19047).Child(19007).GetText();
        // Needed beside the next check, since an empty text would also contain no "Not found".
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("Not found"), std::string::npos);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Page 4.4 with the Lumvar family's zero row: the zero calibration's state,
// and cancelling it alone.
TEST_F(MorvaneTest, TheCancelPageCancelsTheZeroCalibration) {
    // Prepares the zero calibration as done: 0x3C includes the flag 0x20. It must be stored before
    // the page is shown, as the page takes its state from the instrument.
    tvx::sim::pressure::CalBlock block;
    block.blockNumber = 0;
    block.param1 = 0x3C;
    block.param2 = 0x02;
    tvx::sim::pressure::StoreCalBlock(host.State(), block);
    LoadAndStart();
    library->setBtnDown(4, 4);
    const ui::Window page = Page(19019);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19010).GetText(), "已校准");
    host.ClearRecords();
    // The first click picks the zero row and the second carries out the cancelling, so their order
    // matters.
    ASSERT_TRUE(ui::test::Click(page.Child(19101)));
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 202}));
    // The sizes are asserted because the checks below index into the second request up to byte 4.
    ASSERT_GE(host.Requests().size(), 2u);
    ASSERT_GE(host.Requests()[1].size(), 5u);
    // Block 0 again (after the two guard bytes) with the zero flag 0x20 cleared.
    EXPECT_EQ(host.Requests()[1][2], 0);
    // Only the one flag changes: 0x3C becomes 0x1C, and the second parameter goes back as it was
    // stored.
    EXPECT_EQ(host.Requests()[1][3], 0x3C & ~0x20);
    EXPECT_EQ(host.Requests()[1][4], 0x02);
    EXPECT_EQ(page.Child(19010).GetText(), "未校准");
}

// ---- Pages 1.1 and 2.4: the standard rules ----

TEST_F(MorvaneTest, RevisionAboveSixteenWarnsOncePerLoad) {
    // 0x10 is 16, the highest revision that brings no warning; 0x11 further down is the first that
    // does.
    host.State().identity.softwareRevision = 0x10;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    // The warning comes once per load, so the second half needs a fresh one.
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 0x11;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    // Shows page 1.1 a second time in the same load. The count of one below proves that the
    // warning isn't repeated.
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
}

TEST_F(MorvaneTest, WriteProtectKeepsTheStandardRuleOnAnOddRevision) {
    struct Case {
        const char* what;
        int protect;
        bool protectList, alarmList;
    };
    // Protection disables the alarm list only; the list for the protection itself stays enabled in
    // both cases.
    const Case cases[] = {
        {"odd revision, unprotected", 0, true, true},
        {"odd revision, protected", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().identity.softwareRevision = 0x0F;
        // Set before the load, like the revision, so that the page finds both when it reads the
        // instrument.
        host.State().writeProtect = static_cast<std::uint8_t>(c.protect);
        LoadAndStart();
        library->setBtnDown(2, 4);
        ASSERT_TRUE(Page(19009));
        EXPECT_EQ(Enabled(19009, 19018), c.protectList);
        EXPECT_EQ(Enabled(19009, 19019), c.alarmList);
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 1.3 ----

class MorvaneTagDateTest : public MorvaneTest {
protected:
    // Shows the page, types the date and the assembly number, updates.
    void Update(const std::string& year, const std::string& month, const std::string& day,
                const std::string& assembly) {
        // Showing the page comes first because it may fill the fields, and the typed values must
        // be the ones that stand. The asserts leave only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        library->setBtnDown(1, 3);
        const ui::Window page = Page(19003);
        ASSERT_TRUE(page);
        page.Child(19009).SetText(year);
        page.Child(19012).SetText(month);
        page.Child(19013).SetText(day);
        page.Child(19008).SetText(assembly);
        // Drops the reads made while the page was shown, leaving only what the click sends.
        host.ClearRecords();
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    }
};

TEST_F(MorvaneTagDateTest, DatesAndAssemblyNumbersOutOfRangeAreRefusedAndNothingIsSent) {
    struct Case {
        const char *year, *month, *day, *assembly, *text;
    };
    // Each row breaks a single limit and keeps the other values valid. 16777216 is 2 to the 24th,
    // one more than three bytes can hold. The year travels as one byte counted from 1900, so 1900
    // to 2155 fit, and 1899 and 2156 lie just outside.
    const Case cases[] = {
        {"2024", "0", "15", "1", kDateRefusal},
        {"2024", "13", "15", "1", kDateRefusal},
        {"2024", "6", "0", "1", kDateRefusal},
        {"2024", "6", "32", "1", kDateRefusal},
        {"2024", "6", "15", "16777216", kAssemblyRefusal},
        // The year byte's range, refused with the same words.
        {"1899", "6", "15", "1", kDateRefusal},
        {"2156", "6", "15", "1", kDateRefusal},
    };
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "-" + c.month + "-" + c.day + " " + c.assembly);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_NO_FATAL_FAILURE(Update(c.year, c.month, c.day, c.assembly));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        // All cases share one load, so the text is compared with the latest box.
        EXPECT_EQ(ui::test::MessageBoxes().back().text, c.text);
    }
}

TEST_F(MorvaneTagDateTest, TheThirtiethOfFebruaryIsWritten) {
    LoadAndStart();
    // The day is checked against 31 whatever the month, so 30 February passes and is sent. The
    // instrument then holds day, month and year less 1900: 30, 2, 124.
    ASSERT_NO_FATAL_FAILURE(Update("2024", "2", "30", "1"));
    EXPECT_EQ(Count(18), 1u);
    EXPECT_EQ(host.State().date, (std::array<std::uint8_t, 3>{30, 2, 124}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- Page 2.1 ----

TEST_F(MorvaneTest, TheRangeUnitListHasTwentyThreeEntriesWithoutThirtyTwo) {
    struct Case {
        std::uint8_t unit;
        int position;
    };
    // Positions don't follow the unit codes: 12 is at 11, while 237 is at 14. Code 32 isn't in the
    // list, so nothing is selected and the position is -1.
    const Case cases[] = {{12, 11}, {1, 0}, {237, 14}, {48, 21}, {253, 22}, {32, -1}};
    LoadAndStart();
    for (const Case& c : cases) {
        host.State().rangeUnit = c.unit;
        host.State().pvUnit = c.unit;
        // Showing the page again makes it pick up the unit just set, without a new load.
        library->setBtnDown(2, 1);
        EXPECT_EQ(Selection(19006, 19019), c.position) << int(c.unit);
    }
}

TEST_F(MorvaneTest, AChosenPositionWritesItsUnitCode) {
    struct Case {
        int position;
        std::uint8_t unit;
    };
    const Case cases[] = {{14, 237}, {22, 253}, {21, 48}};
    LoadAndStart();
    for (const Case& c : cases) {
        // Puts back a unit that none of the cases chooses, so a write that failed couldn't be
        // hidden by the case before it.
        host.State().rangeUnit = 12;
        library->setBtnDown(2, 1);
        // Comes after the page is shown, so that its own reads don't count towards the expected
        // 44, 15, 14.
        host.ClearRecords();
        // A choice in the list writes the unit at once (command 44), then reads the range again.
        ASSERT_TRUE(ui::test::Select(Page(19006).Child(19019), c.position));
        EXPECT_EQ(host.Commands(), (std::vector<int>{44, 15, 14})) << c.position;
        ASSERT_FALSE(host.Requests().empty());
        EXPECT_EQ(host.Requests().front(), (Bytes{c.unit})) << c.position;
        EXPECT_EQ(host.State().rangeUnit, c.unit);
        // After the range is read again, the list must still stand on the chosen position.
        EXPECT_EQ(Selection(19006, 19019), c.position);
    }
}

}  // namespace
}  // namespace morvane::testing
