/*
 * Hands requests straight to a simulated transmitter and checks the reply bytes, the response code
 * and the state left behind. Single commands are table rows run by one parameterized test, each on
 * a fresh model, so no row sees the writes of another. Sequences, such as a write followed by its
 * read or a refusal that counts occurrences, keep one model for the whole test because the order
 * of calls matters there. Small helpers build the request bytes from floats, packed text and
 * guarded calibration blocks, and the same helpers often give the expected reply.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device_model.h"
#include "model_calls.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim {
namespace model_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::Kestrin;

// Gives the four bytes of a float as they travel in a frame, most significant first.
Bytes Float(float v) {
    Bytes out;
    wire::PutFloat(out, v);
    return out;
}
// Takes the first part by value, so calls can be nested to build a longer request without changing
// the pieces.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The model's answer to `command`: command 0 in a short frame, as a search
// sends it, every other in a long one.
Reply Answer(DeviceModel& m, std::uint8_t command, const Bytes& data = {}) {
    return m.handle(Request{command, data, command != 0});
}

// Packed text keeps six bits per character, so four characters fill three bytes. "ABCD" becomes
// 000001 000010 000011 000100, which regroups into 04 20 C4.
TEST(SimWire, PackedAsciiAndFloats) {
    Bytes packed;
    wire::PutPacked(packed, "ABCD", 4);
    EXPECT_EQ(packed, (Bytes{0x04, 0x20, 0xC4}));
    packed.clear();
    wire::PutPacked(packed, "pt-1", 8);
    EXPECT_EQ(packed.size(), 6u);
    // Lower case is raised to upper case and the text is filled with spaces to the asked length,
    // so eight characters always take six bytes.
    EXPECT_EQ(wire::GetPacked(packed, 0, 8), "PT-1    ");
    EXPECT_EQ(Float(1.0f), (Bytes{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(wire::GetFloat(Float(-2.5f), 0), -2.5f);
    EXPECT_EQ(wire::GetFloat(Bytes{1, 2}, 0), 0.0f) << "short input reads as 0, never past the end";
}

// Follows one model into fixed-current mode and out again. The trims 45 and 46 depend on that
// mode, so the order of the steps is what is tested.
TEST(SimFixedCurrent, ShownInCommandTwoAndVariableZeroUntilLeft) {
    DeviceModel m = Kestrin();
    ASSERT_EQ(Answer(m, 40, Float(20.0f)).responseCode, 0);
    EXPECT_EQ(wire::GetFloat(Answer(m, 2).data, 0), 20.0f);
    // Variable 0 is the loop current: its code, unit 39, then the same 20 mA that command 2
    // reports.
    EXPECT_EQ(Answer(m, 33, {0}).data, Cat({0, 39}, Float(20.0f)));
    EXPECT_EQ(Answer(m, 45, Float(20.01f)).responseCode, 0);
    // A request for 0 mA does not drive the loop to zero; it ends the mode, and the current
    // follows the measurement again.
    ASSERT_EQ(Answer(m, 40, Float(0.0f)).responseCode, 0);
    EXPECT_NE(wire::GetFloat(Answer(m, 2).data, 0), 20.0f);
    EXPECT_EQ(Answer(m, 46, Float(20.01f)).responseCode, rc::kNotInFixedCurrent);
}

// An unknown name gives an empty optional, which callers have to test before they use the model.
TEST(SimRegistry, KnowsTheBuiltInModels) {
    const auto names = ModelRegistry::Builtin().names();
    EXPECT_NE(std::find(names.begin(), names.end(), "kestrin"), names.end());
    EXPECT_FALSE(ModelRegistry::Builtin().make("no-such-model").has_value());
}

// One command, its request, the expected response code and data (or a check).
struct CommandCase {
    const char* name;
    std::uint8_t command;
    Bytes request;
    std::uint8_t code;
    // Without a value the reply data is not compared at all, while an empty byte vector demands a
    // reply that carries no data.
    std::optional<Bytes> data;
    // Runs after the command, so it sees the state the command left. An empty function is skipped.
    std::function<void(const InstrumentState&, const Reply&)> check;
};
// GoogleTest finds this overload by argument type and prints the row's name in a failure message
// instead of the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Kestrin without its live-value group (33, 200, 244, tested on their own),
// so that command 33 answers in the standard layout.
DeviceModel StandardKestrin() {
    // The standard handler for 33 is taken from a second model that holds only the standard
    // commands, because kestrin's own entry has replaced it. Removing 200 also makes that number
    // unknown, which the "unknown_command" row depends on.
    DeviceModel m = Kestrin();
    DeviceModel standard;
    AddStandardCommands(standard);
    m.commands[33] = standard.commands.at(33);
    m.commands.erase(200);
    m.commands.erase(244);
    return m;
}

// Carries no state of its own. The standard rows and the pressure rows further down both run
// through it.
class SimStandardCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SimStandardCommand, AnswersInTheStandardLayout) {
    // Built anew for each row, so a row may change the range, the tag or the protection without a
    // reset.
    DeviceModel m = StandardKestrin();
    const CommandCase& c = GetParam();
    const Reply reply = Answer(m, c.command, c.request);
    EXPECT_FALSE(reply.silent);
    EXPECT_EQ(reply.responseCode, c.code);
    if (c.data) {
        EXPECT_EQ(reply.data, *c.data);
    }
    if (c.check) c.check(m.state, reply);
}

// The rows start from a reading of 42.5 in unit 12, a range of 0..100 and sensor limits of
// -250..250. Command 35 takes the unit, then the upper value, then the lower one, and checks them
// against the sensor limits. A span of 1 is below the minimum of 2.5 but only draws a warning, and
// the new range is still stored. Command 40 refuses 3 and 30 mA yet accepts 0.5807, which lies
// below the lower bound.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimStandardCommand,
    ::testing::Values(
        CommandCase{"identity", 0, {}, 0, Bytes{254, 0xC5, 0x0A, 5, 5, 3, 12, 0x0A, 0, 0x12, 0x34, 0x56}, {}},
        CommandCase{"primary_variable", 1, {}, 0, Cat({12}, Float(42.5f)), {}},
        CommandCase{"current_and_percent", 2, {}, 0, std::nullopt,
                    [](const InstrumentState&, const Reply& r) {
                        // 42.5 on a 0..100 range is 42.5 percent, so the current is 4 + 16 * 0.425
                        // = 10.8 mA.
                        EXPECT_FLOAT_EQ(wire::GetFloat(r.data, 0), 10.8f);
                        EXPECT_FLOAT_EQ(wire::GetFloat(r.data, 4), 42.5f);
                    }},
        CommandCase{"dynamic_variables", 3, {}, 0, std::nullopt,
                    [](const InstrumentState&, const Reply& r) { EXPECT_EQ(r.data.size(), 4u + 5u + 5u); }},
        CommandCase{"polling_address", 6, {5}, 0, Bytes{5},
                    [](const InstrumentState& s, const Reply&) {
                        EXPECT_EQ(s.pollingAddress, 5);
                        // Any address other than 0 tried here parks the loop at 4 mA, although the
                        // reading alone would give 10.8 mA.
                        EXPECT_EQ(s.loopCurrent, 4.0f);
                        EXPECT_TRUE(s.deviceStatus & status::kConfigChanged);
                    }},
        CommandCase{"polling_address_over_15", 6, {16}, rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"message", 12, {}, 0, std::nullopt,
                    [](const InstrumentState&, const Reply& r) {
                        // 32 characters at six bits each make 24 bytes.
                        ASSERT_EQ(r.data.size(), 24u);
                        EXPECT_EQ(wire::GetPacked(r.data, 0, 32), "KESTRIN PRESSURE TRANSMITTER    ");
                    }},
        CommandCase{"tag_descriptor_date", 13, {}, 0, std::nullopt,
                    [](const InstrumentState&, const Reply& r) {
                        ASSERT_EQ(r.data.size(), 21u);
                        EXPECT_EQ(wire::GetPacked(r.data, 0, 8), "PT-101  ");
                        EXPECT_EQ(wire::GetPacked(r.data, 6, 16), "TEST BENCH PT   ");
                        // The tag takes 6 bytes and the descriptor 12, so the date starts at byte
                        // 18 as day, month and year less 1900: 16 December 2024.
                        EXPECT_EQ(Bytes(r.data.begin() + 18, r.data.end()), (Bytes{16, 12, 124}));
                    }},
        CommandCase{"sensor", 14, {}, 0,
                    Cat(Cat(Cat(Bytes{0x00, 0xBE, 0xEF, 12}, Float(250.0f)), Float(-250.0f)), Float(2.5f)), {}},
        CommandCase{"output", 15, {}, 0,
                    Cat(Cat(Cat(Cat(Bytes{0, 0, 12}, Float(100.0f)), Float(0.0f)), Float(0.5f)), Bytes{0, 0xC5}), {}},
        CommandCase{"final_assembly", 16, {}, 0, Bytes{0x0A, 0x1B, 0x2C}, {}},
        CommandCase{"write_final_assembly", 19, {1, 2, 3}, 0, Bytes{1, 2, 3},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.finalAssembly, 0x010203u); }},
        CommandCase{"variables_by_code", 33, {0, 1}, 0, Cat(Cat(Bytes{0, 12}, Float(42.5f)), Cat({1, 32}, Float(23.4f))),
                    {}},
        CommandCase{"variables_unknown_code", 33, {9}, rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"variables_without_codes", 33, {}, rc::kTooFewDataBytes, Bytes{}, {}},
        CommandCase{"damping", 34, Float(2.0f), 0, Float(2.0f),
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.damping, 2.0f); }},
        CommandCase{"damping_negative", 34, Float(-1.0f), rc::kTooSmall, Bytes{}, {}},
        CommandCase{"range", 35, Cat(Cat({12}, Float(200.0f)), Float(-10.0f)), 0,
                    Cat(Cat({12}, Float(200.0f)), Float(-10.0f)),
                    [](const InstrumentState& s, const Reply&) {
                        EXPECT_EQ(s.upperRange, 200.0f);
                        EXPECT_EQ(s.lowerRange, -10.0f);
                    }},
        CommandCase{"range_lower_too_high", 35, Cat(Cat({12}, Float(100.0f)), Float(260.0f)),
                    rc::kLowerRangeTooHigh, Bytes{}, {}},
        CommandCase{"range_lower_too_low", 35, Cat(Cat({12}, Float(100.0f)), Float(-300.0f)),
                    rc::kLowerRangeTooLow, Bytes{}, {}},
        CommandCase{"range_upper_too_high", 35, Cat(Cat({12}, Float(300.0f)), Float(0.0f)), rc::kUpperRangeTooHigh,
                    Bytes{}, {}},
        CommandCase{"range_both_out", 35, Cat(Cat({12}, Float(300.0f)), Float(-300.0f)), rc::kBothOutOfLimits,
                    Bytes{}, {}},
        CommandCase{"range_span_too_small_is_a_warning", 35, Cat(Cat({12}, Float(1.0f)), Float(0.0f)),
                    rc::kSpanTooSmall, std::nullopt,
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.upperRange, 1.0f); }},
        CommandCase{"upper_from_present_value", 36, {}, 0, Bytes{},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.upperRange, 42.5f); }},
        CommandCase{"lower_from_present_value_keeps_span", 37, {}, 0, Bytes{},
                    [](const InstrumentState& s, const Reply&) {
                        // The lower end moves from 0 to the reading, and the upper end moves with
                        // it to keep the span of 100. Command 36, by contrast, sets the upper end
                        // alone.
                        EXPECT_EQ(s.lowerRange, 42.5f);
                        EXPECT_EQ(s.upperRange, 142.5f);
                    }},
        CommandCase{"fixed_current", 40, Float(12.0f), 0, Float(12.0f),
                    [](const InstrumentState& s, const Reply&) {
                        // Three things change together: the mode, its bit in the device status and
                        // the loop current itself. Code that enters the mode has to keep them in
                        // step.
                        EXPECT_TRUE(s.currentFixed);
                        EXPECT_TRUE(s.deviceStatus & status::kCurrentFixed);
                        EXPECT_EQ(s.loopCurrent, 12.0f);
                    }},
        CommandCase{"fixed_current_too_large", 40, Float(30.0f), rc::kTooLarge, Bytes{}, {}},
        CommandCase{"fixed_current_too_small", 40, Float(3.0f), rc::kTooSmall, Bytes{}, {}},
        CommandCase{"special_test_current", 40, Float(0.5807f), 0, Float(0.5807f),
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.loopCurrent, 0.5807f); }},
        CommandCase{"self_test", 41, {}, 0, Bytes{}, [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.selfTests, 1); }},
        CommandCase{"reset", 42, {}, 0, Bytes{}, [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.resets, 1); }},
        CommandCase{"zero", 43, {}, 0, Bytes{}, [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.pv, 0.0f); }},
        CommandCase{"pv_unit", 44, {5}, 0, Bytes{5},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.pvUnit, 5); }},
        CommandCase{"trim_needs_fixed_current", 45, Float(4.01f), rc::kNotInFixedCurrent, Bytes{}, {}},
        CommandCase{"transfer_function", 47, {1}, 0, Bytes{1},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.transferFunction, 1); }},
        CommandCase{"transfer_function_unknown", 47, {7}, rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"additional_status", 48, {}, 0, Bytes(6, 0), {}},
        CommandCase{"sensor_serial", 49, {0, 0, 9}, 0, Bytes{0, 0, 9},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.sensorSerial, 9u); }},
        CommandCase{"preambles", 59, {8}, 0, Bytes{8},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.responsePreambles, 8); }},
        CommandCase{"preambles_too_few", 59, {4}, rc::kTooSmall, Bytes{}, {}},
        CommandCase{"unknown_command", 200, {}, rc::kNotImplemented, Bytes{}, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The write commands echo their request, and the matching reads must return the same bytes. That
// holds only for text already in upper case and padded to full length, which PutPacked ensures
// here.
TEST(SimStandardCommands, WritesRoundTripThroughTheReads) {
    DeviceModel m = Kestrin();
    Bytes tdd;
    wire::PutPacked(tdd, "FT-7", 8);
    wire::PutPacked(tdd, "FLOW LINE 7", 16);
    // Day, month and year complete the request: 6 + 12 + 3 = 21 bytes.
    tdd.insert(tdd.end(), {1, 2, 125});
    EXPECT_EQ(Answer(m, 18, tdd).data, tdd);
    EXPECT_EQ(Answer(m, 13).data, tdd);
    Bytes message;
    wire::PutPacked(message, "HELLO", 32);
    EXPECT_EQ(Answer(m, 17, message).responseCode, 0);
    EXPECT_EQ(Answer(m, 12).data, message);
    // Command 38 clears the configuration-changed flag the writes set.
    EXPECT_TRUE(m.state.deviceStatus & status::kConfigChanged);
    Answer(m, 38);
    EXPECT_FALSE(m.state.deviceStatus & status::kConfigChanged);
}

// Runs over the model's own command table, so a newly added command is covered as soon as it
// states its minimum length.
TEST(SimStandardCommands, ShortRequestsGetCodeFive) {
    DeviceModel m = Kestrin();
    for (const auto& [command, entry] : m.commands) {
        // A command that needs no data has no request that is too short, and the subtraction below
        // needs at least 1.
        if (entry.minRequestBytes == 0) continue;
        const Bytes tooShort(entry.minRequestBytes - 1, 0);
        EXPECT_EQ(Answer(m, command, tooShort).responseCode, rc::kTooFewDataBytes) << "command " << int(command);
    }
}

// Decides by the writes flag of each table entry: a flagged command must be refused with the
// protection code, and an unflagged one must not give that code, whatever else it answers. A new
// write command that lacks the flag is therefore treated as a read here.
TEST(SimStandardCommands, WriteProtectionRefusesEveryWrite) {
    DeviceModel m = Kestrin();
    m.state.writeProtect = 1;
    // A copy taken before the loop, to compare with the state once every command has been sent.
    const InstrumentState before = m.state;
    int writes = 0;
    for (const auto& [command, entry] : m.commands) {
        // Full minimum length, so a refusal can't be put down to a short request. Command 169
        // takes 1 as protection on, so this filling does not switch the protection off midway.
        const Bytes full(entry.minRequestBytes, 1);
        const Reply reply = Answer(m, command, full);
        if (entry.writes) {
            ++writes;
            EXPECT_EQ(reply.responseCode, rc::kWriteProtected) << "command " << int(command);
        } else {
            EXPECT_NE(reply.responseCode, rc::kWriteProtected) << "command " << int(command);
        }
    }
    // Keeps the test from passing on a table with few or no flagged commands.
    EXPECT_GT(writes, 10);
    EXPECT_EQ(m.state.tag, before.tag);
    EXPECT_EQ(m.state.damping, before.damping);
}

// Every device on a shared line hears command 11, so one with a different tag must stay silent and
// not send an error. The device that matches answers with the same identity data as command 0.
TEST(SimStandardCommands, ReadByTagAnswersOnlyToItsOwnTag) {
    DeviceModel m = Kestrin();
    Bytes tag;
    wire::PutPacked(tag, "PT-101", 8);
    const Reply mine = Answer(m, 11, tag);
    EXPECT_FALSE(mine.silent);
    EXPECT_EQ(mine.data, Answer(m, 0).data);
    Bytes other;
    wire::PutPacked(other, "PT-102", 8);
    EXPECT_TRUE(Answer(m, 11, other).silent);
}

TEST(SimStandardCommands, AModelCanAddItsOwnCommands) {
    DeviceModel m = Kestrin();
    // Kestrin already has a command 202, and setCommand replaces it. The handler never looks at
    // the request length; the 3 given with it as the minimum makes the model refuse the one-byte
    // request below with the too-few-bytes code.
    m.setCommand(202, {[](InstrumentState& s, const Request& r) {
                           Reply reply;
                           reply.data.assign(r.data.begin(), r.data.end());
                           reply.data.push_back(s.identity.deviceType);
                           return reply;
                       },
                       3, false});
    EXPECT_EQ(Answer(m, 202, {0x5A, 0xA5, 7}).data, (Bytes{0x5A, 0xA5, 7, 0x0A}));
    EXPECT_EQ(Answer(m, 202, {0x5A}).responseCode, rc::kTooFewDataBytes);
}

// ---- The pressure groups on the kestrin model ----

Bytes Guard() { return pressure::GuardBytes(); }
// A 201 request: guard, block, param1, param2, three (unit, value) pairs.
Bytes WriteBlock(std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0.0f, float v2 = 0.0f) {
    // The third pair keeps its default. The block takes 3 + 3 * 5 = 18 bytes, which makes 20 with
    // the guard.
    pressure::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {12, v1};
    b.pairs[1] = {12, v2};
    return Cat(Guard(), b.bytes());
}
// The index picks a point in a block that holds several; other blocks ignore it.
Bytes ReadBlock(std::uint8_t block, std::uint8_t index = 0) { return Cat(Guard(), {block, index, 0}); }

// Commands 132, 201 and 202 must start with the two guard bytes and are refused as an invalid
// selection without them. Blocks 17, 200 and 248 and point index 16 are refused too, while 255 can
// be read. A block that was never written is no error: it reads as its number followed by 17 zero
// bytes. The trims 130 and 131 carry no guard, only a unit and a float, and a value that is not a
// number is refused.
INSTANTIATE_TEST_SUITE_P(
    Pressure, SimStandardCommand,
    ::testing::Values(
        CommandCase{"module_data", 128, {}, 0, std::nullopt,
                    [](const InstrumentState&, const Reply& r) {
                        ASSERT_EQ(r.data.size(), 22u);
                        EXPECT_EQ(r.data[11], 3);
                        EXPECT_EQ(r.data[12], 0x25);
                    }},
        CommandCase{"module_write", 132, Cat(Cat(Cat(Guard(), {4, 0x31, 12}), Float(400.0f)), Float(-400.0f)), 0,
                    std::nullopt,
                    [](const InstrumentState& s, const Reply& r) {
                        // The reply is as long as the whole request, guard included: 2 + 3 + 4 + 4
                        // = 13 bytes.
                        EXPECT_EQ(r.data.size(), 13u);
                        EXPECT_EQ(pressure::ModuleCode(s), 4);
                        EXPECT_EQ(pressure::RangeCode(s), 0x31);
                        // The upper limit is the first of the two floats in the request.
                        EXPECT_EQ(s.sensorUpperLimit, 400.0f);
                    }},
        CommandCase{"module_write_without_guard", 132, Bytes(13, 0), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"alarm_selection", 162, {}, 0, Bytes{0}, {}},
        CommandCase{"write_alarm_selection", 163, {1}, 0, Bytes{1},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.alarmSelect, 1); }},
        CommandCase{"write_alarm_selection_2", 163, {2}, rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"write_protection", 169, {1}, 0, Bytes{1},
                    [](const InstrumentState& s, const Reply&) { EXPECT_EQ(s.writeProtect, 1); }},
        CommandCase{"device_id", 181, {0xAB, 0xCD, 0xEF}, 0, Bytes{0xAB, 0xCD, 0xEF},
                    [](const InstrumentState& s, const Reply&) {
                        EXPECT_EQ(s.identity.deviceId, (std::array<std::uint8_t, 3>{0xAB, 0xCD, 0xEF}));
                    }},
        CommandCase{"firmware_block", 202, ReadBlock(255), 0, Cat({255, 0x12}, Bytes(16, 0)), {}},
        CommandCase{"upper_trim", 130, Cat({237}, Float(0.05f)), 0, Cat({237}, Float(0.05f)),
                    [](const InstrumentState& s, const Reply&) {
                        // Block 0 records which trim was done: 0x08 after the upper one, 0x10
                        // after the lower one.
                        EXPECT_EQ(pressure::StoredCalBlock(s, 0).param1, 0x08);
                        const pressure::CalBlock b = pressure::StoredCalBlock(s, pressure::kUpperTrimBlock);
                        // The reply repeats the request's own unit, but the block is stored in
                        // unit 12: 0.05 MPa becomes 50 kPa. The conversion may round, hence the
                        // tolerance on the next check.
                        EXPECT_EQ(b.pairs[0].unit, 12);
                        EXPECT_NEAR(b.pairs[0].value, 50.0f, 1e-4);
                        EXPECT_FLOAT_EQ(b.pairs[1].value, 42.5f);   // the reading it replaced
                        EXPECT_NEAR(s.pv, 50.0f, 1e-4);
                    }},
        CommandCase{"lower_trim", 131, Cat({12}, Float(-1.0f)), 0, std::nullopt,
                    [](const InstrumentState& s, const Reply&) {
                        EXPECT_EQ(pressure::StoredCalBlock(s, 0).param1, 0x10);
                        EXPECT_FLOAT_EQ(pressure::StoredCalBlock(s, pressure::kLowerTrimBlock).pairs[0].value, -1.0f);
                    }},
        CommandCase{"trim_not_a_number", 130, Cat({12}, Bytes{0x7F, 0xC0, 0, 0}), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"trim_short", 131, {12, 0}, rc::kTooFewDataBytes, Bytes{}, {}},
        CommandCase{"block_never_written", 202, ReadBlock(3), 0, Cat({3}, Bytes(17, 0)), {}},
        CommandCase{"read_without_guard", 202, {0xA5, 0x00, 255, 0, 0}, rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"read_short", 202, Guard(), rc::kTooFewDataBytes, Bytes{}, {}},
        CommandCase{"read_block_17", 202, ReadBlock(17), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"read_block_248", 202, ReadBlock(248), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"read_point_16", 202, ReadBlock(4, 16), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"write_block", 201, WriteBlock(9, 0, 0, 1.5f), 0, WriteBlock(9, 0, 0, 1.5f),
                    [](const InstrumentState& s, const Reply&) {
                        EXPECT_EQ(pressure::StoredCalBlock(s, 9).pairs[0].value, 1.5f);
                    }},
        CommandCase{"write_without_guard", 201, Bytes(20, 0), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"write_block_200", 201, WriteBlock(200, 0, 0), rc::kInvalidSelection, Bytes{}, {}},
        CommandCase{"write_point_16", 201, WriteBlock(5, 16, 0), rc::kInvalidSelection, Bytes{}, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Block 5 holds several points. A write chooses the point by its first parameter and a read by the
// index, so the two must agree for a value to come back.
TEST(SimCalBlocks, WritesAreReadBackPerBlockAndPoint) {
    DeviceModel m = Kestrin();
    ASSERT_EQ(Answer(m, 201, WriteBlock(0, 0x24, 0x02)).responseCode, 0);
    // Writes the pairs (0, 100), (10, 101) and (20, 102). Point 0 is read only after all three are
    // written, so a model that kept just the last one would fail.
    for (std::uint8_t i = 0; i < 3; ++i) {
        ASSERT_EQ(Answer(m, 201, WriteBlock(5, i, 0, 10.0f * i, 100.0f + i)).responseCode, 0);
    }
    const Reply state = Answer(m, 202, ReadBlock(0));
    ASSERT_EQ(state.responseCode, 0);
    const Bytes written = WriteBlock(0, 0x24, 0x02);
    // The reply is the written request without its two guard bytes.
    EXPECT_EQ(state.data, Bytes(written.begin() + 2, written.end()));
    for (std::uint8_t i = 0; i < 3; ++i) {
        const pressure::CalBlock point = pressure::CalBlock::FromBytes(Answer(m, 202, ReadBlock(5, i)).data, 0);
        EXPECT_EQ(point.param1, i);
        EXPECT_EQ(point.pairs[0].value, 10.0f * i);
        EXPECT_EQ(point.pairs[1].value, 100.0f + i);
    }
    // A data block that is not a point block ignores the index.
    EXPECT_EQ(Answer(m, 202, ReadBlock(0, 7)).data, state.data);
    // The closing writes are answered and change nothing, the firmware byte included.
    for (std::uint8_t control : {249, 250, 251, 254, 255}) {
        EXPECT_EQ(Answer(m, 201, WriteBlock(control, 0, 0)).responseCode, 0) << int(control);
    }
    // The write to 255 carried 0 as its first parameter, yet the byte still reads 0x12.
    EXPECT_EQ(Answer(m, 202, ReadBlock(255)).data[1], 0x12);
    EXPECT_EQ(Answer(m, 202, ReadBlock(0)).data, state.data);
}

// Only the write is refused under protection. The last check shows that the refusal came before
// anything was stored, since the write carried 1.
TEST(SimCalBlocks, WriteProtectionRefusesBlockWritesNotReads) {
    DeviceModel m = Kestrin();
    m.state.writeProtect = 1;
    EXPECT_EQ(Answer(m, 201, WriteBlock(0, 1, 0)).responseCode, rc::kWriteProtected);
    EXPECT_EQ(Answer(m, 202, ReadBlock(0)).responseCode, 0);
    EXPECT_EQ(pressure::StoredCalBlock(m.state, 0).param1, 0);
}

// ---- The refusal plan ----

// The refusals, the commands sent in order and the codes answered.
struct RefusalCase {
    const char* name;
    // Fills the model's plan before the first command is sent, so counting starts at zero.
    std::function<void(RefusalPlan&)> plan;
    std::vector<std::uint8_t> commands;
    // One code for each command sent, in the same order; the two lists must be equally long
    // because the vectors are compared whole.
    std::vector<std::uint8_t> codes;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SimRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SimRefusal, AnswersThePlannedCodes) {
    DeviceModel m = Kestrin();
    const RefusalCase& c = GetParam();
    c.plan(m.refusals);
    std::vector<std::uint8_t> codes;
    // Sends no data, so rows can only use commands that succeed with an empty request.
    for (std::uint8_t command : c.commands) codes.push_back(Answer(m, command).responseCode);
    EXPECT_EQ(codes, c.codes);
}

// Occurrences are counted for each command number on its own. In "third_occurrence_only" the 13 in
// between does not count, so the fourth request, which is the third 12, gets 32. Without
// FromThenOn a refusal hits a single occurrence, and the command then answers normally again.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimRefusal,
    ::testing::Values(
        RefusalCase{"first_occurrence", [](RefusalPlan& p) { p.refuse(162, rc::kNotImplemented); },
                    {162, 162, 15}, {64, 0, 0}},
        RefusalCase{"third_occurrence_only", [](RefusalPlan& p) { p.refuse(12, rc::kBusy, 3); },
                    {12, 13, 12, 12, 12}, {0, 0, 0, 32, 0}},
        RefusalCase{"second_and_every_later", [](RefusalPlan& p) { p.refuse(15, rc::kWarning8, 2, Refusal::FromThenOn); },
                    {15, 15, 14, 15, 15}, {0, 8, 0, 8, 8}},
        RefusalCase{"two_commands", [](RefusalPlan& p) {
                        p.refuse(12, rc::kBusy);
                        // Counts only the 13s: the first passes and the second gets 16, whatever
                        // happens to command 12.
                        p.refuse(13, rc::kAccessRestricted, 2);
                    },
                    {12, 13, 13, 12}, {32, 0, 16, 0}},
        RefusalCase{"first_planned_wins", [](RefusalPlan& p) {
                        // Both entries match the second 16. The one added first answers, so the
                        // order of these two calls decides the code.
                        p.refuse(16, rc::kBusy, 1, Refusal::FromThenOn);
                        p.refuse(16, rc::kInvalidSelection, 2);
                    },
                    {16, 16}, {32, 32}},
        RefusalCase{"cleared", [](RefusalPlan& p) {
                        p.refuse(0, rc::kBusy);
                        p.clear();
                    },
                    {0}, {0}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A planned refusal takes the place of the command's work: the reply has a code but no data, and
// the stored value stays.
TEST(SimRefusalPlan, ARefusedWriteChangesNothingAndCarriesNoData) {
    DeviceModel m = Kestrin();
    m.refusals.refuse(19, rc::kBusy);
    const Reply refused = Answer(m, 19, {1, 2, 3});
    EXPECT_EQ(refused.responseCode, rc::kBusy);
    EXPECT_TRUE(refused.data.empty());
    EXPECT_EQ(m.state.finalAssembly, 0x0A1B2Cu);
    // The single refusal is used up by now, so the same request goes through and the three bytes
    // are stored as 0x010203.
    EXPECT_EQ(Answer(m, 19, {1, 2, 3}).responseCode, 0);
    EXPECT_EQ(m.state.finalAssembly, 0x010203u);
}

}  // namespace
}  // namespace model_test
}  // namespace tvx::sim
