#include "tvx/pages/three_key_test_dlg.h"

#include "tvx/hart/hart_transport.h"
#include "ui/app.h"

namespace tvx::pages {

using namespace plugin;

namespace {

constexpr int kStateFontSize = 16;
constexpr int kTitleFontSize = 18;
constexpr int kTitle = 19026;
constexpr int kKeyNames[] = {19023, 19024, 19025};

}  // namespace

CThreeKeyTestDlg::CThreeKeyTestDlg(const PageEntry& entry) : MenuPage(entry) {}

CThreeKeyTestDlg::~CThreeKeyTestDlg() { StopKeyTest(); }

void CThreeKeyTestDlg::InitPage() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) lamps_[i].Attach(Item(kKeys[i].lamp), Resources());
    OnClick(kStartButton, [this] { OnStart(); });
    OnClick(kStopButton, [this] { OnStop(); });
}

void CThreeKeyTestDlg::StyleLabels() {
    MenuPage::StyleLabels();
    for (const Key& key : kKeys)
        if (controls::CColorLabel* label = Label(key.stateText)) label->SetFontSize(kStateFontSize);
    for (int id : kKeyNames)
        if (controls::CColorLabel* label = Label(id)) label->SetFontSize(kStateFontSize);
    if (controls::CColorLabel* title = Label(kTitle)) title->SetFontSize(kTitleFontSize);
}

void CThreeKeyTestDlg::ShowKeyStates(std::uint8_t keyByte) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const bool pressed = (keyByte & kKeys[i].bit) == 0;
        lamps_[i].SetPressed(pressed);
        SetItemText(kKeys[i].stateText, pressed ? kPressedText : kReleasedText);
    }
}

void CThreeKeyTestDlg::OnStart() {
    if (worker_.Running()) return;
    stopRequested_ = false;
    showPosted_ = false;
    GetButton(kStartButton).Enable(false);
    worker_.Start([this](PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        while (w.ShouldRun()) {
            hart.SetRequestLength(0);
            // A failed poll is not reported: the display keeps its last state.
            if (!hart.RunHartCommand(kCommandKeys)) continue;
            latestKeys_ = hart.RecordSnapshot().keyStates[0];
            // The polls follow each other at once; one showing waits in the
            // queue at a time and shows the latest answer.
            if (showPosted_.exchange(true)) continue;
            ui::Post([this] {
                showPosted_ = false;
                if (!stopRequested_) ShowKeyStates(latestKeys_);
            });
        }
    });
}

void CThreeKeyTestDlg::OnStop() { StopKeyTest(); }

void CThreeKeyTestDlg::StopKeyTest() {
    stopRequested_ = true;
    worker_.Stop();
    if (IsCreated()) GetButton(kStartButton).Enable(true);
}

}  // namespace tvx::pages
