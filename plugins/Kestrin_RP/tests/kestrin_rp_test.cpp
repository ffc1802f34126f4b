// Kestrin_RP.so as the main program sees it: the menu exports, the first
// page filled from the simulated instrument, the revision warning, the page
// registry over loads and unloads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kestrin_fixture.h"
#include "tvx/hart/request_keys.h"

namespace kestrin_rp::testing {
namespace kestrin_rp_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRevisionWarning = "组态软件版本过低";
constexpr const char* kReadFailureZh = "读取仪表数据失败";
using plugin_tests::kPluginBoxOnlyButton;
using plugin_tests::kPluginBoxTemplate;
using plugin_tests::kPluginBoxText;

using KestrinTest = KestrinFixture<>;

// Every button's and entry's caption found, none past the main program's
// buffer, in both languages, is the row
// Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Kestrin_RP;
// Kestrin's own: each button's caption fills the ten columns, and page 1.1
// has its captions.
TEST_F(KestrinTest, ButtonCaptionsFillTenColumnsAndPageOneOneHasItsCaptionsInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        for (int i = 0; i < 9; ++i) EXPECT_GE(library.ButtonText(i, kMainButtonTextSize).size(), 10u) << i;
        // Every caption of page 1.1.
        for (int id : {19020, 19022, 19023, 19024, 19025, 19026, 19027, 19028, 19029, 19030, 19031, 19108, 19109}) {
            const std::string text = Field(id);
            EXPECT_FALSE(text.empty()) << id;
            EXPECT_EQ(text.find("Not found"), std::string::npos) << "language " << language << " caption " << id;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// A program folder of its own, with a language file written by the test.
class KestrinCaptionTest : public KestrinTest {
protected:
    void SetUp() override {
        KestrinTest::SetUp();
        const char* old = getenv("TAVRIX_PROGRAM_DIR");
        oldFolder_ = old ? old : "";
        folder_ = fs::temp_directory_path() / ("kestrin_captions_" + std::to_string(getpid()));
        fs::create_directories(folder_ / "Language" / "ENGLISH");
        std::string han300;   // 100 characters of three bytes
        for (int i = 0; i < 100; ++i) han300 += "压";
        std::ofstream(folder_ / "Language" / "ENGLISH" / "Kestrin_RP_EN.INI")
            << "[ListBtn]\nIDC_BUTTON1=Range Up\nIDC_BUTTON3=" << han300 << "\nIDC_BUTTON4=" << std::string(300, 'x')
            << "\n[FRAME1]\nIDC_BUTTON1=" << han300 << "\nIDC_BUTTON2=Poll\n[FRAME3]\nIDC_BUTTON1=PV\nIDC_BUTTON2=Never\n";
        han300_ = han300;
        setenv("TAVRIX_PROGRAM_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        setenv("TAVRIX_PROGRAM_DIR", oldFolder_.c_str(), 1);
        KestrinTest::TearDown();
        fs::remove_all(folder_);
    }
    fs::path folder_;
    std::string oldFolder_;
    std::string han300_;
};

TEST_F(KestrinCaptionTest, CaptionsArePaddedNamedOrCutToTheHostBuffers) {
    LoadAndStart(1);
    struct Case {
        int index;
        std::string expected;
    };
    const std::vector<Case> buttons = {
        {0, "Range Up  "},                    // 8 bytes and two blanks
        {1, "Not found "},                    // missing key: the lookup's text, padded
        {2, han300_.substr(0, 255)},          // 85 whole characters in 255 bytes
        {3, std::string(255, 'x')},
        {9, "Not found"},                     // no such button: not padded
        {-1, "Not found"},
    };
    for (const Case& c : buttons) {
        bool overrun = true;
        EXPECT_EQ(library.ButtonText(c.index, kMainButtonTextSize, &overrun), c.expected) << c.index;
        EXPECT_FALSE(overrun) << c.index;
    }
    struct SubCase {
        int button, sub;
        std::string expected;
    };
    const std::vector<SubCase> subs = {
        {1, 1, han300_.substr(0, 51)},        // 17 whole characters in 51 bytes
        {1, 2, "Poll      "},
        {1, 3, "Not found "},
        {1, 5, "Not found"},                  // button 1 has four sub-buttons
        {3, 1, "PV        "},
        {3, 2, "Not found"},                  // button 3 has one: its key is never read
        {0, 1, "Not found"},
        {10, 1, "Not found"},
    };
    for (const SubCase& c : subs) {
        bool overrun = true;
        EXPECT_EQ(library.SubButtonText(c.button, c.sub, kSubButtonTextSize, &overrun), c.expected)
            << c.button << "." << c.sub;
        EXPECT_FALSE(overrun) << c.button << "." << c.sub;
    }
}

TEST_F(KestrinCaptionTest, AMissingLanguageFileIsReportedOnceAndEveryTextIsNotFound) {
    fs::remove(folder_ / "Language" / "ENGLISH" / "Kestrin_RP_EN.INI");
    ui::test::ExpectMessageBox(ui::kIdOk, "程序无法正常显示");
    LoadAndStart(1);
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Not found ");
    EXPECT_EQ(Field(19020), "Not found");
    EXPECT_EQ(BoxesWith("程序无法正常显示"), 1u);
}

TEST_F(KestrinTest, SetBtnDownOfAMissingEntryDoesNothing) {
    LoadAndStart();
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{3, 2}, {0, 0}, {10, 1}, {1, 5}, {6, 4}, {-1, -1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

TEST_F(KestrinTest, TheFirstPageReadsIdentityMessageSensorAndOutput) {
    host.State().sensorSerial = 0x010203;
    host.State().message = "  KESTRIN RP  ";
    host.State().damping = 0.25f;
    host.State().transferFunction = 1;
    LoadAndStart();

    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    const ui::Window page = PageWindow();

    EXPECT_EQ(Field(19007), "  KESTRIN RP");    // trailing blanks gone, leading kept
    EXPECT_EQ(Field(19008), "kPa");
    EXPECT_EQ(Field(19009), "250.000");
    EXPECT_EQ(Field(19010), "-250.000");
    EXPECT_EQ(Field(19011), "2.500");
    EXPECT_EQ(Field(19012), "66051");
    EXPECT_EQ(Field(19013), "kPa");
    EXPECT_EQ(Field(19014), "100.000");
    EXPECT_EQ(Field(19015), "0.000");
    EXPECT_EQ(Field(19016), "0.250");
    EXPECT_EQ(Field(19017), "开方");
    EXPECT_EQ(Field(19020), "产品编号：");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());

    // Captions: light grey and black; the headline and group titles 16 pixels
    // italic, the others 14 upright.
    for (int id : {19020, 19108, 19109, 19022, 19031}) {
        const ui::Window label = page.Child(id);
        const bool headline = id == 19020 || id == 19108 || id == 19109;
        EXPECT_EQ(label.GetBkColor(), ui::Rgb(220, 220, 220)) << id;
        EXPECT_EQ(label.GetTextColor(), ui::Rgb(0, 0, 0)) << id;
        EXPECT_EQ(label.GetFont().face, "Times New Roman") << id;
        EXPECT_EQ(label.GetFont().height, headline ? 16 : 14) << id;
        EXPECT_EQ(label.GetFont().italic, headline) << id;
    }
    EXPECT_TRUE(ui::Edit(page.Child(19012)).IsReadOnly());
}

TEST_F(KestrinTest, AUnitCodeWithoutANameShowsTheTablesText) {
    host.State().sensorUnit = 200;
    LoadAndStart();
    EXPECT_EQ(Field(19008), "not found");
}

TEST_F(KestrinTest, RevisionAboveTheLimitWarnsOncePerLoad) {
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
    const auto box = ui::test::MessageBoxes().back();
    EXPECT_EQ(box.caption, "警告");
    EXPECT_EQ(box.flags, unsigned(ui::kMbOk | ui::kMbIconWarning));
    // The fields are filled as well. (That the values reach the controls only
    // once the box is closed is checked in-process, pages/device/tests.)
    EXPECT_EQ(Field(19012), "48879");
    library->setBtnDown(1, 1);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);

    // A new load of the plug-in warns again, once.
    ASSERT_TRUE(EndAndUnload());
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 2u);
}

TEST_F(KestrinTest, AFailingCommandZeroShowsOneReadFailureBoxAndNoWarning) {
    host.State().identity.softwareRevision = 17;
    host.SetSilent({0});
    std::vector<std::string> texts, buttons;
    ui::test::OnModal(kPluginBoxTemplate, [&](ui::Dialog& box) {
        texts.push_back(box.GetItemText(kPluginBoxText));
        buttons.push_back(box.GetItemText(kPluginBoxOnlyButton));
        ui::test::Click(box, kPluginBoxOnlyButton);
    });
    LoadAndStart();
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(kReadFailureZh), std::string::npos) << texts[0];
    EXPECT_EQ(buttons[0], "确定");
    ASSERT_EQ(ui::test::ModalsShown().size(), 1u);
    EXPECT_EQ(ui::test::ModalsShown()[0].caption, "警告");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());   // no revision warning
    ASSERT_TRUE(PageWindow());
    EXPECT_TRUE(PageWindow().IsVisible());
    // Nothing read yet: no field shows the empty record's zeros.
    EXPECT_EQ(Field(19007), "");
    EXPECT_EQ(Field(19012), "");
    EXPECT_EQ(Field(19009), "");
}

TEST_F(KestrinTest, ShowingAnyEntryHidesTheFirstPage) {
    LoadAndStart();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{1, 2}, {3, 1}, {4, 1}, {9, 4}}) {
        library->setBtnDown(1, 1);
        ASSERT_TRUE(PageWindow().IsVisible());
        library->setBtnDown(b, s);
        EXPECT_FALSE(PageWindow().IsVisible()) << b << "." << s;
    }
}

