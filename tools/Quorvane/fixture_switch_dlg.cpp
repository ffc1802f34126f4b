/*
 * Runs the fixture switch's main dialog, from its start-up checks to the port write behind each
 * channel button. Start-up takes the single-instance lock, opens the port, checks that the fixture
 * is present and only then builds the buttons; a failed step shows its reason and closes the
 * dialog. A click marks the channel's icon, writes the channel's value to the port and takes the
 * mark back if the write fails. The port itself comes from a function in the environment, and the
 * opener at the end produces a result of the kind the dialog expects: an open port or a refusal
 * text.
 */
#include "fixture_switch_dlg.h"

#include <cstring>
#include <utility>

#include "about_box.h"
#include "ui/app.h"

namespace tvx::fixture {

CFixtureSwitchDlg::CFixtureSwitchDlg(FixtureEnvironment environment)
    : CTiledBkDialog(kMainDialogId, ui::ResourceSet{kProgramName}), environment_(std::move(environment)) {}

CFixtureSwitchDlg::~CFixtureSwitchDlg() = default;

// Returns false in every case so that OnInitDialog can leave with the refusal in one statement.
// The ending is recorded before the box appears and the dialog closes.
bool CFixtureSwitchDlg::Refuse(Ending ending, const std::string& text) {
    ending_ = ending;
    ui::MessageBox(GetWindow(), text, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
    EndDialog(ui::kIdCancel);
    return false;
}

bool CFixtureSwitchDlg::OnInitDialog() {
    tools::PrepareToolDialog(*this, kProgramName);
    // One running copy: a second one ends before it touches the port.
    switch (lock_.Acquire(environment_.lockFolder, kLockName)) {
    case folders::SingleInstanceLock::Result::Acquired:
        break;
    case folders::SingleInstanceLock::Result::AlreadyRunning:
        return Refuse(Ending::AlreadyRunning, kAlreadyRunningText);
    case folders::SingleInstanceLock::Result::Unavailable:
        return Refuse(Ending::LockUnavailable, "无法确认程序是否已在运行：" + lock_.Error());
    }
    if (environment_.openPort) port_ = environment_.openPort();
    // A missing `io` is the sign of failure, whether the opener refused or no opener was set; the
    // text shown is whatever `refusal` holds.
    if (!port_.io) return Refuse(Ending::PortFailed, port_.refusal);
    const parport::PresenceResult presence =
        parport::CheckFixturePresent(*port_.io, environment_.presenceTable, environment_.pause);
    // A table that cannot be read ends the program with its reason, never
    // with a half check.
    if (presence.refusal) return Refuse(Ending::NoFixture, presence.refusal->chinese);
    // Tested after the refusal, so this text appears only when the check itself ran and did not
    // find the fixture.
    if (!presence.present) return Refuse(Ending::NoFixture, kNoFixtureText);
    // The result is not checked: without the bitmap the tile stays unloaded, and the buttons paint
    // their default background. It is loaded before the buttons are set up, as they capture their
    // background from it when painted.
    Tile().Load(Resources(), kBackgroundBitmapId);
    SetText(kCaption);
    InitChannelButtons();
    SetStaysOnTop(true);
    return true;
}

void CFixtureSwitchDlg::InitChannelButtons() {
    for (int k = 1; k <= kChannels; ++k) {
        CChannelButton& b = ChannelButton(k);
        // Attaching comes before the icons are loaded further down, because LoadIcons takes the
        // resources of the button's owner dialog.
        b.Attach(*this, IdOfChannel(k));
        b.SetBackground(&Tile());
        // `k` is captured by value, so each handler keeps its own channel number after the loop
        // has moved on.
        OnClick(IdOfChannel(k), [this, k] { OnChannel(k); });
    }
    for (CChannelButton& b : buttons_) b.EnableTransparency(true);
    for (CChannelButton& b : buttons_) {
        // The 0 means no second icon, so a button looks the same at rest and under the mouse, and
        // the icon is left to tell on from off.
        b.LoadIcons(kChannelOffIcon, 0);
        b.ShiftColor(controls::kBkHover, 0, true);
        b.SetImageAlign(kImageAbove, true);
        b.SetFlatLook(true, false);
    }
}

void CFixtureSwitchDlg::ShowAllChannelsOff() {
    for (CChannelButton& b : buttons_) b.LoadIcons(kChannelOffIcon, 0);
}

void CFixtureSwitchDlg::ShowChannelOn(int channel) {
    // Channels are numbered from 1; others are turned away before they can pick a button.
    if (channel < 1 || channel > kChannels) return;
    ChannelButton(channel).LoadIcons(kChannelOnIcon, 0);
}

int CFixtureSwitchDlg::SelectChannel(int value) {
    // Without a port nothing is written and the result is 0, the same as for a write that
    // succeeded.
    if (!port_.io) return 0;
    ChannelSwitch::Hooks hooks;
    hooks.pause = environment_.pause;
    hooks.beginWait = [] { ui::BeginWaitCursor(); };
    hooks.endWait = [] { ui::EndWaitCursor(); };
    // The switch object lives for this one call, which blocks until both pauses have run.
    return ChannelSwitch(*port_.io, std::move(hooks)).Select(static_cast<std::uint8_t>(value));
}

void CFixtureSwitchDlg::OnChannel(int channel) {
    // Clearing every button first keeps at most one channel marked, with no need to remember which
    // was on before. The new mark is set before the write and its pauses.
    ShowAllChannelsOff();
    ShowChannelOn(channel);
    // A switch the port refused is not shown as made: no channel is shown
    // selected, and the box says which port failed and why.
    if (const int error = SelectChannel(channel - 1); error != 0) {
        ShowAllChannelsOff();
        ui::MessageBox(GetWindow(), SwitchFailureText(channel, port_.io->Name(), error), kWarningCaption,
                       ui::kMbOk | ui::kMbIconWarning);
    }
}

void CFixtureSwitchDlg::OnMouse(const char* what, const ui::MouseEvent&) {
    // A press on the body (the buttons take their own) drags the window.
    if (std::strcmp(what, "down") == 0) BeginMoveDrag();
}

void CFixtureSwitchDlg::OnContextCommand(int command) {
    if (command == tools::kAboutCommand) tools::ShowAbout(*this);
}

}  // namespace tvx::fixture

namespace tvx::fixture {

// Exactly one outcome is filled in: `io` on success, or `refusal` with the text for the dialog's
// warning box.
PortStart OpenFixturePort(const std::filesystem::path& programFolder, bool sim) {
    PortStart start;
    parport::PortSettingsResult settings = parport::LoadPortSettings(programFolder / parport::kSettingsFileName);
    if (!settings.settings) {
        start.refusal = settings.message.chinese;
        return start;
    }
    // Only the backend is replaced, after the settings have loaded, so an unreadable settings file
    // refuses the start in simulation too.
    if (sim) settings.settings->backend = parport::Backend::Sim;
    parport::OpenedPort opened = parport::OpenPort(*settings.settings, programFolder);
    if (!opened.io) {
        // The hint is given in either case, below the specific failure text when there is one.
        start.refusal = opened.failure ? opened.failure->text.chinese + "\n" + parport::OpenFailureHint().chinese
                                       : parport::OpenFailureHint().chinese;
        return start;
    }
    start.io = std::move(opened.io);
    start.sim = opened.sim;
    return start;
}

}  // namespace tvx::fixture
