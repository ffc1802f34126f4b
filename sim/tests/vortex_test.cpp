// The simulated vortex flowmeters (galvent, ilvarin) and the float
// flowmeter that shares their flow configuration (hostrane) through the
// in-process host of the plug-in tests: one table of requests and answers
// per command group.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_transact.h"
#include "level/level_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/texts/texts.h"
#include "vortex/vortex_commands.h"

namespace tvx::sim {
namespace vortex_test {
namespace {

using plugin::testing::ModelHost;
namespace fs = std::filesystem;
// The model tests' transaction helpers and request builders (named, so
// that a neighbour's helpers of the same names in a batch do not meet them).
using namespace testing;
using testing::DataVersion;
using testing::FloatAt;
using testing::Pair;

// The list includes hostrane, which takes 149 requests of 8 bytes where the other two take 14.
// Tests that loop over it choose the length by model.
const char* const kVortexModels[] = {"galvent", "hostrane", "ilvarin"};

Bytes Word(int value) {
    // The high byte goes first and negative values are in two's complement: 2000 gives 07 D0 and
    // -200 gives FF 38. A value that does not fit 16 bits is cut to its low 16.
    const auto bits = static_cast<std::uint16_t>(value);
    return {static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}
// A 149 request of `length` bytes: guard, parameter, byte 3, then the float
// (when given) at bytes 4 to 7, the rest 0.
Bytes Param(std::uint8_t number, std::uint8_t byte, std::size_t length, std::optional<float> value = std::nullopt) {
    Bytes r = Guarded({number, byte});
    if (value) r = Cat(r, Float(*value));
    // Padding brings the request to the length the instrument insists on. Guard, number, byte and
    // float already fill 8 bytes, so a length of 8 adds nothing after a float, and a shorter
    // length would cut it.
    r.resize(length, 0);
    return r;
}
// Parameter 17 in 14 bytes: the fixed byte, 0, channel bits, the three
// 16-bit values, the mode and 0.
Bytes Working(std::uint8_t fixed, std::uint8_t bits, int max, int min, int amplification, std::uint8_t mode) {
    // The maximum lies at bytes 6 and 7, the minimum at 8 and 9, the amplification at 10 and 11
    // and the mode at 12, which makes 14 bytes with the final 0.
    return Guarded(Cat(Cat(Cat(Bytes{17, fixed, 0, bits}, Word(max)), Cat(Word(min), Word(amplification))), Bytes{mode, 0}));
}
Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
    // An answer that is too short gives an empty slice, so the comparison in the test fails
    // instead of reading past the end.
    if (from + n > b.size()) return {};
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

TEST(FlowAndIndexedModels, EachHasItsPairInTheDeviceTable) {
    struct Case {
        const char* model;
        const char* word;
        std::uint8_t maker;
    };
    const fs::path table = ini::ResolvePath(fs::path(texts::ProgramFolder()) / "DEVICE.CFG");
    for (const Case& c : {Case{"galvent", "Galvent", 0xC5}, Case{"hostrane", "Hostrane", 0xC5},
                          Case{"ilvarin", "Ilvarin", 0xC5}, Case{"mervale", "Mervale", 0x3A},
                          Case{"norvel", "Norvel", 0x3A}}) {
        ModelHost host(c.model);
        // The codes for the lookup come from the model's own identity answer, so the test ties the
        // simulator and the device table together. A model with a changed type would no longer
        // find its entry.
        const Answer id = Transact(0);
        ASSERT_EQ(id.ok, 1) << c.model;
        EXPECT_EQ(id.data.at(1), c.maker) << c.model;
        const std::string section = texts::ManufacturerSection(id.data.at(1));
        char key[32];
        // Two upper-case hexadecimal digits are part of the key: type 0x60 looks up
        // DEVICE_DLL0x60, which must hold Galvent.dll.
        std::snprintf(key, sizeof key, "DEVICE_DLL0x%02X", id.data.at(2));
        EXPECT_EQ(ini::ReadString(table, section, texts::DeviceTypeKey(id.data.at(2)), "", 256), c.word) << c.model;
        EXPECT_EQ(ini::ReadString(table, section, key, "", 256), std::string(c.word) + ".dll") << c.model;
    }
    // The other maker's transmitters have a section of their own.
    EXPECT_FALSE(ini::ReadString(table, texts::ManufacturerSection(0x3A), "MANUFACTURER0x3A", "", 256).empty());
}

TEST(VortexModels, TheWorkingParametersAreEchoedAndAnsweredByTheVortexConfiguration) {
    ModelHost host("galvent");
    // The byte is asked for at run time and not written as a number, because the request keys can
    // be configured and the model compares with the one in force.
    const std::uint8_t fixed = hart::VortexParameterByte();
    const Bytes write = Working(fixed, 0x05, 2000, -200, 40, 2);
    ASSERT_EQ(write.size(), 14u);
    EXPECT_EQ(Slice(write, 6, 4), (Bytes{0x07, 0xD0, 0xFF, 0x38}));
    const Answer echo = Transact(149, write);
    ASSERT_EQ(echo.code, rc::kSuccess);
    EXPECT_EQ(echo.data, write);
    // Command 150 is accepted both without data and with the one-byte form, and must give the same
    // configuration for both.
    for (const Bytes& request : {Bytes{}, Bytes{vortex::kVortexConfigAfterChange}}) {
        const Answer config = Transact(150, request);
        ASSERT_EQ(config.code, rc::kSuccess);
        ASSERT_EQ(config.data.size(), vortex::kVortexConfigSize);
        // The answer has the channel bits at byte 2, the three 16-bit values at 3 to 8 and the
        // mode at 9. In the request the same fields start three bytes later, at byte 5.
        EXPECT_EQ(config.data[2], 0x05);
        EXPECT_EQ(Slice(config.data, 3, 6), (Bytes{0x07, 0xD0, 0xFF, 0x38, 0x00, 0x28}));
        EXPECT_EQ(config.data[9], 2);
    }
    // Ilvarin's parameter 17 leaves bytes 12 and 13 (it has no vortex mode).
    ModelHost ilvarin("ilvarin");
    // Transact takes no host, and from here on the requests are expected to reach the newer one.
    // The mode is noted before the write, which sends 7, so that the answer can be seen to keep
    // the old mode.
    const std::uint8_t mode = vortex::StoredVortexConfig(ilvarin.State()).mode;
    ASSERT_EQ(Transact(149, Working(fixed, 0x08, 900, 3, 12, 7)).code, rc::kSuccess);
    const Bytes config = Transact(150).data;
    // 900 is 03 84, 3 is 00 03 and 12 is 00 0C. Apart from the mode, the values of the write are
    // taken over as in galvent.
    EXPECT_EQ(Slice(config, 2, 8), (Bytes{0x08, 0x03, 0x84, 0x00, 0x03, 0x00, 0x0C, mode}));
}

// The medium pages: each page keeps its own values, and a page answers only
// its own.
TEST(VortexModels, EachMediumPageAnswersItsOwnValues) {
    for (const char* model : kVortexModels) {
        ModelHost host(model);
        const bool hostrane = std::string(model) == "hostrane";
        const std::size_t length = hostrane ? 8 : 14;
        ASSERT_EQ(Transact(149, Param(6, 2, length)).code, rc::kSuccess) << model;   // gas, volume flow
        // Parameters 11, 12 and 13 feed the gas page, while 8 feeds the liquid page. They are
        // written in one go before either page is read, so a page that mixed them up would show
        // it.
        const std::initializer_list<std::pair<std::uint8_t, float>> values = {{11, 1.5f}, {12, 0.4f}, {13, 300.0f}, {8, 0.85f}};
        for (const auto& [number, value] : values)
            ASSERT_EQ(Transact(149, Param(number, 0, length, value)).code, rc::kSuccess) << model;
        // Parameter 15 goes only to hostrane, whose liquid page ends in one more float.
        if (hostrane) {
            ASSERT_EQ(Transact(149, Param(15, 0, length, 2.7f)).code, rc::kSuccess);
        }
        // A page starts with its own number and the flow mode, here 2. The test writes no units,
        // so the ones expected here are those the model starts with.
        const Bytes gas = Cat(Cat(Bytes{1, 2}, Pair(vortex::kUnitKgPerM3, 1.5f)),
                              Cat(Pair(vortex::kUnitMpa, 0.4f), Pair(vortex::kUnitKelvin, 300.0f)));
        // The liquid page has the density with its unit and then a unit byte once more, 8 bytes in
        // all. With hostrane's extra float it is 12.
        Bytes liquid = Cat(Cat(Bytes{0, 2}, Pair(vortex::kUnitGramPerCm3, 0.85f)), Bytes{vortex::kUnitGramPerCm3});
        if (hostrane) liquid = Cat(liquid, Float(2.7f));
        EXPECT_EQ(Transact(144, {1}).data, gas) << model;
        EXPECT_EQ(Transact(144, {0}).data, liquid) << model;
        EXPECT_EQ(Transact(144, {1}).data, gas) << model << ": the gas page after the liquid one";
        // An unknown page is not refused: it answers its number and the flow mode, with no values
        // after them.
        EXPECT_EQ(Transact(144, {7}).data, (Bytes{7, 2})) << model;
    }
}

TEST(VortexModels, TheFlowConfigurationPlacesTheOutputsAsEachInstrumentDoes) {
    struct Case {
        const char* model;
        std::size_t length;
        std::uint8_t alarm, contact;
        Bytes at12;   // data 12 to 17
    };
    // 100.0 as a float is 42 C8 00 00. Ilvarin answers it whole at bytes 12 to 15, with the alarm
    // at 16 and the contact at 17. Hostrane has its two outputs at 14 and 15, where the low half
    // of the float would be, and zeros at 16 and 17. The expected bytes therefore differ although
    // both were given the same range.
    for (const Case& c : {Case{"ilvarin", 14, 1, 0, {0x42, 0xC8, 0x00, 0x00, 0x01, 0x00}},
                          Case{"hostrane", 8, 1, 1, {0x42, 0xC8, 0x01, 0x01, 0x00, 0x00}}}) {
        ModelHost host(c.model);
        // The four writes set separate parameters, and the single read that follows must show them
        // together.
        ASSERT_EQ(Transact(149, Param(2, 0, c.length, 100.0f)).code, rc::kSuccess) << c.model;
        ASSERT_EQ(Transact(149, Param(3, c.alarm, c.length)).code, rc::kSuccess) << c.model;
        ASSERT_EQ(Transact(149, Param(4, c.contact, c.length)).code, rc::kSuccess) << c.model;
        ASSERT_EQ(Transact(149, Param(14, 41, c.length)).code, rc::kSuccess) << c.model;   // litres
        const Answer flow = Transact(148);
        ASSERT_EQ(flow.code, rc::kSuccess) << c.model;
        ASSERT_EQ(flow.data.size(), vortex::kFlowConfigSize) << c.model;
        EXPECT_EQ(Slice(flow.data, 12, 6), c.at12) << c.model;
        EXPECT_EQ(flow.data[19], 41) << c.model;
        // The unit from parameter 14 is used in two places: byte 19 of the configuration and the
        // unit of variable 5, read by command 33.
        EXPECT_EQ(Transact(33, {5}).data.at(1), 41) << c.model << ": the totalized flow in that unit";
    }
    // Galvent has no flow configuration, so 148 is an unknown command to it and not a refused
    // selection.
    ModelHost galvent("galvent");
    EXPECT_EQ(Transact(148).code, rc::kNotImplemented);
}

TEST(VortexModels, TheBlockStoreOfTheFlowPages) {
    for (const char* model : kVortexModels) {
        ModelHost host(model);
        // Taken before the first block write and compared after the last, so the data blocks as
        // well as the closing ones must leave the version alone.
        const std::uint8_t version = DataVersion();
        // A block's pair follows the block number and its two parameters, so its unit is at byte 3
        // of the answer and its float at byte 4.
        ASSERT_EQ(Transact(201, Block(11, 0, 0, Pair(0, 1234.5f))).code, rc::kSuccess) << model;
        const Answer k = Transact(202, Read(11));
        ASSERT_EQ(k.code, rc::kSuccess) << model;
        EXPECT_FLOAT_EQ(FloatAt(k.data, 4), 1234.5f) << model;
        ASSERT_EQ(Transact(201, Block(12, 0, 0, Pair(0, 0.98f))).code, rc::kSuccess) << model;
        EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(12)).data, 4), 0.98f) << model;
        ASSERT_EQ(Transact(201, Block(10, 0, 0, Pair(57, 5.0f))).code, rc::kSuccess) << model;
        // Block 0 holds flags, so it is read first and written back with one bit added. Writing
        // 0x10 alone would clear the other bits of byte 2, and byte 1 has to be passed through as
        // well.
        const Bytes zero = Transact(202, Read(0)).data;
        ASSERT_EQ(zero.size(), 18u) << model;
        ASSERT_EQ(Transact(201, Block(0, zero[1], static_cast<std::uint8_t>(zero[2] | 0x10))).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(202, Read(0)).data.at(2) & 0x10, 0x10) << model;
        // Block 10 was written before block 0 and is read after it, so this also shows that the
        // flag write did not touch it.
        const Bytes ten = Transact(202, Read(10)).data;
        EXPECT_EQ(ten.at(3), 57) << model;
        EXPECT_FLOAT_EQ(FloatAt(ten, 4), 5.0f) << model;
        // Block 5 by index; 251 and 255 close and leave the version.
        ASSERT_EQ(Transact(201, Block(5, 15, 0, Cat(Pair(12, 300.0f), Pair(12, 1.02f)))).code, rc::kSuccess) << model;
        // Index 15 is the last one block 5 accepts. The second pair starts at byte 8, after three
        // header bytes and five of the first pair, so its float is at 9.
        EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(5, 15)).data, 9), 1.02f) << model;
        // Block 3 keeps its value in the first parameter and needs no pair.
        ASSERT_EQ(Transact(201, Block(3, 4)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(202, Read(3)).data.at(1), 4) << model;
        for (const std::uint8_t closing : {251, 255})
            ASSERT_EQ(Transact(201, Block(closing, 0x77, 0x66)).code, rc::kSuccess) << model;
        EXPECT_EQ(DataVersion(), version) << model;
        // The count is checked on both sides of command 240, so that the backup can only come from
        // that command and not from the block writes before it.
        EXPECT_EQ(vortex::Backups(host.State()), 0u);
        const Answer backup = Transact(240, pressure::GuardBytes());
        EXPECT_EQ(backup.code, rc::kSuccess) << model;
        EXPECT_EQ(backup.data, pressure::GuardBytes()) << model;
        EXPECT_EQ(vortex::Backups(host.State()), 1u) << model;
    }
}

