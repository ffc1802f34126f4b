/*
 * Checks how the ppdev backend turns port addresses into ioctl requests, how it opens and releases
 * the device, and what it reports when a call is refused. Where a FakePpdev is passed to OpenPpdev
 * or OpenPort, it answers from its public fields and appends each call to a list; the test
 * compares that list whole, so an extra, absent or reordered call fails. The port calls the fake
 * again when it is destroyed, so the fake is declared first and must outlive it. One case makes
 * the real system calls, on paths that hold no parallel port.
 */
#include "parport_test_folder.h"

#include <tvx/parport/ppdev.h>
#include <tvx/parport/settings.h>

#include <fcntl.h>
#include <linux/ioctl.h>
#include <linux/ppdev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using tvx::parport::OpenPpdev;
using tvx::parport::PpdevOpenResult;

// The system calls as the backend makes them: each one noted, each result
// chosen by the test.
class FakePpdev final : public tvx::parport::PpdevSystem {
public:
    // The expected call lists spell this number out, as in "fstat 7" and "close 7", so the two
    // must change together.
    static constexpr int kFd = 7;

    std::vector<std::string> calls;
    int openFlags = 0;
    // Both errors are positive errno values with 0 for success; the methods return them negated,
    // which is how the backend expects a failure.
    int statError = 0;
    int openError = 0;
    mode_t kind = S_IFCHR;
    // Stat reports this major for the path, while Fstat reports openedMajor for the descriptor.
    // Setting them apart plays a path that was replaced between the check and the open.
    unsigned deviceMajor = tvx::parport::kPpdevMajor;
    unsigned openedMajor = tvx::parport::kPpdevMajor;   // what the descriptor turns out to be
    std::map<unsigned long, int> refused;               // request -> errno
    // Starting register contents. Writes change data and control, but no request changes status,
    // so a status read answers 0x5F until a test sets or refuses it.
    std::uint8_t data = 0x11;
    std::uint8_t status = 0x5F;
    std::uint8_t control = 0x0C;

    int Stat(const std::string& path, struct stat& info) override {
        calls.push_back("stat " + path);
        if (statError) return -statError;
        info = {};
        info.st_mode = kind | 0660;
        info.st_rdev = makedev(deviceMajor, 0);
        return 0;
    }
    int Open(const std::string& path, int flags) override {
        calls.push_back("open " + path);
        openFlags = flags;
        return openError ? -openError : kFd;
    }
    int Fstat(int fd, struct stat& info) override {
        calls.push_back("fstat " + std::to_string(fd));
        info = {};
        info.st_mode = S_IFCHR | 0660;
        info.st_rdev = makedev(openedMajor, 0);
        return 0;
    }
    // The request is noted before a refusal is looked up, so a refused one still shows in the
    // list. It then returns early, leaving the registers and the caller's byte untouched, which
    // lets a test notice a stale byte passed off as a reading.
    int Ioctl(int fd, unsigned long request, void* argument) override {
        auto* byte = static_cast<unsigned char*>(argument);
        std::string call = Name(request);
        // A written byte belongs in the note: 0xA5 sent to the data register gives "PPWDATA 0xA5".
        // A read's buffer holds nothing meaningful yet, so reads are noted by name alone.
        if (request == PPWDATA || request == PPWCONTROL) {
            char value[8];
            std::snprintf(value, sizeof value, " 0x%02X", *byte);
            call += value;
        }
        // A wrong descriptor is marked in the text instead of failing here, so the comparison of
        // the lists reports it.
        calls.push_back(call + (fd == kFd ? "" : " on a wrong descriptor"));
        if (const auto it = refused.find(request); it != refused.end()) return -it->second;
        if (request == PPWDATA) data = *byte;
        if (request == PPWCONTROL) control = *byte;
        if (request == PPRDATA) *byte = data;
        if (request == PPRSTATUS) *byte = status;
        if (request == PPRCONTROL) *byte = control;
        return 0;
    }
    int Close(int fd) override {
        calls.push_back("close " + std::to_string(fd));
        return 0;
    }

