// The vortex and float flowmeters and the other maker's transmitters as
// the tavrix-sim program: each prints its port and answers as itself, and
// takes the single-byte codes of its program folder's Keys.ini.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hart_link.h"
#include "indexed/indexed_commands.h"
#include "pressure/pressure_commands.h"
#include "sim_child.h"
#include "tvx/hart/request_keys.h"

namespace tvx::sim {
namespace vortex_pty_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using link::HartLink;
using testing::SimChild;
using testing::TempFolder;

TEST(FlowAndOtherMakerSimProgram, EachModelPrintsItsPortAndAnswersAsItself) {
    struct Case {
        const char* model;
        std::uint8_t maker;
        std::uint8_t type;
    };
    // One runtime folder serves the five programs in turn. Each child is destroyed at the end of
    // its loop pass, before the next one starts.
    const TempFolder runtime;
    ASSERT_FALSE(runtime.path.empty());
    for (const Case& c : {Case{"galvent", 0xC5, 0x60}, Case{"hostrane", 0xC5, 0x61}, Case{"ilvarin", 0xC5, 0x62},
                          Case{"mervale", 0x3A, 0x21}, Case{"norvel", 0x3A, 0x22}}) {
        SimChild child(runtime.path.string(), false, {"--model", c.model});
        const std::string port = child.Port();
        // rfind with start position 0 can match only at the beginning, so this asks whether the
        // port name starts with /dev/.
        ASSERT_EQ(port.rfind("/dev/", 0), 0u) << c.model << ": " << port;
        // Declared after the child, the link is destroyed before it, so the port is let go while
        // the program still exists.
        HartLink link;
        ASSERT_EQ(link.OpenCommPort(port), 1) << c.model;
        ASSERT_TRUE(link.Transact(0).ok) << c.model;
        const auto answer = link.Response();
        const Bytes data(answer.data().begin(), answer.data().end());
        // The maker and type codes are bytes 1 and 2 of the identity answer, so at least three
        // bytes must be there before they are indexed.
        ASSERT_GE(data.size(), 3u) << c.model;
        EXPECT_EQ(data[1], c.maker) << c.model;
        EXPECT_EQ(data[2], c.type) << c.model;
    }
}

TEST(FlowAndOtherMakerSimProgram, TheFolderGivesTheVortexByteAndTheLockAndReleaseCodes) {
    const TempFolder runtime, folder;
    ASSERT_FALSE(folder.path.empty());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // program reads it. The values are hexadecimal without a prefix: 11 is matched below by 0x11,
    // 22 by 0x22 and 33 by 0x33.
    std::ofstream(folder.path / "Keys.ini") << "[REQUEST KEYS]\r\nVortexParameterByte=11\r\nWriteLockCode=22\r\n"
                                               "WriteReleaseCode=33\r\n";
    // Gives the response code, or -1 when the transaction itself failed. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value. The answer stays in the link, so
    // callers can read its data afterwards.
    const auto code = [](HartLink& link, std::uint8_t command, const Bytes& request) {
        const bool ok = link.Transact(command, request).ok;
        EXPECT_TRUE(ok) << int{command};
        return ok ? link.Response().responseCode() : -1;
    };
    {
        SimChild child(runtime.path.string(), false, {"--model", "galvent", "--folder", folder.path.string()});
        const std::string port = child.Port();
        ASSERT_FALSE(port.empty());
        HartLink link;
        ASSERT_EQ(link.OpenCommPort(port), 1);
        // The long address starts with the low six bits of the maker code (0xC5 & 0x3F = 0x05),
        // then the type 0x60 and a three-byte device number.
        link.SetLongAddress({0x05, 0x60, 0x60, 0x00, 0x27});
        const auto working = [](std::uint8_t fixed) {
            Bytes r = pressure::GuardBytes();
            // Together with the two guard bytes this is the 14-byte form of parameter 17: channel
            // bits 0x05, then 2000 (0x07D0), -200 (0xFF38) and 40 (0x0028), the mode 2 and a 0.
            r.insert(r.end(), {17, fixed, 0, 0x05, 0x07, 0xD0, 0xFF, 0x38, 0x00, 0x28, 2, 0});
            return r;
        };
        EXPECT_EQ(code(link, 149, working(0x11)), rc::kSuccess);
        // The built-in byte must stop working once the folder names another one: the folder's
        // value replaces the default and is not accepted beside it.
        EXPECT_EQ(code(link, 149, working(hart::RequestKeys{}.vortexParameterByte)), rc::kInvalidSelection);
        ASSERT_EQ(code(link, 150, {}), rc::kSuccess);
        EXPECT_EQ(link.Response().data()[9], 2);
    }
    SimChild child(runtime.path.string(), false, {"--model", "mervale", "--folder", folder.path.string()});
    const std::string port = child.Port();
    ASSERT_FALSE(port.empty());
    HartLink link;
    ASSERT_EQ(link.OpenCommPort(port), 1);
    link.SetLongAddress({0x3A, 0x21, 0x21, 0x10, 0x07});
    const hart::RequestKeys defaults;
    // The third byte asks for the state, 1 to lock and 0 to release, and the fourth is the code
    // that allows it. The default code is tried first, while the transmitter is still unlocked.
    EXPECT_EQ(code(link, 145, {indexed::kWriteProtection, indexed::kNoUnit, 1, defaults.writeLockCode}), rc::kInvalidSelection);
    EXPECT_EQ(code(link, 145, {indexed::kWriteProtection, indexed::kNoUnit, 1, 0x22}), rc::kSuccess);
    ASSERT_EQ(code(link, 15, {}), rc::kSuccess);
    EXPECT_EQ(link.Response().data()[15], 1);
    // The release has to be accepted while protection is on, or the transmitter could not be
    // unlocked again. Byte 15 of the answer to command 15 shows the state after both steps.
    EXPECT_EQ(code(link, 145, {indexed::kWriteProtection, indexed::kNoUnit, 0, 0x33}), rc::kSuccess);
    ASSERT_EQ(code(link, 15, {}), rc::kSuccess);
    EXPECT_EQ(link.Response().data()[15], 0);
}

}  // namespace
}  // namespace vortex_pty_test
}  // namespace tvx::sim
