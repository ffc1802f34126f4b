#include "app/port_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "test_folder.h"

namespace tvx::host {
namespace {

using testing::TestFolder;

TEST(HostAppPortList, ComNamesInOrderUpTo199ThenDevicesThenExtras) {
    TestFolder folder;
    // Names in the device folder; which of them count as present is the probe's say.
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm1", "ttyAMA0", "ttyUSBx", "ttyS5", "null"}) {
        folder.WriteFile(std::string("dev/") + name, "");
    }
    PortListOptions o;
    o.deviceFolder = folder.Path() + "dev";
    o.extraPorts = {"/dev/pts/7", folder.Path() + "dev/ttyACM0", "/dev/pts/9"};
    std::vector<std::string> probed;
    o.present = [&](const std::string& path) {
        probed.push_back(path);
        return path == "/dev/ttyS0" || path == "/dev/ttyS9" || path == "/dev/ttyS198" ||
               path == "/dev/ttyS199" || path == "/dev/ttyS2" || path == "/dev/pts/7" ||
               path.rfind("/dev/", 0) != 0;  // everything in the test folder
    };
    const std::string dev = folder.Path() + "dev/";
    const std::vector<std::string> expected = {
        "COM1", "COM3", "COM10", "COM199",
        dev + "ttyUSB2", dev + "ttyUSB10", dev + "ttyACM0", dev + "ttyAMA0", dev + "rfcomm1",
        "/dev/pts/7",
    };
    EXPECT_EQ(ListComPorts(o), expected);
    // COM200 (/dev/ttyS199) is never asked about.
    EXPECT_EQ(std::count(probed.begin(), probed.end(), "/dev/ttyS199"), 0);
}

// A fake /dev and /sys: the device nodes are links to /dev/null (a
// character device anyone may open), the kernel's view is the sysfs layout.
struct FakeTree {
    TestFolder folder;
    std::string dev = folder.Path() + "dev";
    std::string sys = folder.Path() + "sys";

    void Node(const std::string& name, const std::string& target = "/dev/null") const {
        const std::filesystem::path p = dev + "/" + name;
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::create_symlink(target, p);
    }
    void Tty(const std::string& name, bool device, const char* type = nullptr) const {
        const std::string base = "sys/class/tty/" + name;
        if (device) folder.WriteFile(base + "/device/uevent", "");
        if (type) folder.WriteFile(base + "/type", type);
    }
};

TEST(HostAppPortList, OnlyRealSerialPortsAndAnnouncedTerminalsOverAFakeTree) {
    FakeTree t;
    t.Node("ttyS0"), t.Tty("ttyS0", true, "4\n");   // a UART with a port: COM1
    t.Node("ttyS1"), t.Tty("ttyS1", true, "0\n");   // a UART without one: COM2
    t.Node("ttyS2"), t.Tty("ttyS2", true, "4\n");   // the console: COM3
    t.folder.WriteFile("sys/class/tty/console/active", "tty0 ttyS2\n");
    t.Node("ttyUSB0"), t.Tty("ttyUSB0", true);
    t.Node("ttyACM0"), t.Tty("ttyACM0", true);
    t.Node("ttyUSB1");                                  // a node the kernel reports nothing for
    t.Node("serial/by-id/usb-Maker_HART_Modem-if00-port0", "../../ttyUSB0");
    t.Node("pts/5");                                    // a terminal under /dev/pts is never scanned
    int m1 = -1, s1 = -1, m2 = -1, s2 = -1;
    char announced[128] = {}, unannounced[128] = {};
    ASSERT_EQ(openpty(&m1, &s1, announced, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&m2, &s2, unannounced, nullptr, nullptr), 0);

    PortListOptions o;
    o.deviceFolder = t.dev;
    o.sysFolder = t.sys;
    o.procFolder = t.folder.Path() + "proc";
    o.extraPorts = {announced};
    const std::vector<std::string> items = ListComPorts(o);

    const std::string byId = t.dev + "/serial/by-id/usb-Maker_HART_Modem-if00-port0";
    struct Case { std::string item; bool listed; };
    const Case cases[] = {
        {"COM1", true},                   // UART with a port
        {"COM2", false},                  // UART type 0
        {"COM3", false},                  // the system console
        {t.dev + "/ttyUSB0", true},       // USB, by its Linux name
        {t.dev + "/ttyACM0", true},       // ACM
        {byId, true},                     // the by-id link
        {t.dev + "/ttyUSB1", false},      // no serial driver behind it
        {t.dev + "/pts/5", false},
        {announced, true},                // a simulator announces it
        {unannounced, false},             // nobody does
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::count(items.begin(), items.end(), c.item), c.listed ? 1 : 0) << c.item;
    }
    EXPECT_EQ(items, (std::vector<std::string>{"COM1", t.dev + "/ttyUSB0", t.dev + "/ttyACM0", byId, announced}));