    static std::string Name(unsigned long request) {
        switch (request) {
            case PPEXCL: return "PPEXCL";
            case PPCLAIM: return "PPCLAIM";
            case PPRELEASE: return "PPRELEASE";
            case PPWDATA: return "PPWDATA";
            case PPRDATA: return "PPRDATA";
            case PPRSTATUS: return "PPRSTATUS";
            case PPWCONTROL: return "PPWCONTROL";
            case PPRCONTROL: return "PPRCONTROL";
            // A request the fake does not know still gets a distinct entry, so it cannot slip past
            // the comparison unseen.
            default: return "request " + std::to_string(request);
        }
    }
};

using Calls = std::vector<std::string>;

// The inner block ends the port's life before the last check, because the release and the close
// happen in its destructor.
TEST(PpdevPort, EachRegisterReachesItsRequestAtEveryBase) {
    for (const std::uint16_t base : {std::uint16_t{0x378}, std::uint16_t{0x278}, std::uint16_t{0x3BC}}) {
        SCOPED_TRACE(base);
        FakePpdev system;
        {
            PpdevOpenResult opened = OpenPpdev("/dev/parport0", base, false, system);
            ASSERT_TRUE(opened.port) << opened.failure.text.english;
            EXPECT_EQ(opened.port->Base(), base);
            EXPECT_EQ(system.openFlags, O_RDWR | O_CLOEXEC | O_NOCTTY);
            // The path is checked before it is opened and the descriptor is checked again before
            // the claim. Without the exclusive flag no PPEXCL is sent.
            EXPECT_EQ(system.calls, (Calls{"stat /dev/parport0", "open /dev/parport0", "fstat 7", "PPCLAIM"}));
            system.calls.clear();

            tvx::parport::PortIo& io = *opened.port;
            struct Access {
                const char* what;
                int offset;
                bool out;
                std::uint8_t value;    // written, or what the read must answer
                Calls calls;
            };
            // The rows run in order on one port and depend on each other: "data in" expects the
            // 0xA5 and "control in" the 0x0B that the rows before them wrote. An empty call list
            // means that the access must not reach the driver at all.
            const Access accesses[] = {
                {"data out", 0, true, 0xA5, {"PPWDATA 0xA5"}},
                {"data in", 0, false, 0xA5, {"PPRDATA"}},
                {"status in", 1, false, 0x5F, {"PPRSTATUS"}},
                {"status out is dropped", 1, true, 0x33, {}},
                {"control out", 2, true, 0x0B, {"PPWCONTROL 0x0B"}},
                {"control in", 2, false, 0x0B, {"PPRCONTROL"}},
                {"beyond control: dropped", 3, true, 0x01, {}},
                {"beyond control: nothing answers", 3, false, 0xFF, {}},
                {"below the base: nothing answers", -1, false, 0xFF, {}},
            };
            for (const Access& a : accesses) {
                SCOPED_TRACE(a.what);
                system.calls.clear();
                // The cast brings the int sum back to a 16-bit address. With base 0x378, offset 2
                // gives 0x37A and offset -1 gives 0x377.
                const auto port = static_cast<std::uint16_t>(base + a.offset);
                if (a.out) {
                    io.Out(port, a.value);
                } else {
                    EXPECT_EQ(io.In(port), a.value);
                }
                EXPECT_EQ(system.calls, a.calls);
            }
            // Dropped writes and reads that nothing answers do not count as failures.
            EXPECT_EQ(opened.port->Failure(), 0);
            // Cleared while the port is still open, so that what remains afterwards is the
            // destructor's work alone.
            system.calls.clear();
        }
        EXPECT_EQ(system.calls, (Calls{"PPRELEASE", "close 7"}));
    }
}

TEST(PpdevPort, ExclusiveRegistersBeforeTheClaim) {
    FakePpdev system;
    PpdevOpenResult opened = OpenPpdev("/dev/parport1", 0x378, true, system);
    ASSERT_TRUE(opened.port);
    // In ppdev the first claim registers the device, and exclusive use is a property of that
    // registration, so PPEXCL sent after PPCLAIM would come too late.
    EXPECT_EQ(system.calls, (Calls{"stat /dev/parport1", "open /dev/parport1", "fstat 7", "PPEXCL", "PPCLAIM"}));
}