TEST(VortexModels, TheVersionBlockAndTheSettingsAreSetPerTest) {
    ModelHost host("galvent");
    // The values go straight into the state and are then read back through commands. That lets a
    // test set up an instrument which no sequence of accepted writes would produce.
    InstrumentState& s = host.State();
    s.identity.softwareRevision = 0x0E;
    pressure::StoreCalBlock(s, {.blockNumber = 255, .param1 = 0x35, .param2 = 0x07});
    // The two flag bytes set here are the ones block 0 answers in bytes 1 and 2.
    level::SetCalFlags(s, 0x04, 0x12);
    // The record is fetched, changed in one field and stored again, so its other fields keep the
    // values the model started with. Mode 9 would be refused by command 149, but a read passes it
    // on unchanged.
    vortex::FlowRecord flow = vortex::StoredFlowRecord(s);
    flow.flowMode = 9;   // beyond the modes: what a page meets from a strange instrument
    vortex::SetFlowRecord(s, flow);
    s.pvUnit = 75;
    EXPECT_EQ(Transact(0).data.at(6), 0x0E);
    EXPECT_EQ(Slice(Transact(202, Read(255)).data, 1, 2), (Bytes{0x35, 0x07}));
    EXPECT_EQ(Slice(Transact(202, Read(0)).data, 1, 2), (Bytes{0x04, 0x12}));
    EXPECT_EQ(Transact(144, {0}).data.at(1), 9);
    EXPECT_EQ(Transact(1).data.at(0), 75);
}