    // Without the console file, /proc/consoles names the console.
    std::filesystem::remove(t.sys + "/class/tty/console/active");
    t.folder.WriteFile("proc/consoles", "ttyS0                -W- (EC  p a)    4:64\n");
    const std::vector<std::string> again = ListComPorts(o);
    EXPECT_EQ(std::count(again.begin(), again.end(), "COM1"), 0);
    EXPECT_EQ(std::count(again.begin(), again.end(), "COM3"), 1);
    // The console is refused as an extra port too.
    EXPECT_FALSE(TerminalPresent(t.dev + "/ttyS0", PortRoots{t.dev, t.sys, t.folder.Path() + "proc"}));
    EXPECT_TRUE(SerialDevicePresent(byId, PortRoots{t.dev, t.sys, t.folder.Path() + "proc"}));
    for (int fd : {s1, m1, s2, m2}) close(fd);
}

TEST(HostAppPortList, StoredNamesAndTheItemTheySelect) {
    struct Case { const char* item; const char* stored; };
    const Case cases[] = {
        {"COM1", "COM1"}, {" COM9 ", "COM9"}, {"COM10", "\\\\.\\COM10"}, {"COM199", "\\\\.\\COM199"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/dev/pts/12", "/dev/pts/12"},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredPortName(c.item), c.stored) << c.item;

    const std::vector<std::string> items = {"COM1", "COM12", "/dev/ttyUSB0"};
    EXPECT_EQ(PortItemForStoredName(items, "\\\\.\\COM12"), 1);
    EXPECT_EQ(PortItemForStoredName(items, "COM1"), 0);
    EXPECT_EQ(PortItemForStoredName(items, "/dev/ttyUSB0"), 2);
    EXPECT_EQ(PortItemForStoredName(items, "COM2"), -1);
    EXPECT_EQ(PortItemForStoredName(items, "Not Found"), -1);
    EXPECT_EQ(PortItemForStoredName(items, ""), -1);
}

TEST(HostAppPortList, TheBoxShowsADeviceByItsOwnName) {
    struct Case { const char* item; const char* label; };
    const Case cases[] = {
        {"COM1", "COM1"}, {"COM199", "COM199"}, {"/dev/ttyUSB0", "ttyUSB0"}, {"/dev/ttyACM1", "ttyACM1"},
        {"/dev/pts/3", "pts/3"}, {"/dev/serial/by-id/usb-FTDI_A1-if00-port0", "usb-FTDI_A1-if00-port0"},
        {"/dev/", "/dev/"}, {"/tmp/pty", "/tmp/pty"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PortLabel(c.item), c.label) << c.item;
}

TEST(HostAppPortList, OnlyTerminalDevicesArePresent) {
    TestFolder folder;
    folder.WriteFile("regular", "");
    ASSERT_EQ(mkfifo((folder.Path() + "fifo").c_str(), 0600), 0);
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    EXPECT_TRUE(TerminalPresent(name));
    EXPECT_FALSE(SerialDevicePresent(name));   // no serial driver behind a pseudo-terminal
    EXPECT_FALSE(SerialDevicePresent(folder.Path() + "regular"));
    EXPECT_FALSE(SerialDevicePresent(folder.Path() + "fifo"));
    EXPECT_FALSE(SerialDevicePresent(folder.Path() + "missing"));
    EXPECT_FALSE(folder.Exists("missing"));

    PortListOptions o;
    o.deviceFolder = folder.Path();
    o.extraPorts = {name, folder.Path() + "fifo"};
    const auto items = ListComPorts(o);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), name);
    close(slave);
    close(master);
}

}  // namespace
}  // namespace tvx::host

