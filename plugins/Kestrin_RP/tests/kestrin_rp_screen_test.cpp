// Kestrin_RP.so in a real window (Qt, offscreen) against the simulated
// instrument on a pseudo-terminal, through the main program's serial link
// and transport: page 1.1 is filled and photographed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestrin_fixture.h"

namespace kestrin_rp::testing {
namespace {

TEST_F(KestrinOnTheLine, PageOneIsFilledFromTheInstrumentAndPhotographed) {
    Load();
    library.Start(hostWindow->Token(), 0, tvx::host::HostHartCallbacks());
    ui::ServePosted();

    std::vector<int> commands;
    for (const auto& r : sim->requestsToUs()) commands.push_back(r.command);
    EXPECT_EQ(commands, (std::vector<int>{0, 12, 14, 15}));
    const ui::Window page = PageWindow();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
    EXPECT_EQ(Field(19007), "  KESTRIN RP PT-101");
    EXPECT_EQ(Field(19012), "66051");
    EXPECT_EQ(Field(19016), "0.500");
    EXPECT_EQ(Field(19017), "线性");
    EXPECT_TRUE(ui.lines.empty());

    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    const std::string pagePng = (dir / "kestrin_rp_page_1_1.png").string();
    const std::string hostPng = (dir / "kestrin_rp_host_page_1_1.png").string();
    std::filesystem::remove(pagePng);
    std::filesystem::remove(hostPng);
    ASSERT_TRUE(ui::test::Screenshot(page, pagePng));
    ASSERT_TRUE(ui::test::Screenshot(*hostWindow, hostPng));
    EXPECT_GT(std::filesystem::file_size(pagePng), 1000u);
    // The skin's grey shows behind the captions.
    EXPECT_EQ(ui::test::GrabPixel(page, {400, 20}), ui::Rgb(220, 220, 220));
}

}  // namespace
}  // namespace kestrin_rp::testing