TEST(VortexModels, TheRangeUnitIsKeptApartWhereTheInstrumentDoes) {
    struct Case {
        const char* model;
        bool apart;
    };
    for (const Case& c : {Case{"galvent", false}, Case{"hostrane", true}, Case{"ilvarin", true}}) {
        ModelHost host(c.model);
        const std::uint8_t pvUnit = host.State().pvUnit;
        // Command 35 carries the unit, the upper value and the lower value. Afterwards byte 2 of
        // the answer to 15 is the range unit and byte 0 of the answer to 1 is the unit of the
        // present value.
        ASSERT_EQ(Transact(35, Cat(Bytes{138}, Cat(Float(100.0f), Float(0.0f)))).code, rc::kSuccess) << c.model;
        EXPECT_EQ(Transact(15).data.at(2), 138) << c.model;
        EXPECT_EQ(Transact(1).data.at(0), c.apart ? pvUnit : 138) << c.model;
        // Now the other direction: command 44 sets the present value's unit to 17. Where the two
        // are kept apart the range stays at 138, while galvent has one unit for both and answers
        // 17 twice.
        ASSERT_EQ(Transact(44, {17}).code, rc::kSuccess) << c.model;
        EXPECT_EQ(Transact(1).data.at(0), 17) << c.model;
        EXPECT_EQ(Transact(15).data.at(2), c.apart ? 138 : 17) << c.model;
    }
    ModelHost host("hostrane");
    // Parameter 10 is a second way to set hostrane's range unit, here in its 8-byte form without a
    // float.
    ASSERT_EQ(Transact(149, Param(10, 131, 8)).code, rc::kSuccess);
    EXPECT_EQ(Transact(15).data.at(2), 131);
}

