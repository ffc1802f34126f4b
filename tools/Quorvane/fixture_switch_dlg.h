// The fixture switch's dialog: the start's checks (one running copy, the
// port, the fixture), then 32 channel buttons; a click writes the channel
// to the port.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel_button.h"
#include "fixture_switch.h"
#include "tvx/folders/single_instance.h"
#include "tvx/parport/port_io.h"
#include "tvx/parport/presence.h"
#include "tvx/parport/settings.h"
#include "tvx/parport/sim.h"

namespace tvx::fixture {

inline constexpr int kMainDialogId = 102;
inline constexpr int kBackgroundBitmapId = 131;
inline constexpr int kChannelOffIcon = 129;
inline constexpr int kChannelOnIcon = 130;
inline constexpr const char* kProgramName = "Quorvane";
inline constexpr const char* kLockName = "Quorvane";
inline constexpr const char* kCaption = "32路工装切换";
inline constexpr const char* kWarningCaption = "警告";
inline constexpr const char* kAlreadyRunningText = "程序正在运行!";
inline constexpr const char* kNoFixtureText = "没有找到专用工装!";

// The port the start opens, or why it could not.
struct PortStart {
    std::unique_ptr<parport::PortIo> io;
    parport::SimPortIo* sim = nullptr;   // io, when it is the simulated port
    std::string refusal;                 // the box's text when io is null
};

// What the dialog takes from outside: where the lock lies, how the port is
// opened (after the lock is held), the presence table and the pause.
struct FixtureEnvironment {
    std::string lockFolder;
    std::function<PortStart()> openPort;
    std::filesystem::path presenceTable;
    parport::Pause pause = parport::SleepFor;
};

class CFixtureSwitchDlg : public CTiledBkDialog {
public:
    enum class Ending { Running, AlreadyRunning, LockUnavailable, PortFailed, NoFixture };

    explicit CFixtureSwitchDlg(FixtureEnvironment environment);
    ~CFixtureSwitchDlg() override;

    Ending HowItStarted() const { return ending_; }
    parport::PortIo* Port() const { return port_.io.get(); }
    parport::SimPortIo* SimPort() const { return port_.sim; }
    CChannelButton& ChannelButton(int channel) { return buttons_.at(static_cast<std::size_t>(channel - 1)); }

    void ShowAllChannelsOff();
    void ShowChannelOn(int channel);
    // The write of `value`: 0, or the errno of a write the port refused.
    int SelectChannel(int value);

protected:
    bool OnInitDialog() override;
    void OnMouse(const char* what, const ui::MouseEvent& e) override;
    void OnContextCommand(int command) override;

private:
    bool Refuse(Ending ending, const std::string& text);
    void InitChannelButtons();
    void OnChannel(int channel);

    FixtureEnvironment environment_;
    folders::SingleInstanceLock lock_;
    PortStart port_;
    Ending ending_ = Ending::Running;
    std::array<CChannelButton, kChannels> buttons_;
};

}  // namespace tvx::fixture

namespace tvx::fixture {

// Opens the port that "Quorvane.ini" in `programFolder` names (the
// simulated one with `sim`), or says why not: the settings' refusal, or the
// device and the system's reason with the hint.
PortStart OpenFixturePort(const std::filesystem::path& programFolder, bool sim);

}  // namespace tvx::fixture
