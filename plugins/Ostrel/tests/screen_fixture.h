// Pages of a plug-in of the Ostrel frame drawn by the Qt backend offscreen:
// the fixture's base with the Qt backend, and the check of a drawn page.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/gtest.h"
#include "ui/test.h"

namespace ostrel::testing {

using QtUiTest = ui::test::UiQtTest;

// The shown page `page` drawn into `dir` as `file`: on screen, no caption
// cut short, the skin's grey at its corner.
inline void ExpectDrawn(const ui::Window& page, const std::filesystem::path& dir, const std::string& file) {
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
    std::filesystem::create_directories(dir);
    const std::string png = (dir / file).string();
    std::filesystem::remove(png);
    ASSERT_TRUE(ui::test::Screenshot(page, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(ui::test::GrabPixel(page, {5, 5}), ui::Rgb(220, 220, 220));
}

}  // namespace ostrel::testing
