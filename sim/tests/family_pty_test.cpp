// The pressure-transmitter families on a pseudo-terminal: the tavrix-sim
// program with each model and with a program folder of its own, and the
// family layouts through the real master link.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"
#include "pressure/pressure_commands.h"
#include "sim_child.h"
#include "tvx/plugin/testing/damaged_files.h"

namespace tvx::sim {
namespace family_pty_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using link::HartLink;
using testing::SimChild;
using testing::TempFolder;

// Drives simulated transmitters over a pseudo-terminal with the real master link, so that the link
// and the models are tested together. One group of tests starts the simulator program as a child,
// takes the port name it prints and opens that port with a HartLink; given a folder option, the
// child also takes its request keys from there. The FamilyOnPty group keeps the simulator in this
// process instead, so a test can change the instrument's state between two requests. Apart from
// command 0, the requests need the long address to be set first.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Copies the bytes out of one local answer, so the result stays as it is when a later transaction
// replaces the link's response.
Bytes Data(const HartLink& link) {
    const auto answer = link.Response();
    return {answer.data().begin(), answer.data().end()};
}

TEST(FamilySimProgram, EachModelPrintsItsPortAndAnswersAsItself) {
    struct Case {
        const char* model;
        std::uint8_t type;
        std::uint8_t maker = 0xC5;
    };
    const TempFolder runtime;
    ASSERT_FALSE(runtime.path.empty());
    for (const Case& c : {Case{"savrent", 0x18}, Case{"ostrel", 0x16}, Case{"morvane_rp", 0x17},
                          Case{"lumvar", 0x14}, Case{"morvane", 0x15}, Case{"jorvale", 0x0A, 0x85},
                          Case{"lorvane", 0x0C, 0x85}, Case{"fenrow", 0x1C}, Case{"corvel", 0x43},
                          Case{"elvaro", 0x44}, Case{"brevant", 0x54}, Case{"dalvine", 0x55},
                          Case{"xarvel", 0x38}, Case{"ambrel", 0x39}}) {
        SimChild child(runtime.path.string(), false, {"--model", c.model});
        const std::string port = child.Port();
        // Searching backwards from position 0 can match at the start and nowhere else, so this is
        // a prefix test.
        ASSERT_EQ(port.rfind("/dev/", 0), 0u) << c.model << ": " << port;
        HartLink link;
        ASSERT_EQ(link.OpenCommPort(port), 1) << c.model;
        ASSERT_TRUE(link.Transact(0).ok) << c.model;
        EXPECT_EQ(Data(link).at(1), c.maker) << c.model;
        EXPECT_EQ(Data(link).at(2), c.type) << c.model;
    }
}

TEST(FamilySimProgram, TheFolderOptionGivesTheRequestKeysOfThatFolder) {
    const TempFolder runtime, folder;
    ASSERT_FALSE(folder.path.empty());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the child starts.
    std::ofstream(folder.path / "Keys.ini") << "[REQUEST KEYS]\r\nRequestGuard=12 34\r\nCopyGuard=56 78\r\n";
    SimChild child(runtime.path.string(), false, {"--model", "savrent", "--folder", folder.path.string()});
    const std::string port = child.Port();
    ASSERT_FALSE(port.empty());
    HartLink link;
    ASSERT_EQ(link.OpenCommPort(port), 1);
    // The first byte is the maker code cut to six bits, 0xC5 & 0x3F = 0x05; the second is
    // savrent's type 0x18, and the last three are the device's own number.
    link.SetLongAddress({0x05, 0x18, 0x18, 0x00, 0x01});
    ASSERT_TRUE(link.Transact(202, Bytes{0x12, 0x34, 9, 0, 0}).ok);
    EXPECT_EQ(link.Response().responseCode(), rc::kSuccess);
    ASSERT_TRUE(link.Transact(202, Bytes{0xA5, 0x5A, 9, 0, 0}).ok);
    EXPECT_EQ(link.Response().responseCode(), rc::kInvalidSelection);
    // A copy carries both pairs: RequestGuard in front, then the record number, then CopyGuard in
    // the two bytes after it. The padding brings it to 20 bytes, two of guard and eighteen of
    // block.
    Bytes copy = {0x12, 0x34, pressure::kCopySensorToBoard, 0x56, 0x78};
    copy.resize(20, 0);
    ASSERT_TRUE(link.Transact(201, copy).ok);
    EXPECT_EQ(link.Response().responseCode(), rc::kSuccess);
}

// The folder's Keys.ini damaged in the pair the program checks: the entry
// is refused whole and the program checks the default pair, as without the
// entry, never a pair made of a part of it.
TEST(FamilySimProgram, ADamagedRequestKeyOfTheFolderLeavesTheDefault) {
    using tvx::plugin::testing::Damage;
    const std::string keys = "[REQUEST KEYS]\r\nRequestGuard=12 34\r\nCopyGuard=56 78\r\n";
    const TempFolder runtime, folder;
    ASSERT_FALSE(folder.path.empty());
    // The response code of a read of block 9 with each guard.
    const auto codes = [&](const std::string& text) {
        tvx::plugin::testing::WriteBytes(folder.path / "Keys.ini", text);
        SimChild child(runtime.path.string(), false, {"--model", "savrent", "--folder", folder.path.string()});
        const std::string port = child.Port();
        EXPECT_FALSE(port.empty());
        HartLink link;
        EXPECT_EQ(link.OpenCommPort(port), 1);
        link.SetLongAddress({0x05, 0x18, 0x18, 0x00, 0x01});
        std::vector<int> out;
        // 12 00 and 01 00 are what a lenient parser would make of a value cut after its first byte
        // or its first digit, so both have to be refused.
        for (const Bytes& guard : {Bytes{0x12, 0x34}, Bytes{0x5A, 0x5A}, Bytes{0x12, 0x00}, Bytes{0x01, 0x00}}) {
            const bool ok = link.Transact(202, Cat(guard, {9, 0, 0})).ok;
            // A failed transaction gives -1, which no response code equals, so it cannot pass for
            // a refusal.
            out.push_back(ok ? link.Response().responseCode() : -1);
        }
        return out;
    };
    const std::vector<int> file = {rc::kSuccess, rc::kInvalidSelection, rc::kInvalidSelection, rc::kInvalidSelection};
    const std::vector<int> defaults = {rc::kInvalidSelection, rc::kSuccess, rc::kInvalidSelection, rc::kInvalidSelection};
    // The undamaged file and the file without the entry come first: they show that the four guards
    // tell the two pairs apart before the damaged texts are judged.
    ASSERT_EQ(codes(keys), file);
    ASSERT_EQ(codes("[REQUEST KEYS]\r\nCopyGuard=56 78\r\n"), defaults);
    std::vector<Damage> damages = tvx::plugin::testing::ValueDamages("RequestGuard", "12 34", "", "", "");
    // The length is passed because a string built from the bare literal would end at the first
    // NUL: 18 characters of text and two NULs make 20.
    damages.push_back({"a NUL-filled tail", "RequestGuard=12 34", std::string("RequestGuard=12 34\0\0", 20), false, ""});
    damages.push_back({"the file cut after the first byte", "RequestGuard=12 34", "RequestGuard=12", true, ""});
    for (const Damage& d : damages) EXPECT_EQ(codes(tvx::plugin::testing::Damaged(keys, d)), defaults) << d.what;
}

TEST(FamilySimProgram, FenrowTakesTheFenrowGuardOfTheFolder) {
    const TempFolder runtime, folder;
    ASSERT_FALSE(folder.path.empty());
    std::ofstream(folder.path / "Keys.ini") << "[REQUEST KEYS]\r\nFenrowGuard=12 34\r\n";
    SimChild child(runtime.path.string(), false, {"--model", "fenrow", "--folder", folder.path.string()});
    const std::string port = child.Port();
    ASSERT_FALSE(port.empty());
    HartLink link;
    ASSERT_EQ(link.OpenCommPort(port), 1);
    link.SetLongAddress({0x05, 0x1C, 0x1C, 0x00, 0x01});
    // The last four bytes are the float 12.0, 0x41400000, high byte first.
    const Bytes point = {3, 11, code::kUnitKpa, 0x41, 0x40, 0x00, 0x00};
    ASSERT_TRUE(link.Transact(135, Cat({0x12, 0x34}, point)).ok);
    EXPECT_EQ(link.Response().responseCode(), rc::kSuccess);
    EXPECT_EQ(Data(link).size(), 14u);
    // A freshly made RequestKeys holds the built-in pairs, so the test need not repeat their
    // values. The refusal below shows that the folder's pair replaces the default and does not
    // join it.
    const hart::KeyPair defaults = hart::RequestKeys{}.fenrowGuard;
    ASSERT_TRUE(link.Transact(135, Cat({defaults[0], defaults[1]}, point)).ok);
    EXPECT_EQ(link.Response().responseCode(), rc::kInvalidSelection);
}

// An in-process simulator of the model on its pseudo-terminal.
class FamilyOnPty : public ::testing::Test {
protected:
    void Start(const char* model, const link::LongAddress& address) {
        std::string error;
        sim = Simulator::StartModel(model, 0, &error);
        ASSERT_TRUE(sim) << error;
        ASSERT_EQ(link.OpenCommPort(sim->portPath()), 1);
        link.SetCarrierSource(sim->carrierSource());
        link.SetLongAddress(address);
    }
    // Records a failure when no answer came and returns 0xFF in that case, so a caller does not
    // read the code of an earlier response.
    std::uint8_t Code(std::uint8_t command, const Bytes& request) {
        const bool ok = link.Transact(command, request).ok;
        EXPECT_TRUE(ok) << int{command};
        return ok ? static_cast<std::uint8_t>(link.Response().responseCode()) : 0xFF;
    }
    // The link is declared after the simulator and so is destroyed first, while the simulator
    // whose carrier source it was given still exists.
    std::unique_ptr<Simulator> sim;
    HartLink link;
};

// Twelve bytes: two of guard, five single bytes, a float and a last byte.
Bytes UserUnit() {
    Bytes out = Cat(pressure::GuardBytes(), {1, 2, 3, 4, 5});
    wire::PutFloat(out, 2.0f);
    out.push_back(1);
    return out;
}

TEST_F(FamilyOnPty, OstrelOutputBlockAndWriteProtection) {
    Start("ostrel", {0x05, 0x16, 0x16, 0x00, 0x01});
    ASSERT_EQ(Code(238, UserUnit()), rc::kSuccess);
    EXPECT_EQ(Data(link), UserUnit());
    ASSERT_EQ(Code(239, {}), rc::kSuccess);
    const Bytes block = Data(link);
    ASSERT_EQ(block.size(), 19u);
    EXPECT_EQ(Bytes(block.begin() + 1, block.begin() + 6), (Bytes{1, 2, 3, 4, 5}));
    // Fifteen bytes lie between the short form of 12 and the long form of 20. The answer is still
    // kTooFewDataBytes, so a length in between is not taken as a short form with extra bytes.
    Bytes fifteen = UserUnit();
    fifteen.resize(15, 0);
    EXPECT_EQ(Code(238, fifteen), rc::kTooFewDataBytes);

    sim->updateState([](InstrumentState& s) { s.writeProtect = 1; });
    Bytes write9 = Cat(pressure::GuardBytes(), {9});
    // Padded to the full 20 bytes, so the refusal comes from the write protection and not from the
    // length.
    write9.resize(20, 0);
    EXPECT_EQ(Code(201, write9), rc::kWriteProtected);
    EXPECT_EQ(Code(238, UserUnit()), rc::kWriteProtected);
    EXPECT_EQ(Code(202, Cat(pressure::GuardBytes(), {9, 0, 0})), rc::kSuccess);
    EXPECT_EQ(Code(239, {}), rc::kSuccess);
}

TEST_F(FamilyOnPty, LumvarReadsTheSignalInCounts) {
    Start("lumvar", {0x05, 0x14, 0x14, 0x00, 0x01});
    Bytes window = Cat(pressure::GuardBytes(), Bytes(7, 0));
    wire::PutFloat(window, 4100.0f);
    wire::PutFloat(window, 0.0f);
    ASSERT_EQ(Code(142, window), rc::kSuccess);
    sim->updateState([](InstrumentState& s) {
        pressure::SetSensorSignal(s, {.millivolts = 938.43f, .reading = SignalSource::Reading::Counts});
    });
    ASSERT_EQ(Code(33, {4, 4, 4, 4}), rc::kSuccess);
    // Each of the four slots takes six bytes, a code, a unit and a float, so the last float starts
    // at 3 * 6 + 2 = 20. The value is 938.43 / 4100 * 262140, rounded to 60000.
    EXPECT_EQ(wire::GetFloat(Data(link), 20), 60000.0f);
}

TEST_F(FamilyOnPty, SavrentCopiesTheBoardsDataIntoTheSensor) {
    Start("savrent", {0x05, 0x18, 0x18, 0x00, 0x01});
    const hart::KeyPair pair = hart::CopyGuard();
    Bytes copy = Cat(pressure::GuardBytes(), {pressure::kCopyBoardToSensor, pair[0], pair[1]});
    copy.resize(20, 0);
    sim->updateState([](InstrumentState& s) { pressure::SetSensorRecord(s, {.type = 16, .sensorValid = 0, .boardValid = 1}); });
    ASSERT_EQ(Code(201, copy), rc::kSuccess);
    ASSERT_EQ(Code(202, Cat(pressure::GuardBytes(), {48, 0, 0})), rc::kSuccess);
    const Bytes record = Data(link);
    // Byte 1 is the sensor type, byte 2 the sensor's valid flag and byte 3 the board's. The
    // sensor's flag was set to 0 above, so its 1 here comes from the copy; byte 8 says that both
    // memories agree.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{48, 16, 1, 1}));
    EXPECT_EQ(record.at(8), 1);
}

}  // namespace
}  // namespace family_pty_test
}  // namespace tvx::sim
