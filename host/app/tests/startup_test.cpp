// The start-up as the program runs it: HostApp::Startup with the window's
// own steps in their places. Each step's effect is looked at from every one
// of the window's steps, so a step left out of the road, or moved, shows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/host_app.h"
#include "fakes.h"
#include "test_folder.h"

namespace tvx::host {
namespace {

using testing::FakeLink;
using testing::FakePrompts;
using testing::TestFolder;

// What the steps have done so far.
struct Effects {
    std::string at;
    bool portsListed = false;    // ListComPorts
    bool locked = false;         // the single-instance lock
    bool settingsRead = false;   // Infor.sys read, the language asked and stored
    bool textsLoaded = false;    // the host texts
    bool placeholder = false;    // the placeholder menu
    bool portOpened = false;     // the saved port
    // Compares all members including `at`, so both the order of the steps and their effects must
    // match.
    bool operator==(const Effects&) const = default;
};

// GoogleTest prints a mismatch through this operator, which names the flags instead of showing raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Effects& e) {
    return os << e.at << ": ports " << e.portsListed << " lock " << e.locked << " settings " << e.settingsRead
              << " texts " << e.textsLoaded << " menu " << e.placeholder << " port " << e.portOpened;
}

// Stands in for the window during the start. Each callback takes a snapshot of everything done so
// far, so a step that runs too early shows as well as one that is late.
class RecordingWindow : public StartupWindow {
public:
    RecordingWindow(HostApp& app, FakeLink& link, FakePrompts& prompts, const TestFolder& folder)
        : app_(app), link_(link), prompts_(prompts), folder_(folder) {}

    void PortListMade() override { Record("ports"); }
    void InstanceLocked() override { Record("lock"); }
    void HostTextsLoaded() override { Record("texts"); }
    void SavedPortOpened() override { Record("port"); }

    std::vector<Effects> seen;

private:
    void Record(const char* at) {
        Effects e;
        e.at = at;
        // The test that compares these flags makes two ports present, so a full list has two
        // items.
        e.portsListed = app_.PortItems().size() == 2;
        // The lock is tested by trying to take it. If the app does not hold it yet, the probe gets
        // it and gives it back when Record returns, so the app can still lock afterwards.
        SingleInstanceLock probe;
        e.locked = probe.Acquire(folder_.Path()) == SingleInstanceLock::Result::AlreadyRunning;
        // The count must be exactly 1, so a second question would also clear the flag.
        e.settingsRead = prompts_.languageAsked == 1 && folder_.Exists("Infor.sys") && app_.LanguageId() == 0;
        e.textsLoaded = app_.Texts().title == "标题";
        // The size is checked first, which keeps the index 0 below valid.
        e.placeholder = app_.Menu().Panes().size() == 1 &&
                        app_.Menu().Panes()[0].button.caption == app_.Texts().placeholderCaption;
        e.portOpened = link_.OpenName() == "COM1" && app_.SelectedPort() == 0;
        seen.push_back(e);
    }

    // These are references, so the app, the fakes and the folder must outlive the window; the
    // tests declare it last.
    HostApp& app_;
    FakeLink& link_;
    FakePrompts& prompts_;
    const TestFolder& folder_;
};

TEST(HostAppStartup, EachStepHasItsEffectBeforeTheWindowsNextStep) {
    TestFolder folder;
    folder.WriteFile("Language/CHINESE.INI", "[MainFrame]\r\nTitle=标题\r\n[ListBtn]\r\nIDC_BUTTON1=设备\r\n");
    folder.WriteFile("DEVICE.CFG", "[MANUFACTURER 0x26]\r\n");
    FakeLink link;
    link.openable = {"COM1"};
    FakePrompts prompts;
    // The answer 0 selects Chinese, whose file above holds the title that Record looks for.
    prompts.languages = {0};
    HostAppOptions options;
    options.programFolder = folder.Path();
    options.runtimeFolder = folder.Path();
    options.ports.present = [](const std::string& path) { return path == "/dev/ttyS0" || path == "/dev/ttyS2"; };
    options.ports.deviceFolder = folder.Path() + "nodev";
    HostApp app(link, prompts, options);
    RecordingWindow window(app, link, prompts, folder);

    ASSERT_EQ(app.Startup(window), HostApp::StartResult::Ready);

    // Each row adds to the one before. Settings and texts both appear between "lock" and "texts";
    // the placeholder menu is still missing there and is present, with the open port, at "port".
    const std::vector<Effects> expected = {
        {"ports", true, false, false, false, false, false},
        {"lock", true, true, false, false, false, false},
        {"texts", true, true, true, true, false, false},
        {"port", true, true, true, true, true, true},
    };
    EXPECT_EQ(window.seen, expected);
}

// The port list is made before the lock is tried, so its callback still runs; a refusal must stop
// the start before any other.
TEST(HostAppStartup, ARefusedStartRunsNoStepOfTheWindowAfterThePortList) {
    TestFolder folder;
    SingleInstanceLock first;
    ASSERT_EQ(first.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    FakeLink link;
    FakePrompts prompts;
    HostAppOptions options;
    options.programFolder = folder.Path();
    options.runtimeFolder = folder.Path();
    options.ports.present = [](const std::string&) { return false; };
    options.ports.deviceFolder = folder.Path() + "nodev";
    HostApp app(link, prompts, options);
    RecordingWindow window(app, link, prompts, folder);
    EXPECT_EQ(app.Startup(window), HostApp::StartResult::AlreadyRunning);
    // A failed size check ends the test here, before seen[0] is read.
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0].at, "ports");
}

}  // namespace
}  // namespace tvx::host
