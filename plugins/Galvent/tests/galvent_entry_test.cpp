// Galvent.so loaded with dlopen against the simulated vortex flowmeter: its
// menu without its language file. The caption keys, the caption past the
// main program's buffer and the entries outside the menu are rows of the
// vortex room's suites (pages/vortex/tests/vortex_plugins_test.cpp).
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

const LevelPlugin kGalvent{"Galvent", "galvent"};

// A program folder of its own whose language files the test writes.
class GalventCaptionTest : public VortexCaptionFixture<> {
protected:
    GalventCaptionTest() : VortexCaptionFixture<>(kGalvent) {}
};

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

}  // namespace
}  // namespace galvent::testing
