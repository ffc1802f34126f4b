// A plug-in with a caption table of its own, loaded with dlopen as the main
// program loads it: the captions come from the keys and texts its table
// names, never past the host's buffer; the derived plug-in beside it, with
// no table, keeps the standard captions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "caption_fixture.h"
#include "derived_fixture.h"
#include "plugin_tests/loaded_plugin.h"

namespace caption_fixture::testing {
namespace {

class CaptionPlugin : public plugin_tests::LoadedPlugin<> {
protected:
    explicit CaptionPlugin(std::string_view model = kModelWord)
        : LoadedPlugin(std::string(model) + ".so", "kestrin") {}
    void SetUp() override {
        ::setenv("TAVRIX_PROGRAM_DIR", DERIVED_FIXTURE_DIR, 1);
        LoadedPlugin::SetUp();
    }
    // A button (sub 0) or an entry's caption, and whether the plug-in wrote
    // past the buffer.
    std::string Caption(int button, int sub, bool& overrun) const {
        return sub == 0 ? library.ButtonText(button, kMainButtonTextSize, &overrun)
                        : library.SubButtonText(button, sub, kSubButtonTextSize, &overrun);
    }
};

std::string Padded(std::string text, std::size_t blanks) { return text.append(blanks, ' '); }

TEST_F(CaptionPlugin, TheTableNamesTheKeysTheTextsAndTheNoCaptionText) {
    struct Case {
        int language, button, sub;   // sub 0: main button index `button`
        std::string caption;
    };
    const std::string longCut = std::string(kLongFixedCaption).substr(0, kSubButtonTextSize - 1);
    const Case cases[] = {
        {0, 0, 0, "设备信息  "},                          // no entry in the table: the standard key
        {0, 7, 0, "第十键    "},                          // button 8 from "IDC_BUTTON10"
        {0, 9, 0, Padded(std::string(kNoMainCaption), 8)},   // outside the menu: padded
        {0, 8, 1, "十之一    "},                          // button 8's entries from "FRAME10"
        {0, 8, 3, "十之三    "},
        {0, 9, 3, "九之四    "},                          // entry 9.3 from "IDC_BUTTON4"
        {0, 9, 4, "九之四    "},                          // entry 9.4 by its own number
        {0, 1, 2, "轮询地址  "},
        {0, 2, 2, Padded(std::string(kFixedCaption), 6)},   // a fixed text, padded as captions are
        {0, 2, 3, longCut},                               // cut to the buffer, never past it
        {0, 2, 4, std::string(kNoSubCaption)},            // an empty text: unpadded
        {0, 3, 2, std::string(kNoSubCaption)},            // outside the menu
        {1, 7, 0, "Tenth     "},
        {1, 8, 2, "Ten two   "},
        {1, 9, 3, "Nine four "},
        {1, 2, 2, Padded(std::string(kFixedCaption), 6)},
    };
    int loaded = -1;
    for (const Case& c : cases) {
        if (c.language != loaded) {
            if (loaded >= 0) {
                ASSERT_TRUE(EndAndUnload());
            }
            LoadAndStart(c.language);
            loaded = c.language;
        }
        bool overrun = true;
        EXPECT_EQ(Caption(c.button, c.sub, overrun), c.caption) << c.language << ": " << c.button << "." << c.sub;
        EXPECT_FALSE(overrun) << c.button << "." << c.sub;
    }
}

class UntabledPlugin : public CaptionPlugin {
protected:
    UntabledPlugin() : CaptionPlugin(derived_fixture::kModelWord) {}
};

TEST_F(UntabledPlugin, WithoutATableTheCaptionsAreTheStandardOnes) {
    struct Case {
        int button, sub;
        std::string caption;
    };
    const Case cases[] = {
        {7, 0, "工厂标定  "},
        {9, 0, "Not found"},   // outside the menu: unpadded
        {8, 1, "多点线性化"},
        {9, 3, "热电阻校准"},
        {3, 2, "Not found"},
    };
    LoadAndStart(0);
    for (const Case& c : cases) {
        bool overrun = true;
        EXPECT_EQ(Caption(c.button, c.sub, overrun), c.caption) << c.button << "." << c.sub;
        EXPECT_FALSE(overrun);
    }
}

}  // namespace
}  // namespace caption_fixture::testing
