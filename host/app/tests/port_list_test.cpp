#include "app/port_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(HostAppPortList, OnlyTerminalDevicesArePresent) {
    TestFolder folder;
    folder.WriteFile("regular", "");
    ASSERT_EQ(mkfifo((folder.Path() + "fifo").c_str(), 0600), 0);
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    EXPECT_TRUE(SerialDevicePresent(name));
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