TEST_F(KestrinTest, TerminalDllDestroysThePagesAndANewLoadMakesThemAgain) {
    const std::size_t before = ui::test::TopLevelWindows().size();
    LoadAndStart();
    ASSERT_TRUE(PageWindow());
    library->terminalDll();
    EXPECT_TRUE(PageWindow().IsNull());
    EXPECT_EQ(ui::test::TopLevelWindows().size(), before);
    EXPECT_TRUE(hostWindow->Children().empty());
    ASSERT_TRUE(library.Unload());

    host.ClearRecords();
    LoadAndStart();
    ASSERT_TRUE(PageWindow());
    EXPECT_TRUE(PageWindow().IsVisible());
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 14, 15}));
}

// Run in the sanitizer build, where the leak check at the end of the process
// covers every cycle.
TEST_F(KestrinTest, TwoHundredLoadsAndUnloads) {
    for (int cycle = 0; cycle < 200; ++cycle) {
        LoadAndStart(cycle % 2);
        const int buttons = library->getListButtonNumber();
        for (int i = 0; i < buttons; ++i) {
            library.ButtonText(i, kMainButtonTextSize);
            const int subs = library->getSubBtnState(i + 1);
            for (int s = 1; s <= subs; ++s) library.SubButtonText(i + 1, s, kSubButtonTextSize);
        }
        library->setBtnDown(2, 1);
        library->setBtnDown(1, 1);
        ASSERT_TRUE(EndAndUnload()) << "cycle " << cycle;
        ASSERT_TRUE(hostWindow->Children().empty()) << "cycle " << cycle;
    }
    // Per cycle: page 1.1 (0, 12, 14, 15) twice and page 2.1 (14, 15, 128).
    EXPECT_EQ(host.Commands().size(), 200u * 11u);
}

}  // namespace
}  // namespace kestrin_rp_test
}  // namespace kestrin_rp::testing

