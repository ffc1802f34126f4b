// The plug-ins of the vortex room, Galvent.so, Hostrane.so and Ilvarin.so,
// loaded with dlopen against their simulated instruments: what the family's
// frame gives them alike, the monitor's poll ended by a page switch or
// TerminalDll before anything else is sent; then, one row a plug-in, the
// caption each entry reads from a language file the test writes (its key,
// or the text of a position without one), a caption past the main
// program's buffer cut at a character, and the entries outside the menu,
// which show and send nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plugin_api.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_plugins_test {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelPlugin;
using vortex::testing::VortexCaptionFixture;
using vortex::testing::VortexPluginFixture;

constexpr int kExplainPage = 19047;

class VortexPluginsTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    VortexPluginsTest() : VortexPluginFixture<>(GetParam()) {}
};

TEST_P(VortexPluginsTest, ASwitchEndsThePvPollBeforeTheNextPagesFirstCommand) {
    for (bool byTerminalDll : {false, true}) {
        SCOPED_TRACE(byTerminalDll);
        ASSERT_TRUE(Show(3, 1, kPvMonitorPage, true));
        ASSERT_TRUE(WaitPolls(2));
        host.ClearRecords();
        if (byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 1);
            const std::vector<int> commands = host.Commands();
            const auto first = std::find(commands.begin(), commands.end(), 0);
            ASSERT_NE(first, commands.end());
            EXPECT_EQ(std::find(first, commands.end(), 33), commands.end());
        }
        const std::size_t polls = Count(33);
        ui::WaitServing([] { return false; }, 100ms);
        EXPECT_EQ(Count(33), polls);
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexPluginsTest,
                         ::testing::Values(LevelPlugin{"Galvent", "galvent"}, LevelPlugin{"Hostrane", "hostrane"},
                                           LevelPlugin{"Ilvarin", "ilvarin"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

// ---- The captions a language file of the test's own gives ----

struct Caption {
    int button, sub;   // sub 0: the main button (index button - 1)
    std::string expected;
};

struct CaptionKeys {
    LevelPlugin plugin;
    std::string languageFile;        // the Chinese file the test writes
    std::vector<Caption> captions;   // what each position shows with it
};

void PrintTo(const CaptionKeys& c, std::ostream* os) { *os << c.plugin.word; }

const std::vector<CaptionKeys> kCaptionKeys = {
    {{"Galvent", "galvent"},
     "[ListBtn]\nIDC_BUTTON1=设备\nIDC_BUTTON2=\nIDC_BUTTON8=Never\nIDC_BUTTON10=Medium\n"
     "IDC_BUTTON9=Settings\n"
     "[FRAME2]\nIDC_BUTTON1=Range\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damping\nIDC_BUTTON4=Protect\n"
     "[FRAME3]\nIDC_BUTTON2=Vortex\n[FRAME4]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Never\n"
     "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=Product\nIDC_BUTTON2=\n"
     "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Cut-off\n",
     {
         {1, 0, "设备      "},     // two characters of three bytes, then blanks to ten bytes
         {2, 0, "Not Found"},      // an empty main caption
         {8, 0, "Medium    "},     // key IDC_BUTTON10
         {9, 0, "Settings  "},     // key IDC_BUTTON9
         {3, 0, "Not found "},     // a missing key: the lookup's text, padded
         {10, 0, "Not Found"},     // outside the menu
         {2, 1, "Range     "},
         {2, 2, "Damping   "},     // IDC_BUTTON3 of FRAME2
         {2, 3, "Protect   "},     // IDC_BUTTON4 of FRAME2
         {3, 2, "Vortex    "},
         {8, 1, "Product   "},     // FRAME10
         {8, 2, "Not found"},      // an empty sub caption: not padded
         {9, 1, "Cut-off   "},     // IDC_BUTTON2 of FRAME9
         {4, 2, "Not found"},      // outside the menu
         {2, 4, "Not found"},
         {1, 1, "Not found "},     // a missing key
     }},
    {{"Hostrane", "hostrane"},
     "[ListBtn]\nIDC_BUTTON1=设备\nIDC_BUTTON2=\nIDC_BUTTON10=Medium\nIDC_BUTTON9=Settings\n"
     "[FRAME2]\nIDC_BUTTON1=Range\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damping\nIDC_BUTTON4=Protect\n"
     "[FRAME3]\nIDC_BUTTON1=Monitor\nIDC_BUTTON2=Never\n"
     "[FRAME4]\nIDC_BUTTON1=Loop\nIDC_BUTTON2=Never\nIDC_BUTTON3=Never\n"
     "[FRAME6]\nIDC_BUTTON1=Materials123\n"
     "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=Product\nIDC_BUTTON2=Never\n"
     "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Cut-off\n",
     {
         {1, 0, "设备      "},      // two characters of three bytes, then blanks to ten bytes
         {2, 0, "Not found"},       // an empty main caption
         {8, 0, "Medium    "},      // key IDC_BUTTON10
         {9, 0, "Settings  "},      // key IDC_BUTTON9
         {2, 1, "Range     "},
         {2, 2, "Damping   "},      // IDC_BUTTON3 of FRAME2
         {2, 3, "Protect   "},      // IDC_BUTTON4 of FRAME2
         {3, 1, "Monitor   "},
         {3, 2, "Not found"},       // no vortex signal monitor
         {4, 1, "Loop      "},      // IDC_BUTTON1 of FRAME4
         {6, 1, "Materials123"},    // twelve characters passed on whole
         {8, 1, "Product   "},      // FRAME10
         {8, 2, "Not found"},       // no vortex configuration
         {9, 1, "Cut-off   "},      // IDC_BUTTON2 of FRAME9
         {10, 1, "Not found"},      // outside the menu
         {1, 1, "Not found "},      // a missing key: the lookup's text, padded
     }},
    {{"Ilvarin", "ilvarin"},
     "[ListBtn]\nIDC_BUTTON10=Medium\n[FRAME8]\nIDC_BUTTON2=Never\n"
     "[FRAME10]\nIDC_BUTTON1=Product\nIDC_BUTTON2=Config\n"
     "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Cut-off\n",
     {
         {8, 0, "Medium    "},      // buttons eight and nine read their frames
         {8, 1, "Product   "},
         {8, 2, "Config    "},
         {9, 1, "Cut-off   "},
     }},
};

class VortexCaptionKeysTest : public VortexCaptionFixture<>, public ::testing::WithParamInterface<CaptionKeys> {
protected:
    VortexCaptionKeysTest() : VortexCaptionFixture<>(GetParam().plugin) {}
};

TEST_P(VortexCaptionKeysTest, EachEntryReadsItsKeyAndAPositionWithoutOneItsDefault) {
    WriteLanguage(0, GetParam().languageFile);
    LoadAndStart(0);
    for (const Caption& c : GetParam().captions) {
        const std::string shown = c.sub == 0 ? library.ButtonText(c.button - 1, kMainButtonTextSize)
                                             : library.SubButtonText(c.button, c.sub, kSubButtonTextSize);
        EXPECT_EQ(shown, c.expected) << c.button << "." << c.sub;
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexCaptionKeysTest, ::testing::ValuesIn(kCaptionKeys),
                         [](const ::testing::TestParamInfo<CaptionKeys>& info) { return info.param.plugin.word; });

// ---- A caption past the main program's buffer ----

struct LongCaption {
    LevelPlugin plugin;
    int characters;   // of three bytes each, in the captions of 1 and 1.1
    bool mainButton;  // button 1's caption is written and cut as well
};

void PrintTo(const LongCaption& c, std::ostream* os) { *os << c.plugin.word; }

class VortexLongCaptionTest : public VortexCaptionFixture<>, public ::testing::WithParamInterface<LongCaption> {
protected:
    VortexLongCaptionTest() : VortexCaptionFixture<>(GetParam().plugin) {}
};

TEST_P(VortexLongCaptionTest, IsCutAtACharacterBoundary) {
    const LongCaption& row = GetParam();
    std::string longText;
    for (int k = 0; k < row.characters; ++k) longText += "流";
    WriteLanguage(0, (row.mainButton ? "[ListBtn]\nIDC_BUTTON1=" + longText + "\n" : std::string()) +
                         "[FRAME1]\nIDC_BUTTON1=" + longText + "\n");
    LoadAndStart(0);
    struct Cut {
        bool main;
        std::size_t size;
    };
    std::vector<Cut> cuts = {Cut{false, kSubButtonTextSize}};
    if (row.mainButton) cuts.insert(cuts.begin(), Cut{true, kMainButtonTextSize});
    for (const Cut c : cuts) {
        SCOPED_TRACE(c.main ? "main" : "sub");
        bool overrun = false;
        const std::string shown = c.main ? library.ButtonText(0, c.size, &overrun)
                                         : library.SubButtonText(1, 1, c.size, &overrun);
        EXPECT_FALSE(overrun);
        EXPECT_LT(shown.size(), c.size);
        EXPECT_EQ(shown.size() % 3, 0u) << "whole characters only";
        EXPECT_GE(shown.size() + 3, c.size - 1);
        EXPECT_EQ(longText.compare(0, shown.size(), shown), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexLongCaptionTest,
                         ::testing::Values(LongCaption{{"Galvent", "galvent"}, 100, true},
                                           LongCaption{{"Hostrane", "hostrane"}, 30, false}),
                         [](const ::testing::TestParamInfo<LongCaption>& info) { return info.param.plugin.word; });

// ---- The entries outside the menu ----

struct Outside {
    LevelPlugin plugin;
    std::vector<std::pair<int, int>> entries;   // pressed while 7.2 shows
    std::vector<int> neverMade;                 // pages the plug-in has not
};

void PrintTo(const Outside& o, std::ostream* os) { *os << o.plugin.word; }

class VortexOutsideTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<Outside> {
protected:
    VortexOutsideTest() : VortexPluginFixture<>(GetParam().plugin) {}
};

TEST_P(VortexOutsideTest, EntriesOutsideTheMenuShowAndSendNothingAndTheOthersShowTheirPages) {
    LoadAndStart();
    library->setBtnDown(7, 2);
    ASSERT_TRUE(Page(kExplainPage));
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    host.ClearRecords();
    for (auto [b, s] : GetParam().entries) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    for (int page : GetParam().neverMade) EXPECT_FALSE(Page(page)) << page;
    struct Shown {
        int button, sub, dialog;
    };
    for (const Shown& e : {Shown{2, 2, 19008}, Shown{2, 3, 19009}, Shown{4, 1, 19016}, Shown{6, 2, 19042}}) {
        library->setBtnDown(e.button, e.sub);
        ASSERT_TRUE(Page(e.dialog)) << e.button << "." << e.sub;
        EXPECT_TRUE(Page(e.dialog).IsVisible()) << e.button << "." << e.sub;
        EXPECT_EQ(Page(e.dialog).GetRect().left, 165);
        EXPECT_EQ(Page(e.dialog).GetRect().top, 62);
    }
    EXPECT_FALSE(Page(kExplainPage).IsVisible());
}

// Hostrane has neither the vortex signal monitor (19012) nor the vortex
// configuration (19050).
INSTANTIATE_TEST_SUITE_P(
    VortexRoom, VortexOutsideTest,
    ::testing::Values(Outside{{"Galvent", "galvent"}, {{4, 2}, {2, 4}, {9, 2}, {10, 1}, {0, 1}}, {}},
                      Outside{{"Hostrane", "hostrane"}, {{4, 2}, {8, 2}, {3, 2}, {10, 1}}, {19012, 19050}}),
    [](const ::testing::TestParamInfo<Outside>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace vortex_plugins_test
