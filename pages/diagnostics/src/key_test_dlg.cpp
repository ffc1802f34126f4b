#include "tvx/pages/key_test_dlg.h"

#include <chrono>

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/page_wait.h"
#include "ui/app.h"

namespace tvx::pages {

using namespace plugin;
using namespace std::chrono_literals;

namespace {

constexpr auto kPollPause = 200ms;
// A further pause after an answer that changed what the page shows.
constexpr auto kChangePause = 100ms;

}  // namespace

std::uint8_t CKeyTestDlg::PressedMask(const std::array<std::uint8_t, 5>& keyStates) {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if ((keyStates[kKeys[i].byte] & kKeys[i].bit) == 0) mask |= static_cast<std::uint8_t>(1u << i);
    return mask;
}

CKeyTestDlg::CKeyTestDlg(const PageEntry& entry) : MenuPage(entry) {}

CKeyTestDlg::~CKeyTestDlg() { StopKeyTest(); }

void CKeyTestDlg::InitPage() {
    OnClick(kStartButton, [this] { OnStart(); });
    OnClick(kStopButton, [this] { OnStop(); });
}

void CKeyTestDlg::Refresh() { ShowAllReleased(); }

void CKeyTestDlg::ShowAllReleased() {
    for (const Key& key : kKeys) {
        Item(key.pressedPicture).Show(false);
        Item(key.releasedPicture).Show(true);
    }
    pressedMask_ = 0;
}

void CKeyTestDlg::ShowKeyStates(std::uint8_t mask) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const Key& key = kKeys[i];
        const bool pressed = (mask >> i) & 1u;
        SetItemText(key.stateText, pressed ? kPressedText : kReleasedText);
        Item(key.pressedPicture).Show(pressed);
        Item(key.releasedPicture).Show(!pressed);
    }
    pressedMask_ = mask;
}

void CKeyTestDlg::OnStart() {
    if (worker_.Running()) return;
    stopRequested_ = false;
    GetButton(kStartButton).Enable(false);
    worker_.Start([this](PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        // The worker's own view of what the page shows, for the pause after a change.
        std::uint8_t last = 0;
        while (w.ShouldRun()) {
            hart.SetRequestLength(0);
            if (hart.RunHartCommand(kCommandKeys)) {
                const std::uint8_t mask = PressedMask(hart.RecordSnapshot().keyStates);
                ui::Post([this, mask] {
                    if (!stopRequested_) ShowKeyStates(mask);
                });
                const bool changed = mask != last;
                last = mask;
                if (changed && !w.Pause(kChangePause)) break;
                if (!w.Pause(kPollPause)) break;
            } else if (!w.Pause(kPollPause)) {
                break;   // a failed poll is not reported: the display keeps its last state
            }
        }
    });
    ui::WaitCursor wait;
    PageWait(kButtonWait);
}

void CKeyTestDlg::OnStop() {
    ui::WaitCursor wait;
    PageWait(kButtonWait);
    StopKeyTest();
}

void CKeyTestDlg::StopKeyTest() {
    stopRequested_ = true;
    worker_.Stop();
    if (IsCreated()) GetButton(kStartButton).Enable(true);
}

}  // namespace tvx::pages