namespace kestrin_rp::testing {
namespace kestrin_rp_test {
namespace {

// Menu 2 through the plug-in's exports: each page reads its own commands and
// writes through its update button.
TEST_F(KestrinTest, TheSetupPagesOfMenuTwoReadAndWrite) {
    LoadAndStart();
    struct Case {
        int sub;
        int templateId;
        std::vector<int> commands;
    };
    const Case cases[] = {{1, 19006, {14, 15, 128}}, {2, 19007, {15}}, {3, 19008, {15}}, {4, 19009, {15, 162}}};
    for (const Case& c : cases) {
        host.ClearRecords();
        library->setBtnDown(2, c.sub);
        EXPECT_EQ(host.Commands(), c.commands) << c.sub;
        EXPECT_TRUE(ui::test::FindDialog(c.templateId).IsVisible()) << c.sub;
    }
    // Page 2.3 again: "2" typed as the damping and written.
    library->setBtnDown(2, 3);
    const ui::Window damping = ui::test::FindDialog(19008);
    damping.Child(19007).SetText("2");
    ASSERT_EQ(damping.Child(19007).GetText(), "2");
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(damping.Child(19001)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{34}));
    EXPECT_EQ(host.Requests().front(), (std::vector<std::uint8_t>{0x40, 0x00, 0x00, 0x00}));
    EXPECT_EQ(damping.Child(19007).GetText(), "2.000");
}


// ---- Menu 1, pages 1.2 to 1.4, through the loaded library ----

namespace menu1 {

std::string Cell(const ui::Window& page, int row, int column) {
    return ui::ListView(page.Child(19107)).GetCellText(row, column);
}

TEST_F(KestrinTest, PageOneTwoWritesTheChosenPollingAddress) {
    LoadAndStart();
    library->setBtnDown(1, 2);
    const ui::Window page = ui::test::FindDialog(19002);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.Child(19007).GetText(), "1193046");
    EXPECT_TRUE(ui::Edit(page.Child(19007)).IsReadOnly());
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Select(page.Child(19018), 3));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{6}));
    EXPECT_EQ(host.Requests()[0], (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetCurSel(), 3);
    EXPECT_EQ(host.State().pollingAddress, 3);
}