namespace tvx::host {
namespace {

// Starts the simulator program as a child and reads the port it prints.
struct SimProcess {
    pid_t pid = -1;
    int in = -1;  // its standard input: closing it ends the simulator
    std::string port;

    SimProcess() {
        const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
        if (dir == nullptr) return;
        const std::string program = std::string(dir) + "/tavrix-sim";
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(program.c_str(), "tavrix-sim", "--stdin", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        FILE* out = fdopen(fromChild[0], "r");
        char line[256] = {};
        if (out && fgets(line, sizeof line, out) && std::strncmp(line, "PORT ", 5) == 0) {
            port = std::string(line + 5);
            while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
        }
        if (out) fclose(out);
    }
    ~SimProcess() {
        if (in >= 0) close(in);
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

TEST(HostAppPortList, AnnouncedSimulatorPorts) {
    TestFolder runtime;
    SimProcess sim;
    ASSERT_FALSE(sim.port.empty()) << "tavrix-sim did not start";
    runtime.WriteFile("tavrix-sim/" + std::to_string(sim.pid) + ".port", sim.port + "\n");
    runtime.WriteFile("tavrix-sim/" + std::to_string(getpid()) + ".port", "/dev/pts/998\n");  // not a simulator
    runtime.WriteFile("tavrix-sim/999999999.port", "/dev/pts/999\n");                        // ended long ago
    runtime.WriteFile("tavrix-sim/notes.txt", "/dev/pts/997\n");
    ::unsetenv("TAVRIX_SIM_PORT");
    const std::string folder = runtime.Path().substr(0, runtime.Path().size() - 1);
    EXPECT_EQ(AnnouncedSimulatorPorts(folder), std::vector<std::string>{sim.port});

    ::setenv("TAVRIX_SIM_PORT", "/dev/pts/41: /dev/pts/42", 1);
    EXPECT_EQ(AnnouncedSimulatorPorts(folder),
              (std::vector<std::string>{"/dev/pts/41", "/dev/pts/42", sim.port}));
    ::unsetenv("TAVRIX_SIM_PORT");

    // The simulator's terminal is listed (it is a terminal this user may open).
    PortListOptions o;
    o.deviceFolder = runtime.Path() + "nodev";
    o.extraPorts = AnnouncedSimulatorPorts(folder);
    const auto items = ListComPorts(o);
    EXPECT_NE(std::find(items.begin(), items.end(), sim.port), items.end());
}

// The simulator program writes its own notice into the runtime folder it
// finds (here the test's, through XDG_RUNTIME_DIR), in the form read here,
// and takes it away when it ends.
TEST(HostAppPortList, ARunningSimulatorIsFoundByItsOwnNotice) {
    TestFolder runtime;
    const std::string folder = runtime.Path().substr(0, runtime.Path().size() - 1);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::unsetenv("TAVRIX_SIM_PORT");
    std::string notice;
    {
        SimProcess sim;
        notice = "tavrix-sim/" + std::to_string(sim.pid) + ".port";
        if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
        ASSERT_FALSE(sim.port.empty()) << "tavrix-sim did not start";
        EXPECT_EQ(AnnouncedSimulatorPorts(folder), std::vector<std::string>{sim.port});
        EXPECT_EQ(runtime.ReadFile(notice), sim.port + "\n");
    }
    // Ended (its input closed and waited for): the notice is gone.
    EXPECT_TRUE(AnnouncedSimulatorPorts(folder).empty());
    EXPECT_FALSE(runtime.Exists(notice));
}

}  // namespace
}  // namespace tvx::host
