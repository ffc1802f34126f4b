/*
 * Polls the local keys on a worker thread without pauses and shows them as lamps and texts on the
 * user-interface thread. An answer becomes a bit mask in an atomic, and a posted showing copies it
 * to the lamps; further answers only replace the mask while that showing waits. The loop ends
 * through the worker's own run flag, while the page's stop flag decides whether a queued showing
 * may still draw. A stop sets the two in a different order depending on whether the options ask
 * for a minimum wait.
 */
#include "tvx/pages/three_key_test_dlg.h"

#include <algorithm>
#include <thread>

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using namespace plugin;

namespace {

constexpr int kTitleFontSize = 18;
constexpr int kTitle = 19026;

}  // namespace

// With the default keys a first byte of 0x06 gives mask 0x04: the bits of ZERO (0x02) and SPAN
// (0x04) are set, that of MODE (0x10) is clear, so bit 2 marks it as held down.
std::uint8_t CThreeKeyTestDlg::PressedMask(const std::vector<KeyTestOptions::Key>& keys,
                                           const std::array<std::uint8_t, 5>& keyStates) {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < keys.size() && i < kMaxKeys; ++i) {
        const KeyTestOptions::Key& key = keys[i];
        // A key byte past the answer's bytes reads as released.
        const bool inAnswer = key.byte >= 0 && static_cast<std::size_t>(key.byte) < keyStates.size();
        if (inAnswer && (keyStates[static_cast<std::size_t>(key.byte)] & key.bit) == 0)
            mask |= static_cast<std::uint8_t>(1u << i);
    }
    return mask;
}

CThreeKeyTestDlg::CThreeKeyTestDlg(const PageEntry& entry) : MenuPage(entry) {}

// Ends the worker directly, without the options' wait and without touching the button, as
// StopKeyTest would.
CThreeKeyTestDlg::~CThreeKeyTestDlg() {
    stopRequested_ = true;
    worker_.Stop();
}

const KeyTestOptions& CThreeKeyTestDlg::Options() const { return Entry().options.Get<KeyTestOptions>(); }

std::size_t CThreeKeyTestDlg::KeyCount() const { return std::min(Options().keys.size(), kMaxKeys); }

void CThreeKeyTestDlg::InitPage() {
    // KeyCount is capped at kMaxKeys, the size of `lamps_`, so the index stays inside the array
    // even for a longer table.
    for (std::size_t i = 0; i < KeyCount(); ++i) lamps_[i].Attach(Item(Options().keys[i].lamp), Resources());
    OnClick(kStartButton, [this] { OnStart(); });
    OnClick(kStopButton, [this] { OnStop(); });
}

void CThreeKeyTestDlg::StyleLabels() {
    MenuPage::StyleLabels();
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        const KeyTestOptions::Key& key = Options().keys[i];
        if (controls::CColorLabel* label = Label(key.stateText)) label->SetFontSize(Options().stateFontSize);
        if (controls::CColorLabel* label = Label(key.nameLabel)) label->SetFontSize(Options().nameFontSize);
    }
    if (controls::CColorLabel* title = Label(kTitle)) title->SetFontSize(kTitleFontSize);
}

void CThreeKeyTestDlg::ShowKeyStates(std::uint8_t mask) {
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        const bool pressed = (mask >> i) & 1u;
        lamps_[i].SetPressed(pressed);
        SetItemText(Options().keys[i].stateText, pressed ? kPressedText : kReleasedText);
    }
}

void CThreeKeyTestDlg::Refresh() {
    if (Options().releaseLampsOnShow) ClearKeyLamps();
}

void CThreeKeyTestDlg::ClearKeyLamps() {
    for (std::size_t i = 0; i < KeyCount(); ++i) lamps_[i].SetPressed(false);
}

void CThreeKeyTestDlg::OnStart() {
    if (worker_.Running()) return;
    // Checked before any state changes: after a failed check the start button is still enabled and
    // can be pressed again.
    if (Options().startCheck) {
        // The instrument must answer before the test starts.
        hart::SetRequestLength(0);
        if (!hart::RunHartCommand(kCommandCheck)) {
            const Plugin* p = Plugin::Current();
            ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kStartFailedText, kStartFailedCaption,
                           ui::kMbOk | ui::kMbIconError);
            return;
        }
    }
    stopRequested_ = false;
    showPosted_ = false;
    GetButton(kStartButton).Enable(false);
    // Copied for the worker, which then does not read the page's options from its own thread.
    const std::vector<KeyTestOptions::Key> keys = Options().keys;
    worker_.Start([this, keys](PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        while (w.ShouldRun()) {
            hart.SetRequestLength(0);
            // A failed poll is not reported: the display keeps its last state.
            if (!hart.RunHartCommand(kCommandKeys)) continue;
            latestMask_ = PressedMask(keys, hart.RecordSnapshot().keyStates);
            // The polls follow each other at once; one showing waits in the
            // queue at a time and shows the latest answer.
            if (showPosted_.exchange(true)) continue;
            ui::Post([this] {
                // Lowered before the mask is read, so an answer that arrives after the read queues
                // another showing and is not left undrawn.
                showPosted_ = false;
                if (!stopRequested_) ShowKeyStates(latestMask_);
            });
        }
    });
}

void CThreeKeyTestDlg::OnStop() { StopKeyTest(); }

// Without a wait the flag goes up first, and a showing still queued is dropped. With one, the
// worker is stopped first and the flag is set at the end.
void CThreeKeyTestDlg::StopKeyTest() {
    const std::chrono::milliseconds wait = Options().stopWait;
    if (wait.count() <= 0) {
        stopRequested_ = true;
        worker_.Stop();
    } else {
        // The wait serves the windows, so the worker's last showing still
        // reaches the page; what comes after the wait is dropped.
        using Clock = std::chrono::steady_clock;
        ui::WaitCursor cursor;
        // Fixed before the stop, so the time the worker takes to end counts towards the wait: if
        // the wait is 1000 ms and the stop takes 300, about 700 remain.
        const auto until = Clock::now() + PageTime(wait);
        worker_.Stop();
        const auto waited = [until] { return Clock::now() >= until; };
        // Away from the user-interface thread there are no windows to serve, so the thread sleeps
        // to the end and the loop below finds the time already up. In that loop the rest is
        // rounded up, so 0.4 ms becomes 1 ms and not a wait of zero.
        if (!ui::IsInitialised() || !ui::IsUiThread()) std::this_thread::sleep_until(until);
        while (!waited()) ui::WaitServing(waited, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()));
        stopRequested_ = true;
    }
    // Enabled last, so the button stays disabled for the whole wait.
    if (IsCreated()) GetButton(kStartButton).Enable(true);
}

}  // namespace tvx::pages
