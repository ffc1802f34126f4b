// Hostrane.so loaded with dlopen against the simulated float flowmeter: the
// menu of nine buttons and its captions (the keys of each entry, the texts
// of positions without one, a caption of twelve characters, one past the
// host's buffer), and the entries outside the menu.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugin_api.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace hostrane::testing {
namespace {

using level::testing::LevelPlugin;
using vortex::testing::VortexCaptionFixture;
using vortex::testing::VortexPluginFixture;

constexpr int kExplainPage = 19047;

const LevelPlugin kHostrane{"Hostrane", "hostrane"};

class HostraneTest : public VortexPluginFixture<> {
protected:
    HostraneTest() : VortexPluginFixture<>(kHostrane) {}
};

// A program folder of its own whose language file the test writes.
class HostraneCaptionTest : public VortexCaptionFixture<> {
protected:
    HostraneCaptionTest() : VortexCaptionFixture<>(kHostrane) {}
};

TEST_F(HostraneCaptionTest, EachEntryReadsItsKeyAndAPositionWithoutOneNotFound) {
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON1=设备\nIDC_BUTTON2=\nIDC_BUTTON10=Medium\nIDC_BUTTON9=Settings\n"
                  "[FRAME2]\nIDC_BUTTON1=Range\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damping\nIDC_BUTTON4=Protect\n"
                  "[FRAME3]\nIDC_BUTTON1=Monitor\nIDC_BUTTON2=Never\n"
                  "[FRAME4]\nIDC_BUTTON1=Loop\nIDC_BUTTON2=Never\nIDC_BUTTON3=Never\n"
                  "[FRAME6]\nIDC_BUTTON1=Materials123\n"
                  "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=Product\nIDC_BUTTON2=Never\n"
                  "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Cut-off\n");
    LoadAndStart(0);
    struct Caption {
        int button, sub;   // sub 0: the main button (index button - 1)
        std::string expected;
    };
    const Caption captions[] = {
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
    };
    for (const Caption& c : captions) {
        const std::string shown = c.sub == 0 ? library.ButtonText(c.button - 1, kMainButtonTextSize)
                                             : library.SubButtonText(c.button, c.sub, kSubButtonTextSize);
        EXPECT_EQ(shown, c.expected) << c.button << "." << c.sub;
    }
}

TEST_F(HostraneCaptionTest, ASubCaptionPastTheHostsBufferIsCutAtACharacterBoundary) {
    std::string longText;
    for (int k = 0; k < 30; ++k) longText += "流";   // 90 bytes
    WriteLanguage(0, "[FRAME1]\nIDC_BUTTON1=" + longText + "\n");
    LoadAndStart(0);
    bool overrun = false;
    const std::string shown = library.SubButtonText(1, 1, kSubButtonTextSize, &overrun);
    EXPECT_FALSE(overrun);
    EXPECT_LT(shown.size(), kSubButtonTextSize);
    EXPECT_EQ(shown.size() % 3, 0u) << "whole characters only";
    EXPECT_GE(shown.size() + 3, kSubButtonTextSize - 1);
    EXPECT_EQ(longText.compare(0, shown.size(), shown), 0);
}

TEST_F(HostraneTest, EntriesOutsideTheMenuShowNothingAndSendNothing) {
    LoadAndStart();
    library->setBtnDown(7, 2);
    ASSERT_TRUE(Page(kExplainPage));
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 2}, {8, 2}, {3, 2}, {10, 1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    EXPECT_FALSE(Page(19012)) << "no vortex signal monitor";
    EXPECT_FALSE(Page(19050)) << "no vortex configuration";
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

}  // namespace
}  // namespace hostrane::testing