TEST(PpdevPort, AFailedOpenNamesTheDeviceAndTheReasonAndGoesNoFurther) {
    struct Case {
        const char* what;
        void (*arrange)(FakePpdev&);
        bool exclusive;
        // This is 0 where no system call failed and the backend itself turned the device down for
        // its kind.
        int error;
        std::string chinese;
        std::string english;
        Calls calls;
    };
    const Calls opened{"stat /dev/parport0", "open /dev/parport0", "fstat 7"};
    // Takes the first list by value, so the shared list of opening calls stays unchanged for the
    // other rows.
    const auto plus = [](Calls calls, const Calls& more) {
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    // The call lists show where each attempt stops. A path of the wrong kind is turned down after
    // stat and is never opened. Once the descriptor exists, each failure must close it, but
    // without PPRELEASE, since the port was not claimed. In the last row stat sees the right major
    // and fstat sees 1, so only the second check catches the change.
    const Case cases[] = {
        {"no device", [](FakePpdev& s) { s.statError = ENOENT; }, false, ENOENT,
         "无法打开并口 /dev/parport0：没有那个文件或目录",
         "Cannot open the parallel port /dev/parport0: No such file or directory", {"stat /dev/parport0"}},
        {"gone before the open", [](FakePpdev& s) { s.openError = ENOENT; }, false, ENOENT,
         "无法打开并口 /dev/parport0：没有那个文件或目录",
         "Cannot open the parallel port /dev/parport0: No such file or directory",
         {"stat /dev/parport0", "open /dev/parport0"}},
        {"no permission", [](FakePpdev& s) { s.openError = EACCES; }, false, EACCES,
         "无法打开并口 /dev/parport0：权限不够", "Cannot open the parallel port /dev/parport0: Permission denied",
         {"stat /dev/parport0", "open /dev/parport0"}},
        {"busy", [](FakePpdev& s) { s.openError = EBUSY; }, false, EBUSY,
         "无法打开并口 /dev/parport0：设备或资源忙",
         "Cannot open the parallel port /dev/parport0: Device or resource busy",
         {"stat /dev/parport0", "open /dev/parport0"}},
        {"claim refused", [](FakePpdev& s) { s.refused[PPCLAIM] = EBUSY; }, false, EBUSY,
         "无法打开并口 /dev/parport0：设备或资源忙",
         "Cannot open the parallel port /dev/parport0: Device or resource busy", plus(opened, {"PPCLAIM", "close 7"})},
        {"exclusive registration refused", [](FakePpdev& s) { s.refused[PPEXCL] = EBUSY; }, true, EBUSY,
         "无法打开并口 /dev/parport0：设备或资源忙",
         "Cannot open the parallel port /dev/parport0: Device or resource busy", plus(opened, {"PPEXCL", "close 7"})},
        {"not a character device", [](FakePpdev& s) { s.kind = S_IFREG; }, false, 0,
         "无法打开并口 /dev/parport0：不是并口设备",
         "Cannot open the parallel port /dev/parport0: Not a parallel-port device", {"stat /dev/parport0"}},
        {"another driver's device", [](FakePpdev& s) { s.deviceMajor = 4; }, false, 0,
         "无法打开并口 /dev/parport0：不是并口设备",
         "Cannot open the parallel port /dev/parport0: Not a parallel-port device", {"stat /dev/parport0"}},
        {"replaced before the open", [](FakePpdev& s) { s.openedMajor = 1; }, false, 0,
         "无法打开并口 /dev/parport0：不是并口设备",
         "Cannot open the parallel port /dev/parport0: Not a parallel-port device", plus(opened, {"close 7"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each row, so one row's refusals and calls do not carry over into the
        // next.
        FakePpdev system;
        c.arrange(system);
        PpdevOpenResult result = OpenPpdev("/dev/parport0", 0x378, c.exclusive, system);
        EXPECT_FALSE(result.port);
        EXPECT_EQ(result.failure.device, "/dev/parport0");
        EXPECT_EQ(result.failure.error, c.error);
        EXPECT_EQ(result.failure.text.chinese, c.chinese);
        EXPECT_EQ(result.failure.text.english, c.english);
        EXPECT_EQ(system.calls, c.calls);
    }
}

TEST(PpdevPort, ARefusedRequestReadsAsAnEmptyBusAndIsKept) {
    FakePpdev system;
    PpdevOpenResult opened = OpenPpdev("/dev/parport0", 0x378, false, system);
    ASSERT_TRUE(opened.port);
    EXPECT_EQ(opened.port->In(0x379), 0x5F);
    // Two different errors are set so that the last checks can tell the first refusal from a later
    // one.
    system.refused[PPRSTATUS] = EIO;
    system.refused[PPWCONTROL] = ENXIO;
    EXPECT_EQ(opened.port->In(0x379), 0xFF);   // never the earlier 0x5F
    // A refused write says why; one the bus drops (the status register, an
    // address beyond the port) is no failure.
    EXPECT_EQ(opened.port->Out(0x37A, 0x04), ENXIO);
    EXPECT_EQ(opened.port->Out(0x379, 0x04), 0);
    EXPECT_EQ(opened.port->Out(0x37B, 0x04), 0);
    // A good write after the refusals returns 0, and the next line shows that it does not clear
    // the kept failure.
    EXPECT_EQ(opened.port->Out(0x378, 0x04), 0);
    EXPECT_EQ(opened.port->Failure(), EIO);     // the first refusal
    EXPECT_EQ(opened.port->Name().chinese, "/dev/parport0");
}

// With no system argument, OpenPpdev makes the real calls. /dev/null is a character device, so it
// passes the test of file kind and has to be turned down by its major number.
TEST(PpdevPort, TheRealCallsOpenNothingButAParallelPort) {
    struct Case {
        const char* device;
        std::string english;
    };
    const Case cases[] = {
        {"/dev/null", "Cannot open the parallel port /dev/null: Not a parallel-port device"},
        {"/dev/tvx-no-such-parport", "Cannot open the parallel port /dev/tvx-no-such-parport: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        PpdevOpenResult result = OpenPpdev(c.device, 0x378, false);
        EXPECT_FALSE(result.port);
        EXPECT_EQ(result.failure.text.english, c.english);
    }
}

// An errno without a Chinese wording of its own is shown as its number with the system's English
// text, as with ENOSPC, which is 28 on Linux. A number the system cannot describe either, such as
// 100000, leaves just the number.
TEST(PpdevPort, AnUnlistedErrorStillNamesItsReason) {
    const tvx::parport::Text text = tvx::parport::OpenFailureText("/dev/parport2", ENOSPC);
    EXPECT_EQ(text.english, "Cannot open the parallel port /dev/parport2: No space left on device");
    EXPECT_EQ(text.chinese, "无法打开并口 /dev/parport2：错误 28（No space left on device）");
    EXPECT_EQ(tvx::parport::OpenFailureText("/dev/parport2", 100000).english,
              "Cannot open the parallel port /dev/parport2: Error 100000");
}

// Follows the settings from file text to ioctl: the loaded device, base and exclusive flag must
// all show in the calls. The \r\n line ends also show that no carriage return stays attached to
// the device path.
TEST(PpdevPort, TheSettingsFileChoosesDeviceBaseAndExclusiveRegistration) {
    tvx::parport::testing::ParportFolder folder;
    const tvx::parport::PortSettingsResult loaded = tvx::parport::LoadPortSettings(folder.Write(
        tvx::parport::kSettingsFileName, "[PORT]\r\nDevice=/dev/parport1\r\nBase=0x278\r\nExclusive=1\r\n"));
    ASSERT_TRUE(loaded.settings) << loaded.message.english;
    FakePpdev system;
    {
        tvx::parport::OpenedPort opened = tvx::parport::OpenPort(*loaded.settings, folder.Path(), system);
        ASSERT_TRUE(opened.io);
        // The sim pointer is set only for the simulated port, so it is null here.
        EXPECT_FALSE(opened.sim);
        opened.io->Out(0x278, 0x1F);
        opened.io->Out(0x378, 0x01);   // the first port's address is none of this port's
        EXPECT_EQ(opened.io->In(0x279), 0x5F);
        opened.io->Out(0x27A, 0x04);
    }
    // The write to 0x378 has no entry, because base 0x278 covers 0x278 to 0x27A. The last two
    // entries come from the block's end, where the opened port is destroyed.
    EXPECT_EQ(system.calls, (Calls{"stat /dev/parport1", "open /dev/parport1", "fstat 7", "PPEXCL", "PPCLAIM",
                                   "PPWDATA 0x1F", "PPRSTATUS", "PPWCONTROL 0x04", "PPRELEASE", "close 7"}));
}

}  // namespace