TEST(VortexModels, TheVortexSignalsVariablesWithTheirUnitsAndSequences) {
    ModelHost host("galvent");
    vortex::SetVariable(host.State(), vortex::kVariableAmplification, 0x25, 32.0f);
    vortex::SetVariable(host.State(), vortex::kVariableChannel, code::kUnitNone, 3.0f);
    // The script has two values for three reads, so the third must repeat 150.
    vortex::ScriptVariable(host.State(), vortex::kVariableFrequency, {100.0f, 150.0f});
    std::vector<float> frequencies;
    for (int i = 0; i < 3; ++i) {
        // Slots take six bytes each: variable 4 at byte 0, variable 6 at byte 12 and variable 7 at
        // byte 18. The units are one byte into a slot and the floats two bytes.
        const Answer signal = Transact(33, {4, 2, 6, 7});
        ASSERT_EQ(signal.code, rc::kSuccess);
        ASSERT_EQ(signal.data.size(), 24u);
        EXPECT_EQ(signal.data[0], 4);
        EXPECT_EQ(signal.data[1], vortex::kUnitHertz);
        EXPECT_EQ(signal.data[13], 0x25) << "slot 3's unit: voltage 5, actual mode 2";
        EXPECT_FLOAT_EQ(FloatAt(signal.data, 14), 32.0f);
        EXPECT_FLOAT_EQ(FloatAt(signal.data, 20), 3.0f);
        frequencies.push_back(FloatAt(signal.data, 2));
    }
    EXPECT_EQ(frequencies, (std::vector<float>{100.0f, 150.0f, 150.0f}));
    // The unit byte of the amplification packs two numbers: the mode 2 in the high half and the
    // voltage 5 in the low half, giving 0x25.
    EXPECT_EQ(vortex::AmplificationUnit(5, 2), 0x25);

    // The float flowmeter's overflow count is variable 12.
    ModelHost hostrane("hostrane");
    vortex::SetVariable(hostrane.State(), 12, code::kUnitNone, 7.0f);
    // Variable 5 sits in the third slot, from byte 12, and 12 in the fourth, from byte 18. The
    // value 812 is what the model starts with, since nothing has written the total yet.
    const Answer monitor = Transact(33, {2, 0, 5, 12});
    ASSERT_EQ(monitor.code, rc::kSuccess);
    ASSERT_EQ(monitor.data.size(), 24u);
    EXPECT_EQ(monitor.data[12], 5);
    EXPECT_EQ(monitor.data[13], vortex::kUnitCubicMetre);
    EXPECT_FLOAT_EQ(FloatAt(monitor.data, 14), 812.0f);
    EXPECT_EQ(monitor.data[18], 12);
    EXPECT_FLOAT_EQ(FloatAt(monitor.data, 20), 7.0f);
    // The totalizer reset empties variable 5.
    ASSERT_EQ(Transact(143, pressure::GuardBytes()).code, rc::kSuccess);
    EXPECT_FLOAT_EQ(FloatAt(Transact(33, {5}).data, 2), 0.0f);
}

