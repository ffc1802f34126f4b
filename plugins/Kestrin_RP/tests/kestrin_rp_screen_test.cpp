// Kestrin_RP.so in a real window (Qt, offscreen) against the simulated
// instrument on a pseudo-terminal, through the main program's serial link
// and transport: page 1.1 is filled and photographed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"
#include "kestrin_fixture.h"
#include "tvx/host/host_transport.h"
#include "tvx/host/host_ui.h"

namespace kestrin_rp::testing {
namespace {

// The link's waits scaled down, unless the environment already says how.
const bool kTimeScaleSet = [] { return setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0; }();

class QtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

// The main window's side of the transport: posts to the dialog layer.
class PostingUi : public tvx::host::HostUi {
public:
    bool OnUiThread() const override { return ui::IsUiThread(); }
    void Post(std::function<void()> task) override { ui::Post(std::move(task)); }
    void AddLogLine(const std::string& line) override { lines.push_back(line); }
    void ClearLog() override { lines.clear(); }
    void SetProgressPosition(int) override {}
    void SetWaitCursor(bool) override {}
    void RepaintNow() override {}
    std::vector<std::string> lines;
};

class KestrinOnTheLine : public KestrinFixture<QtUiTest> {
protected:
    void SetUp() override {
        KestrinFixture<QtUiTest>::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        sim = tvx::sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(sim) << error;
        sim->updateState([](tvx::sim::InstrumentState& s) {
            s.message = "  KESTRIN RP PT-101";
            s.sensorSerial = 0x010203;
            s.damping = 0.5f;
        });
        transport = std::make_unique<tvx::host::HostTransport>(link);
        transport->SetUi(&ui);
        transport->WithLink([&](tvx::link::HartLink& l) { l.SetCarrierSource(sim->carrierSource()); });
        ASSERT_EQ(transport->OpenPort(sim->portPath()), 1);
        transport->SetPollingAddress(0);
        // The search's identification: command 0 gives the long address.
        ASSERT_EQ(transport->SendHartCommand(0), 1);
        tvx::host::InstallHostTransport(transport.get());
        sim->clearRequests();
    }
    void TearDown() override {
        if (library.Loaded()) {
            library->terminalDll();
            EXPECT_TRUE(library.Unload());
        }
        tvx::host::InstallHostTransport(nullptr);
        if (transport) transport->ClosePort();
        if (sim) sim->stop();
        ui::ServePosted();
        transport.reset();
        KestrinFixture<QtUiTest>::TearDown();
    }

    tvx::link::HartLink link;
    std::unique_ptr<tvx::sim::Simulator> sim;
    std::unique_ptr<tvx::host::HostTransport> transport;
    PostingUi ui;
};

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
