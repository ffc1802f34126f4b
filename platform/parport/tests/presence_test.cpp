/*
 * Checks the presence check from its table file to the port accesses it makes. LoadPresenceTable
 * reads the shipped table or a damaged copy, SimPortIo with a SimulatedFixture plays the hardware
 * and logs each access with its time, and RunPresenceCheck writes, pauses and reads status for
 * each step before a closing control write. CheckFixturePresent does both halves from a path, and
 * a table that fails to load must leave the log empty. ManualClock links the check's pauses to the
 * port's clock, so the logged times are exact and no test really waits.
 */
#include "parport_test_folder.h"

#include <tvx/parport/presence.h>
#include <tvx/parport/sim.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tvx::parport::AddressOf;
using tvx::parport::CheckFixturePresent;
using tvx::parport::LoadPresenceTable;
using tvx::parport::PortAccess;
using tvx::parport::PresenceResult;
using tvx::parport::PresenceTable;
using tvx::parport::Register;
using tvx::parport::RunPresenceCheck;
using tvx::parport::SimPortIo;
using tvx::parport::SimulatedFixture;
using tvx::parport::testing::ParportFolder;
using tvx::parport::testing::ShippedPresenceText;

// The port's clock stands still; the check's pauses move it, so the log
// shows each pause between a step's write and its read.
struct ManualClock {
    // Clock and Pause hand out functions that hold a pointer to this object, so it must stay in
    // place and outlive the port that was given its clock.
    std::chrono::milliseconds now{0};
    SimPortIo::Clock Clock() {
        return [this] { return now; };
    }
    tvx::parport::Pause Pause() {
        return [this](std::chrono::milliseconds time) { now += time; };
    }
};

// A fatal assertion cannot be used in a function that returns a value, so a failed load is
// recorded and an empty table is returned. Tests that index the steps depend on the table having
// loaded.
PresenceTable ShippedTable() {
    const tvx::parport::PresenceTableResult loaded = LoadPresenceTable(TVX_SHIPPED_PRESENCE_TABLE);
    EXPECT_TRUE(loaded.table) << loaded.message.english;
    return loaded.table.value_or(PresenceTable{});
}

// What the port must have seen: each step's write, its status read after
// its pause, then the closing control write.
std::vector<PortAccess> ExpectedLog(const PresenceTable& table, std::uint16_t base,
                                    const std::vector<std::uint8_t>& statuses) {
    std::vector<PortAccess> log;
    // Time moves only by the pauses. With 5 ms a step, the first write is at 0, its read and the
    // second write are both at 5, and the second read is at 10.
    std::chrono::milliseconds at{0};
    for (std::size_t k = 0; k < table.steps.size(); ++k) {
        const auto& step = table.steps[k];
        log.push_back({at, PortAccess::Kind::Out, AddressOf(base, step.reg), step.value});
        at += step.pause;
        // The at() call throws if there are fewer statuses than steps, so callers pass one for
        // each step.
        log.push_back({at, PortAccess::Kind::In, AddressOf(base, Register::Status), statuses.at(k)});
    }
    log.push_back({at, PortAccess::Kind::Out, AddressOf(base, Register::Control), table.closingControl});
    return log;
}

TEST(PresenceCheck, TheSimulatedFixtureAnswersTheShippedTableAtEveryBase) {
    const PresenceTable table = ShippedTable();
    ASSERT_FALSE(table.steps.empty());
    for (const std::uint16_t base : {std::uint16_t{0x378}, std::uint16_t{0x278}, std::uint16_t{0x3BC}}) {
        SCOPED_TRACE(base);
        ManualClock clock;
        SimPortIo port(base, SimulatedFixture(table), clock.Clock());
        const PresenceResult result = RunPresenceCheck(port, table, clock.Pause());
        // The statuses are judged twice: against mask and level here, and against the port's own
        // log at the end, which shows that the check reports what it really read.
        EXPECT_TRUE(result.present);
        EXPECT_FALSE(result.refusal);
        ASSERT_EQ(result.steps.size(), table.steps.size());
        std::vector<std::uint8_t> statuses;
        for (std::size_t k = 0; k < table.steps.size(); ++k) {
            EXPECT_TRUE(result.steps[k].holds) << "step " << k + 1;
            // Only the bits in the mask are compared. A status of 0x87 under mask 0x80 gives 0x80,
            // whatever the low bits say.
            EXPECT_EQ(result.steps[k].status & table.steps[k].mask, table.steps[k].level) << "step " << k + 1;
            statuses.push_back(result.steps[k].status);
        }
        EXPECT_EQ(port.Log(), ExpectedLog(table, base, statuses));
    }
}