TEST(VortexModels, ARefusalPlanFailsExactlyThePlannedTransaction) {
    ModelHost host("ilvarin");
    // The plan counts transactions of command 149 alone: the reads by 144 in between do not use it
    // up, and the second write is the one refused.
    host.Model().refusals.refuse(149, rc::kAccessRestricted, 2);
    std::vector<int> codes, modes;
    for (const std::uint8_t mode : {1, 2, 3}) {
        codes.push_back(Transact(149, Param(6, mode, 14)).code);
        // Reading after each write shows the mode as it stands: 1, still 1 after the refusal, then
        // 3.
        modes.push_back(Transact(144, {0}).data.at(1));
    }
    EXPECT_EQ(codes, (std::vector<int>{rc::kSuccess, rc::kAccessRestricted, rc::kSuccess}));
    EXPECT_EQ(modes, (std::vector<int>{1, 1, 3})) << "the refused write changed nothing";
}

TEST(VortexModels, WriteProtectedTheWritesAnswerSevenAndTheReadsStillAnswer) {
    for (const char* model : kVortexModels) {
        ModelHost host(model);
        const bool hostrane = std::string(model) == "hostrane";
        host.State().writeProtect = 1;
        // Copied after protection is switched on, so that a later difference can only come from
        // one of the writes.
        const auto before = host.State().custom;
        struct Case {
            int command;
            Bytes request;
        };
        // The length fits the model, so that the answer is about protection and not about the size
        // of the request.
        const Case writes[] = {{149, Param(6, 1, hostrane ? 8 : 14)},
                               {201, Block(10, 0, 0, Pair(57, 3.0f))},
                               {143, pressure::GuardBytes()},
                               {240, pressure::GuardBytes()},
                               {139, Guarded(Cat(Pair(57, 90.0f), Pair(57, 10.0f)))},
                               {173, Bytes(22, 0x41)},
                               {129, Bytes(11, 1)}};
        for (const Case& c : writes) EXPECT_EQ(Transact(c.command, c.request).code, rc::kWriteProtected) << model << " " << c.command;
        EXPECT_EQ(host.State().custom, before) << model;
        // A vector, because the list depends on the model: hostrane is not asked for the vortex
        // configuration (150), nor galvent for the flow configuration (148), which it does not
        // implement.
        std::vector<Case> reads = {{144, {1}}, {202, Read(10)}, {138, {}}, {33, {2, 0}}};
        if (!hostrane) reads.push_back({150, {}});
        if (std::string(model) != "galvent") reads.push_back({148, {}});
        for (const Case& c : reads) EXPECT_EQ(Transact(c.command, c.request).code, rc::kSuccess) << model << " " << c.command;
    }
}