TEST_F(KestrinTest, PageOneThreeSendsOnlyTheChangedMessage) {
    LoadAndStart();
    library->setBtnDown(1, 3);
    const ui::Window page = ui::test::FindDialog(19003);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19007).GetText(), "PT-101");
    host.ClearRecords();
    page.Child(19011).SetText("NEW MESSAGE");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{17}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(page.Child(19011).GetText(), "NEW MESSAGE");   // as the instrument confirmed it
    // A month out of range: the page's message, nothing sent.
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, "日期数据不合理!");
    page.Child(19012).SetText("13");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KestrinTest, PageOneFourListsTheInstrumentAfterItsReads) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(1, 4);
    const ui::Window page = ui::test::FindDialog(19004);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{8}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 202}));
    EXPECT_EQ(host.Requests().back(),
              (std::vector<std::uint8_t>{tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], 0xFF, 0, 0}));
    EXPECT_EQ(ui::ListView(page.Child(19107)).GetRowCount(), 25);
    EXPECT_EQ(Cell(page, 0, 0), "固件版本");
    EXPECT_EQ(Cell(page, 0, 1), "1.2");
    EXPECT_EQ(Cell(page, 1, 1), "Kestrin_RP");
    EXPECT_EQ(Cell(page, 8, 1), "PT-101");
    EXPECT_TRUE(ui::test::ModalsShown().empty());
}

}  // namespace menu1

// ---- Menus 6 to 8: materials, self-test, user calibration and the two
// instruction pages, through the loaded library ----

namespace menus6to8 {

TEST_F(KestrinTest, TheDiagnosticsCalibrationAndInstructionPagesReadTheirCommands) {
    host.State().additionalStatus = {1, 0, 0, 1, 0, 0};
    LoadAndStart();
    struct Case {
        int button, sub, templateId;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {6, 1, 19041, {128}},   // materials
        {6, 2, 19042, {48}},    // self-test
        {7, 1, 19045, {15}},    // user calibration
        {7, 2, 19047, {}},      // operating instructions: texts only
        {8, 3, 19052, {}},      // explanation: texts only
    };
    for (const Case& c : cases) {
        host.ClearRecords();
        library->setBtnDown(c.button, c.sub);
        EXPECT_EQ(host.Commands(), c.commands) << c.button << "." << c.sub;
        EXPECT_TRUE(ui::test::FindDialog(c.templateId).IsVisible()) << c.button << "." << c.sub;
    }
    // Byte 3 of command 48 fails both RAM tests; the others pass.
    const ui::Window selfTest = ui::test::FindDialog(19042);
    EXPECT_EQ(selfTest.Child(19007).GetText(), "正常");
    EXPECT_EQ(selfTest.Child(19008).GetText(), "异常");
    EXPECT_EQ(selfTest.Child(19009).GetText(), "异常");
    // 8 and 19 paragraphs of the plug-in's language file, each followed by a blank line.
    const auto paragraphs = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos; at = text.find("\r\n\r\n", at + 4)) ++n;
        return n;
    };
    EXPECT_EQ(paragraphs(ui::test::FindDialog(19047).Child(19007).GetText()), 8u);
    EXPECT_EQ(paragraphs(ui::test::FindDialog(19052).Child(19007).GetText()), 19u);
}

}  // namespace menus6to8

}  // namespace
}  // namespace kestrin_rp_test
}  // namespace kestrin_rp::testing
