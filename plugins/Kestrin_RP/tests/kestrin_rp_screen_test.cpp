// Kestrin_RP.so in a real window (Qt, offscreen) against the simulated
// instrument on a pseudo-terminal, through the main program's serial link
// and transport: pages 1.1 to 1.4 are filled and photographed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestrin_fixture.h"

namespace kestrin_rp::testing {
namespace {

// Runs the plug-in over the whole path of the main program: a real window, the transport, the
// serial link and the instrument on a pseudo-terminal. The tests compare the commands that arrived
// at the instrument, the values in the fields and the window position, then save pictures. The
// fixture has already sent one command 0 and cleared the request list, so the 0 found here is the
// plug-in's own. An empty ui.lines at the end means the transport reported nothing to the log.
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
    // The fixture's serial number 0x010203 in decimal: 65536 + 512 + 3 = 66051.
    EXPECT_EQ(Field(19012), "66051");
    EXPECT_EQ(Field(19016), "0.500");
    EXPECT_EQ(Field(19017), "线性");
    EXPECT_TRUE(ui.lines.empty());

    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    const std::string pagePng = (dir / "kestrin_rp_page_1_1.png").string();
    const std::string hostPng = (dir / "kestrin_rp_host_page_1_1.png").string();
    // Pictures from an earlier run are removed first, so the checks below cannot pass on an old
    // file.
    std::filesystem::remove(pagePng);
    std::filesystem::remove(hostPng);
    ASSERT_TRUE(ui::test::Screenshot(page, pagePng));
    ASSERT_TRUE(ui::test::Screenshot(*hostWindow, hostPng));
    EXPECT_GT(std::filesystem::file_size(pagePng), 1000u);
    // The skin's grey shows behind the captions.
    EXPECT_EQ(ui::test::GrabPixel(page, {400, 20}), ui::Rgb(220, 220, 220));
}

// Pages 1.2 to 1.4 shown from the menu, each filled from the instrument on
// the line, and photographed.
TEST_F(KestrinOnTheLine, MenuOnePagesAreFilledFromTheInstrumentAndPhotographed) {
    Load();
    library.Start(hostWindow->Token(), 0, tvx::host::HostHartCallbacks());
    ui::ServePosted();
    struct Page {
        int sub;
        int dialog;
        std::vector<int> commands;
    };
    // Sub-button, dialog id and the exact commands the page is expected to send when shown.
    const Page pages[] = {
        {2, 19002, {0}},
        {3, 19003, {12, 13, 16}},
        {4, 19004, {0, 12, 13, 14, 15, 16, 162, 202}},
    };
    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    for (const Page& p : pages) {
        // Emptied for each page, so the list compared below holds that page's commands alone.
        sim->clearRequests();
        library->setBtnDown(1, p.sub);
        ui::ServePosted();
        std::vector<int> commands;
        for (const auto& r : sim->requestsToUs()) commands.push_back(r.command);
        EXPECT_EQ(commands, p.commands) << p.sub;
        const ui::Window page = ui::test::FindDialog(p.dialog);
        ASSERT_TRUE(page) << p.sub;
        EXPECT_TRUE(page.IsShownOnScreen()) << p.sub;
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        const std::string png = (dir / ("kestrin_rp_page_1_" + std::to_string(p.sub) + ".png")).string();
        std::filesystem::remove(png);
        // The host window is photographed, not the page, so the picture shows the page in its
        // place.
        ASSERT_TRUE(ui::test::Screenshot(*hostWindow, png)) << p.sub;
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
    EXPECT_EQ(ui::test::FindDialog(19002).Child(19007).GetText(), "1193046");
    EXPECT_EQ(ui::test::FindDialog(19003).Child(19011).GetText(), "  KESTRIN RP PT-101");
    const ui::ListView list(ui::test::FindDialog(19004).Child(19107));
    EXPECT_EQ(list.GetCellText(0, 1), "1.2");
    // The damping of 0.5 set by the fixture, with three decimals as on page 1.1.
    EXPECT_EQ(list.GetCellText(23, 1), "0.500");
    EXPECT_TRUE(ui.lines.empty());
}

}  // namespace
}  // namespace kestrin_rp::testing