// Requests the instruments refuse; none of them changes anything.
TEST(VortexModels, BadRequestsAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::uint8_t fixed = hart::VortexParameterByte();
    struct Case {
        const char* model;
        int command;
        Bytes request;
        std::uint8_t code;
        const char* what;
    };
    // Most rows have one thing wrong and the rest valid, so the code can be traced to it. The row
    // without the guard swaps the two guard bytes for zeros and keeps the length of 14, and the
    // wrong fixed byte has its bits inverted so that it can never equal the right one. Wrong
    // lengths answer kTooFewDataBytes whether short or long. Values outside a range, or parameters
    // that belong to another model, answer kInvalidSelection.
    const Case cases[] = {
        {"galvent", 149, Param(6, 1, 8), rc::kTooFewDataBytes, "an 8-byte write to a 14-byte instrument"},
        {"hostrane", 149, Param(6, 1, 14), rc::kTooFewDataBytes, "a 14-byte write to an 8-byte instrument"},
        {"galvent", 149, Working(static_cast<std::uint8_t>(fixed ^ 0xFF), 0x05, 2000, -200, 40, 2), rc::kInvalidSelection,
         "a wrong fixed byte"},
        {"galvent", 149, Cat({0, 0}, Slice(Param(6, 1, 14), 2, 12)), rc::kInvalidSelection, "no guard"},
        {"galvent", 149, Param(9, 1, 14), rc::kInvalidSelection, "a parameter it lacks"},
        {"galvent", 149, Param(2, 0, 14, 100.0f), rc::kInvalidSelection, "the float flowmeters' full range"},
        {"hostrane", 149, Param(17, fixed, 8), rc::kInvalidSelection, "the vortex parameters"},
        {"ilvarin", 149, Param(23, 0, 14, 10.0f), rc::kInvalidSelection, "Galvent's pulses"},
        {"galvent", 149, Param(6, 4, 14), rc::kInvalidSelection, "flow mode 4 of a four-mode instrument"},
        {"ilvarin", 149, Param(6, 5, 14), rc::kInvalidSelection, "flow mode 5"},
        {"ilvarin", 149, Param(3, 2, 14), rc::kInvalidSelection, "an output neither on nor off"},
        {"galvent", 149, Param(8, 0, 14, nan), rc::kInvalidSelection, "a density that is not a number"},
        {"galvent", 144, {}, rc::kTooFewDataBytes, "a page read without its page"},
        {"galvent", 144, {0, 1}, rc::kTooFewDataBytes, "a page read of two bytes"},
        {"galvent", 150, {21}, rc::kInvalidSelection, "another byte than 20"},
        {"galvent", 150, {20, 0}, rc::kTooFewDataBytes, "two bytes"},
        {"ilvarin", 148, {0}, rc::kTooFewDataBytes, "148 with data"},
        {"galvent", 145, Guarded(Bytes(16, 0)), rc::kNotImplemented, "the float flowmeters' medium write"},
        {"galvent", 202, Read(5, 16), rc::kInvalidSelection, "block 5 index 16"},
        {"galvent", 201, Block(5, 16), rc::kInvalidSelection, "a write of block 5 index 16"},
        {"ilvarin", 202, Read(16), rc::kInvalidSelection, "a block it does not keep"},
        {"galvent", 202, Cat({0, 0}, {11, 0, 0}), rc::kInvalidSelection, "a block read without the guard"},
        {"hostrane", 143, {0, 0}, rc::kInvalidSelection, "a totalizer reset without the guard"},
        {"ilvarin", 240, {0, 0}, rc::kInvalidSelection, "a backup without the guard"},
        {"hostrane", 143, Guarded({0}), rc::kTooFewDataBytes, "a totalizer reset of three bytes"},
        {"galvent", 240, Guarded({0}), rc::kTooFewDataBytes, "a backup of three bytes"},
        {"hostrane", 33, {3}, rc::kInvalidSelection, "variable 3"},
    };
    for (const Case& c : cases) {
        // A fresh host for each row keeps the rows independent: a change let through by one could
        // not hide or cause a failure in the next.
        ModelHost host(c.model);
        const auto before = host.State().custom;
        // The range unit is a field beside the custom data, so comparing the custom data alone
        // would miss a change to it.
        const std::uint8_t rangeUnit = host.State().rangeUnit;
        const Answer a = Transact(c.command, c.request);
        EXPECT_EQ(a.code, c.code) << c.model << ": " << c.what;
        EXPECT_EQ(host.State().custom, before) << c.model << ": " << c.what;
        EXPECT_EQ(host.State().rangeUnit, rangeUnit) << c.model << ": " << c.what;
    }
}

}  // namespace
}  // namespace vortex_test
}  // namespace tvx::sim
