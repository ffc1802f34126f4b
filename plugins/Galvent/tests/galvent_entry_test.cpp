// Galvent.so loaded with dlopen against the simulated vortex flowmeter: the
// vortex family's menu and its captions (the keys of each entry, the texts
// of positions without one, a caption past the host's buffer, a missing
// language file), the page map, and what showing page 1.1 reads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugin_api.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace galvent::testing {
namespace {

using level::testing::LevelPlugin;
using vortex::testing::VortexCaptionFixture;
using vortex::testing::VortexPluginFixture;

constexpr int kExplainPage = 19047;

const LevelPlugin kGalvent{"Galvent", "galvent"};

class GalventTest : public VortexPluginFixture<> {
protected:
    GalventTest() : VortexPluginFixture<>(kGalvent) {}
};

// A program folder of its own whose language files the test writes.
class GalventCaptionTest : public VortexCaptionFixture<> {
protected:
    GalventCaptionTest() : VortexCaptionFixture<>(kGalvent) {}
};

TEST_F(GalventCaptionTest, EachEntryReadsItsKeyAndAPositionWithoutOneTheDefault) {
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON1=设备\nIDC_BUTTON2=\nIDC_BUTTON8=Never\nIDC_BUTTON10=Medium\n"
                  "IDC_BUTTON9=Settings\n"
                  "[FRAME2]\nIDC_BUTTON1=Range\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damping\nIDC_BUTTON4=Protect\n"
                  "[FRAME3]\nIDC_BUTTON2=Vortex\n[FRAME4]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Never\n"
                  "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=Product\nIDC_BUTTON2=\n"
                  "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Cut-off\n");
    LoadAndStart(0);
    struct Caption {
        int button, sub;   // sub 0: the main button (index button - 1)
        std::string expected;
    };
    const Caption captions[] = {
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
    };
    for (const Caption& c : captions) {
        const std::string shown = c.sub == 0 ? library.ButtonText(c.button - 1, kMainButtonTextSize)
                                             : library.SubButtonText(c.button, c.sub, kSubButtonTextSize);
        EXPECT_EQ(shown, c.expected) << c.button << "." << c.sub;
    }
}

TEST_F(GalventCaptionTest, ACaptionPastTheHostsBufferIsCutAtACharacterBoundary) {
    std::string longText;
    for (int k = 0; k < 100; ++k) longText += "流";   // 300 bytes
    WriteLanguage(0, "[ListBtn]\nIDC_BUTTON1=" + longText + "\n[FRAME1]\nIDC_BUTTON1=" + longText + "\n");
    LoadAndStart(0);
    struct Cut {
        bool main;
        std::size_t size;
    };
    for (const Cut c : {Cut{true, kMainButtonTextSize}, Cut{false, kSubButtonTextSize}}) {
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

TEST_F(GalventCaptionTest, WithoutTheLanguageFileOneBoxNamesItAndEveryCaptionIsNotFound) {
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kNoLanguageFile);
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 1u);
    EXPECT_EQ(BoxesWith("Language/CHINESE/Galvent_CH.INI"), 1u) << "the box names the file";
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
}

TEST_F(GalventTest, EntriesShowTheirPagesAndThoseOutsideTheMenuNothing) {
    LoadAndStart();
    library->setBtnDown(7, 2);
    ASSERT_TRUE(Page(kExplainPage));
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 2}, {2, 4}, {9, 2}, {10, 1}, {0, 1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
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
}  // namespace galvent::testing
