/*
 * Polls the instrument's keys on a worker thread and draws them on the user-interface thread. The
 * worker turns each answer into a bit mask, stores it in an atomic and posts a showing, which
 * redraws texts and pictures if the mask differs from the one displayed. The stop flag is shared
 * by both threads: it ends the polling loop and makes a showing still in the queue draw nothing.
 * Starting clears the flags before the worker runs; stopping sets the stop flag before the worker
 * is stopped.
 */
#include "tvx/pages/key_test_dlg.h"

#include <algorithm>
#include <chrono>

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using namespace plugin;

// With the standard keys, byte 0 = 0x14 and byte 2 = 0x01 give mask 0x01: only the bit 0x02 of
// "+Z" is clear, so only bit 0 is set.
std::uint8_t CKeyTestDlg::PressedMask(const std::vector<Key>& keys, const std::array<std::uint8_t, 5>& keyStates) {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < keys.size() && i < kMaxKeys; ++i) {
        const Key& key = keys[i];
        const bool inAnswer = key.byte >= 0 && static_cast<std::size_t>(key.byte) < keyStates.size();
        if (inAnswer && (keyStates[static_cast<std::size_t>(key.byte)] & key.bit) == 0)
            mask |= static_cast<std::uint8_t>(1u << i);
    }
    return mask;
}

std::uint8_t CKeyTestDlg::PressedMask(const std::array<std::uint8_t, 5>& keyStates) {
    return PressedMask(std::vector<Key>(kKeys.begin(), kKeys.end()), keyStates);
}

CKeyTestDlg::CKeyTestDlg(const PageEntry& entry) : MenuPage(entry) {}

// The worker's function uses this page's members, so it has to end before they are destroyed.
CKeyTestDlg::~CKeyTestDlg() { StopKeyTest(); }

const PictureKeyTestOptions& CKeyTestDlg::Options() const { return Entry().options.Get<PictureKeyTestOptions>(); }

std::size_t CKeyTestDlg::KeyCount() const { return std::min(Options().keys.size(), kMaxKeys); }

void CKeyTestDlg::InitPage() {
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        const Key& key = Options().keys[i];
        for (int control : {key.stateText, key.pressedPicture, key.releasedPicture})
            CheckOptionControl(control, "a key's control");
    }
    OnClick(kStartButton, [this] { OnStart(); });
    OnClick(kStopButton, [this] { OnStop(); });
    // Done whatever `releasedOnShow` says, so a page that keeps its display between showings still
    // begins with one picture per key.
    ShowAllReleased();
}

void CKeyTestDlg::StyleLabels() {
    MenuPage::StyleLabels();
    for (const PictureKeyTestOptions::Font& font : Options().fonts)
        if (controls::CColorLabel* label = Label(font.control)) label->SetFontSize(font.size);
}

void CKeyTestDlg::Refresh() {
    if (Options().releasedOnShow) ShowAllReleased();
}

void CKeyTestDlg::ShowAllReleased() {
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        const Key& key = Options().keys[i];
        Item(key.pressedPicture).Show(false);
        Item(key.releasedPicture).Show(true);
    }
    pressedMask_ = 0;
    // With no mask displayed, the next answer is drawn even if it is 0, which also brings the
    // texts up to date.
    displayed_.reset();
}

void CKeyTestDlg::ShowKeyStates(std::uint8_t mask) {
    // An answer like the one on show changes nothing (the polls may follow
    // each other without a pause).
    if (displayed_ == mask) return;
    displayed_ = mask;
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        const Key& key = Options().keys[i];
        const bool pressed = (mask >> i) & 1u;
        SetItemText(key.stateText, pressed ? kPressedText : kReleasedText);
        Item(key.pressedPicture).Show(pressed);
        Item(key.releasedPicture).Show(!pressed);
    }
    pressedMask_ = mask;
}

void CKeyTestDlg::OnStart() {
    if (worker_.Running()) return;
    const PictureKeyTestOptions& o = Options();
    std::optional<ui::WaitCursor> waiting;
    if (o.waitBeforeStart) {
        waiting.emplace();
        PageWait(o.buttonWait);
        waiting.reset();
    }
    // A stop flag left from the last test would end the new loop before its first poll, and a
    // posted flag left set would keep its answers from being queued.
    stopRequested_ = false;
    showPosted_ = false;
    GetButton(kStartButton).Enable(false);
    // The worker gets its own copy, cut to the keys the page shows, and does not read the page's
    // options from its thread.
    const std::vector<Key> keys(o.keys.begin(), o.keys.begin() + static_cast<std::ptrdiff_t>(KeyCount()));
    const std::chrono::milliseconds pollPause = o.pollPause, changePause = o.changePause;
    worker_.Start([this, keys, pollPause, changePause](PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        // The worker's own view of what the page shows, for the pause after a change.
        std::uint8_t last = 0;
        // A pause of zero or less is skipped and counts as completed; a false result from Pause
        // ends the loop.
        const auto pause = [&w](std::chrono::milliseconds ms) { return ms.count() <= 0 || w.Pause(ms); };
        // The run flag: the page's stop request, or the worker's own.
        while (w.ShouldRun() && !stopRequested_) {
            hart.SetRequestLength(0);
            if (hart.RunHartCommand(kCommandKeys)) {
                const std::uint8_t mask = PressedMask(keys, hart.RecordSnapshot().keyStates);
                latestMask_ = mask;
                // Polls without a pause: one showing waits in the queue at a
                // time and shows the latest answer.
                if (!showPosted_.exchange(true)) {
                    ui::Post([this] {
                        // Cleared before the mask is read: an answer stored after that read finds
                        // the flag down and posts a showing of its own. In the other order it
                        // could be left undrawn.
                        showPosted_ = false;
                        if (!stopRequested_) ShowKeyStates(latestMask_);
                    });
                }
                // With the default pauses an unchanged answer is followed by 200 ms, a changed one
                // by 100 + 200 = 300 ms. As `last` begins at 0, a first answer with no key held is
                // no change.
                const bool changed = mask != last;
                last = mask;
                if (changed && !pause(changePause)) break;
                if (!pause(pollPause)) break;
            } else if (!pause(pollPause)) {
                break;   // a failed poll is not reported: the display keeps its last state
            }
        }
    });
    // Here the worker is already polling while the wait cursor shows.
    if (!o.waitBeforeStart) {
        ui::WaitCursor wait;
        PageWait(o.buttonWait);
    }
}

void CKeyTestDlg::OnStop() {
    const PictureKeyTestOptions& o = Options();
    ui::WaitCursor wait;
    // Cleared first, the worker ends after its transaction while the page waits.
    if (o.clearBeforeStopWait) stopRequested_ = true;
    PageWait(o.buttonWait);
    StopKeyTest();
    // Comes after the stop, when the flag is set: a showing still queued is then dropped and
    // cannot draw over the released pictures.
    if (o.releasedOnStop && IsCreated()) ShowAllReleased();
}

void CKeyTestDlg::StopWorker() {
    if (!Options().leftBox) {
        StopKeyTest();
        return;
    }
    // The test is left as "停止" leaves it, after the box.
    if (!worker_.Running()) return;
    plugin::ShowPageBox(*Options().leftBox, Section(), plugin::BoxOwner());
    OnStop();
}

// Also called with no test running, by a page switch or the destructor, hence the check that the
// window exists before the button is touched.
void CKeyTestDlg::StopKeyTest() {
    stopRequested_ = true;
    worker_.Stop();
    if (IsCreated()) GetButton(kStartButton).Enable(true);
}

}  // namespace tvx::pages