TEST(PresenceCheck, TheLogIsWrittenOneLineAnAccess) {
    const PresenceTable table = ShippedTable();
    ManualClock clock;
    SimPortIo port(0x378, SimulatedFixture(table), clock.Clock());
    ASSERT_TRUE(RunPresenceCheck(port, table, clock.Pause()).present);
    const std::string text = port.LogText();
    // A line holds the time in milliseconds, the direction, the address and the value. Searching
    // backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(text.rfind("0 out 0x37A 0x00\n5 in 0x379 0x87\n5 out 0x37A 0x01\n10 in 0x379 0x8F\n", 0), 0u) << text;
    // Seven steps of 5 ms end at 35, where the last read and the closing control write share one
    // time because no pause lies between them.
    EXPECT_TRUE(text.ends_with("\n35 in 0x379 0x87\n35 out 0x37A 0x04\n")) << text;

    ParportFolder folder;
    ASSERT_TRUE(port.SaveLog(folder.Path() / "port.log"));
    std::ifstream in(folder.Path() / "port.log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
    // SaveLog does not create folders; it reports the failure through its return value.
    EXPECT_FALSE(port.SaveLog(folder.Path() / "no such folder" / "port.log"));
    // A write the port refused is marked with its errno.
    port.FailWrites(EIO);
    EXPECT_EQ(port.Out(0x378, 0x05), EIO);
    // The clock still stands at 35, and EIO is 5 on Linux. The refused write stays in the log with
    // the value that was attempted.
    EXPECT_TRUE(port.LogText().ends_with("\n35 out 0x378 0x05 failed 5\n")) << port.LogText();
    // The refused 0x05 did not reach the data register, so the read does not show it.
    EXPECT_EQ(port.In(0x378), 0x00);
    port.FailWrites(0);
}

// The simulated fixture keeps state between writes. This shows that ordinary channel writes, or a
// check given up partway, do not stop a later check from passing.
TEST(PresenceCheck, TheFixtureAnswersAgainAfterChannelWritesAndARestart) {
    const PresenceTable table = ShippedTable();
    ManualClock clock;
    SimPortIo port(0x378, SimulatedFixture(table), clock.Clock());
    ASSERT_TRUE(RunPresenceCheck(port, table, clock.Pause()).present);
    for (std::uint8_t channel = 0; channel < 32; ++channel) port.Out(0x378, channel);
    // The data register reads back the last of the 32 writes.
    EXPECT_EQ(port.In(0x378), 31);
    EXPECT_EQ(port.In(0x379), SimulatedFixture::kRestStatus);
    // A check broken off halfway, then a whole one.
    port.Out(AddressOf(0x378, table.steps[0].reg), table.steps[0].value);
    // Neither step's status is read and no closing write follows, so the next check starts from
    // the middle of a sequence.
    port.Out(AddressOf(0x378, table.steps[1].reg), table.steps[1].value);
    EXPECT_TRUE(RunPresenceCheck(port, table, clock.Pause()).present);
}

TEST(PresenceCheck, NoFixtureOrAWrongOneFailsAndStillRunsEveryStep) {
    const PresenceTable table = ShippedTable();
    // Keeps index 2 in range for the third-step case and keeps size() - 1 from wrapping around on
    // an empty table.
    ASSERT_GE(table.steps.size(), 3u);
    struct Case {
        const char* what;
        std::optional<std::size_t> wrongStep;   // nothing: no fixture, the lines float
    };
    const Case cases[] = {{"floating lines", std::nullopt},
                          {"wrong in the first step", 0},
                          {"wrong in the third step", 2},
                          {"wrong in the last step", table.steps.size() - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<SimulatedFixture> fixture;
        if (c.wrongStep) {
            PresenceTable wrong = table;
            // One line of the step's mask answers the other way.
            auto& step = wrong.steps[*c.wrongStep];
            // ANDing the mask with its own negative leaves its lowest set bit. For mask 0x78 that
            // is 0x08, so level 0x10 becomes 0x18. The changed bit lies inside the mask, so the
            // check is bound to compare it and the step must fail.
            step.level = static_cast<std::uint8_t>(step.level ^ (step.mask & (~step.mask + 1)));
            fixture.emplace(wrong);
        }
        ManualClock clock;
        SimPortIo port(0x378, fixture, clock.Clock());
        // The check gets the correct table, and only the fixture was built from the altered one.
        const PresenceResult result = RunPresenceCheck(port, table, clock.Pause());
        EXPECT_FALSE(result.present);
        ASSERT_EQ(result.steps.size(), table.steps.size());
        std::vector<std::uint8_t> statuses;
        for (std::size_t k = 0; k < table.steps.size(); ++k) {
            const std::uint8_t status = result.steps[k].status;
            statuses.push_back(status);
            if (!c.wrongStep) {
                EXPECT_EQ(status, 0xFF);
                // Floating lines read as all ones, so a step whose level equals its mask holds
                // even with no fixture: mask 0x80 with level 0x80 does, mask 0x78 with level 0x10
                // does not. That is why the result needs every step to hold.
                EXPECT_EQ(result.steps[k].holds, (0xFF & table.steps[k].mask) == table.steps[k].level);
            } else {
                EXPECT_EQ(result.steps[k].holds, k != *c.wrongStep) << "step " << k + 1;
            }
        }
        // The whole log is expected even after a failed step, including the closing control write
        // that puts the port back.
        EXPECT_EQ(port.Log(), ExpectedLog(table, 0x378, statuses));
    }
}

TEST(PresenceCheck, ADamagedTableIsRefusedByNameAndNothingReachesThePort) {
    const std::string shipped = ShippedPresenceText();
    // The edits below search for this exact text, so a change to the shipped table stops the test
    // here with a clear cause.
    ASSERT_NE(shipped.find("[STEP3]\nRegister=2\nValue=0x02\nPause=5\nMask=0x78\nLevel=0x10\n"), std::string::npos);
    // Changes the first match only, so a short pattern such as "Value=0x02" relies on [STEP3]
    // being the first section to hold it. If nothing matches, the text is returned unchanged,
    // since replace at npos would throw.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = shipped;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string step3 = "[STEP3]\nRegister=2\nValue=0x02\nPause=5\nMask=0x78\nLevel=0x10\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // The register decides a value's range: control takes up to 0x0F, so 0x12 is refused in step
    // 3, while data takes up to 0xFF, so step 6 is refused only at 0x100. Mask 0x7C adds bit 0x04,
    // which is no status line, and level 0x90 sets 0x80, which mask 0x78 leaves out. Steps must
    // agree with the sections in both directions: 8 lacks a section and 6 leaves one over.
    const Case cases[] = {
        {replaced(step3, "[STEP3]\nRegister=3\nValue=0x02\nPause=5\nMask=0x78\nLevel=0x10\n"),
         "[STEP3] Register: \"3\" is not a whole number from 0 to 2"},
        {replaced(step3, "[STEP3]\nRegister=1\nValue=0x02\nPause=5\nMask=0x78\nLevel=0x10\n"),
         "[STEP3] Register is 1: the status register takes no write"},
        {replaced("[CLOSE]\nControl=0x04\n", ""), "[CLOSE] Control is missing"},
        {replaced("Control=0x04", "Control="), "[CLOSE] Control is empty"},
        {replaced("Control=0x04", "Control=0x10"), "[CLOSE] Control: \"0x10\" is not a whole number from 0 to 0x0F"},
        {replaced("Value=0x02", "Value=0x12"), "[STEP3] Value: \"0x12\" is not a whole number from 0 to 0x0F"},
        {replaced("Value=0x02", "Value=0x0G"), "[STEP3] Value: \"0x0G\" is not a whole number"},
        {replaced("Value=0x02", "Value=2.0"), "[STEP3] Value: \"2.0\" is not a whole number"},
        {replaced("Value=0x02", "Value=nan"), "[STEP3] Value: \"nan\" is not a whole number"},
        {replaced("Value=0x02", "Value=0x02 ; 3"), "[STEP3] Value: \"0x02 ; 3\" is not a whole number"},
        {replaced("Value=0x02\n", "Value=0x\n02\n"), "[STEP3] Value is damaged"},
        {replaced("Value=0x80", "Value=0x100"), "[STEP6] Value: \"0x100\" is not a whole number from 0 to 0xFF"},
        {replaced("Value=0x02\nPause=5\n", "Value=0x02\n"), "[STEP3] Pause is missing"},
        {replaced("Value=0x02\nPause=5\n", "Value=0x02\nPause=1001\n"), "[STEP3] Pause: \"1001\" is not a whole number"},
        {replaced("Mask=0x78\nLevel=0x10", "Mask=0x00\nLevel=0x00"), "[STEP3] Mask must name status lines"},
        {replaced("Mask=0x78\nLevel=0x10", "Mask=0x7C\nLevel=0x10"), "[STEP3] Mask must name status lines"},
        {replaced("Mask=0x78\nLevel=0x10", "Mask=0x78\nLevel=0x90"), "[STEP3] Level has bits outside Mask"},
        {replaced(step3, ""), "[STEP3] is missing"},
        {replaced("Steps=7", "Steps=8"), "[STEP8] is missing"},
        {replaced("Steps=7", "Steps=6"), "[STEP7] is beyond Steps"},
        {replaced("Steps=7", "Steps=0"), "[PRESENCE] Steps: \"0\" is not a whole number from 1 to 64"},
        {replaced("Steps=7", "Steps=7000000000000000000000"), "[PRESENCE] Steps: \"7000000000000000000000\" is not"},
        {shipped.substr(0, shipped.find("[STEP5]")), "[STEP5] is missing"},
    };
    ParportFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::filesystem::path file = folder.Write(tvx::parport::kPresenceFileName, c.text);
        const tvx::parport::PresenceTableResult loaded = LoadPresenceTable(file);
        EXPECT_FALSE(loaded.table);
        // Several expected messages stop before the range, so the text is searched for and not
        // compared whole.
        EXPECT_NE(loaded.message.english.find("QuorvanePresence.ini " + c.message), std::string::npos)
            << loaded.message.english;
        EXPECT_EQ(loaded.message.chinese.rfind("QuorvanePresence.ini [", 0), 0u) << loaded.message.chinese;

        // The fixture has the correct table, so a check that ignored the damage could pass and be
        // noticed. The empty pause keeps the test from waiting.
        SimPortIo port(0x378, SimulatedFixture(ShippedTable()));
        const PresenceResult result = CheckFixturePresent(port, file, [](std::chrono::milliseconds) {});
        EXPECT_FALSE(result.present);
        ASSERT_TRUE(result.refusal);
        EXPECT_EQ(result.refusal->english, loaded.message.english);
        // The table is read and judged as a whole before the first write, so damage in a late
        // section also leaves the port untouched.
        EXPECT_TRUE(result.steps.empty());
        EXPECT_TRUE(port.Log().empty());
    }
}

TEST(PresenceCheck, AMissingOrUnreadableTableIsRefused) {
    ParportFolder folder;
    SimPortIo port;
    const PresenceResult missing =
        CheckFixturePresent(port, folder.Path() / tvx::parport::kPresenceFileName, [](std::chrono::milliseconds) {});
    EXPECT_FALSE(missing.present);
    ASSERT_TRUE(missing.refusal);
    EXPECT_EQ(missing.refusal->english, "QuorvanePresence.ini is missing");
    EXPECT_EQ(missing.refusal->chinese, "缺少 QuorvanePresence.ini");

    // A folder with the table's name exists but cannot be read as a file, whatever rights the test
    // runs with. It must give a different message from an absent table.
    std::filesystem::create_directory(folder.Path() / tvx::parport::kPresenceFileName);
    const tvx::parport::PresenceTableResult unreadable =
        LoadPresenceTable(folder.Path() / tvx::parport::kPresenceFileName);
    EXPECT_FALSE(unreadable.table);
    EXPECT_EQ(unreadable.message.english.rfind("Cannot read QuorvanePresence.ini: ", 0), 0u)
        << unreadable.message.english;
    EXPECT_TRUE(port.Log().empty());
}

// Other tests use the loaded table as their own reference, so a loader that misread it could agree
// with itself. The literal values here rule that out. Indexes start at 0, so steps[5] is [STEP6].
TEST(PresenceCheck, TheShippedTableReadsAsWritten) {
    const PresenceTable table = ShippedTable();
    ASSERT_EQ(table.steps.size(), 7u);
    EXPECT_EQ(table.steps[0].reg, Register::Control);
    EXPECT_EQ(table.steps[1].value, 0x01);
    EXPECT_EQ(table.steps[5].reg, Register::Data);
    EXPECT_EQ(table.steps[5].value, 0x80);
    EXPECT_EQ(table.steps[6].pause, 5ms);
    EXPECT_EQ(table.steps[6].mask, 0x80);
    EXPECT_EQ(table.steps[6].level, 0x80);
    EXPECT_EQ(table.closingControl, 0x04);
}

}  // namespace
