// The vortex family's decoders on byte fixtures (one table each: what each
// answer changes and what it leaves), those of the line's float and vortex
// flowmeters, their unit names by flow mode, the 16-bit words of requests,
// and the profiles and menus.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/pages/vortex/float_table.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/popups/value_capture_dlg.h"
#include "tvx/pages/vortex/vortex_table.h"

namespace vortex_decoder_test {
namespace {

using tvx::hart::DeviceRecord;
namespace vortex = tvx::pages::vortex;
using Bytes = std::vector<std::uint8_t>;

// Each float takes four bytes in the fixtures. The offsets quoted below, and the lengths at which
// an answer counts as cut short, depend on that.
Bytes F(float v) { return ::tvx::plugin::testing::FloatBytes(v); }

using ::tvx::plugin::testing::Concat;

// A record whose every vortex and block field holds a marker, so a row sees
// what an answer changed and what it left.
DeviceRecord Marked() {
    // The markers must differ from any value a fixture sends. If an answer carried 9 for a marked
    // field, a decoder that forgot to store it would still pass, so new rows should avoid 9 and
    // -1.
    DeviceRecord r;
    r.mediumPage = 9;
    r.mediumType = 9;
    // The five units follow the values of command 144: index 0 goes with the liquid density, 1
    // with the float density, 2 with the gas density, 3 with the gas pressure and 4 with the gas
    // temperature.
    r.mediumUnits = {9, 9, 9, 9, 9};
    // A float marker has to be an ordinary number. NaN never equals itself, so with NaN an
    // untouched field would fail a float comparison.
    r.liquidDensity = r.gasDensity = r.gasPressure = r.gasTemperature = -1.0f;
    r.channelBits = 9;
    r.maxFrequency = r.minFrequency = r.maxAmplification = 9;
    r.vortexMode = r.boreCode = r.vortexMedium = r.totalizerUnit = 9;
    r.pulsesPerM3 = r.kValue = r.discountFactor = -1.0f;
    r.calBlock.blockNumber = r.calBlock.param1 = r.calBlock.param2 = 9;
    r.calBlock.unit1 = 9;
    r.calBlock.value1 = -1.0f;
    r.pvUnit = 9;
    return r;
}

// One row of a decoder table: an answer's command and data bytes, whether decoding should succeed,
// and the edit that turns the marked record into the expected one. An empty edit states that the
// record stays as it was.
struct DecodeCase {
    std::string what;
    int command;
    Bytes data;
    // False covers two outcomes that the check does not tell apart: a command the decoder does not
    // take, such as 145, and an answer that ends before its last required field.
    bool complete;
    // CheckDecodes applies this to whichever marked record it was given, so for the float and line
    // decoders the starting point is MarkedLine().
    std::function<void(DeviceRecord&)> expected;   // applied to Marked(): the record after the answer
};

// Marked() with the float flowmeter's fields and the range marked too.
DeviceRecord MarkedLine() {
    // Builds on Marked(), so the vortex markers stay in place and the float and line tables also
    // notice a write to a vortex field their decoder should leave alone.
    DeviceRecord r = Marked();
    r.floatDensity = r.fullRange = -1.0f;
    r.alarmCurrentOutput = r.contactAlarmOutput = 9;
    r.rangeUnit = 9;
    r.upperRange = r.lowerRange = r.damping = -1.0f;
    return r;
}

// Each case decoded into `marked` by `decoder`: what it changed and what it left.
void CheckDecodes(const tvx::hart::ResponseDecoder<DeviceRecord>& decoder, std::span<const DecodeCase> cases,
                  const DeviceRecord& marked) {
    // Both records start as copies of the same marked one; the decoder edits the first and the
    // row's function the second. They agree just when the decoder wrote what the row lists, so a
    // stray write fails as surely as a missing one.
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row keeps one answer's changes from leaking into the next, so rows
        // can be added or reordered freely.
        DeviceRecord r = marked;
        const auto out = decoder.Decode(c.command, tvx::hart::ByteReader(c.data), r);
        // The decoder has to recognise the command and also find all the bytes it needs. Both
        // conditions fold into one flag, because a row expects either a full success or none.
        EXPECT_EQ(out.decoded && out.Complete(), c.complete);
        DeviceRecord expected = marked;
        c.expected(expected);
        EXPECT_TRUE(r == expected);
        // The whole-record check above can only report false. These single comparisons print both
        // values, which shows at once which of the commonly confused fields went wrong, such as
        // the PV unit against the range unit.
        EXPECT_EQ(r.pvUnit, expected.pvUnit);
        EXPECT_EQ(r.rangeUnit, expected.rangeUnit);
        EXPECT_EQ(r.fullRange, expected.fullRange);
        EXPECT_EQ(r.vortexMode, expected.vortexMode);
        EXPECT_EQ(r.pulsesPerM3, expected.pulsesPerM3);
        EXPECT_EQ(r.minFrequency, expected.minFrequency);
        EXPECT_EQ(r.kValue, expected.kValue);
    }
}

// Reads the first four bytes with the most significant first, so b must hold at least four. It
// lets a test compute the float that altered bytes stand for instead of writing it out as a
// literal.
float FloatOfBytes(const Bytes& b) { return tvx::hart::GetFloatBE(b.data()); }

TEST(VortexDecoder, EachAnswerChangesItsFieldsAndNoOthers) {
    // Two bytes that stand in front of the payload in answers to 201 and 149. A parameter number
    // is therefore at offset 2 and its value starts at 3 or 4. The decoders must skip them and not
    // store them.
    const Bytes guard = {0xA5, 0x5A};
    // Page, flow mode, then three pairs of unit and float, 17 bytes in all: density unit at 2 and
    // value at 3, pressure at 7 and 8, temperature at 12 and 13.
    const Bytes gasPage = Concat({{1, 3, 92}, F(1.29f), {237}, F(0.5f), {35}, F(293.15f)});
    // Eight bytes: page, mode, the liquid density's unit and value, then one more unit at offset
    // 7. That last unit goes to mediumUnits[1] although no float density follows it here.
    const Bytes liquidPage = Concat({{0, 1, 91}, F(0.998f), {91}});
    // Block number, two parameters, then three pairs of unit and float, 18 bytes. The vortex
    // decoder takes just the float at offset 4 when the number is 11, while the float decoder
    // stores the whole block from the same bytes.
    const Bytes block = Concat({{11, 0x21, 0x03, 57}, F(7.5f), {58}, F(1.0f), {59}, F(2.0f)});
    const DecodeCase cases[] = {
        {"202 block 11: the K value and the block number only", 202, block, true,
         [](DeviceRecord& r) { r.kValue = 7.5f; r.calBlock.blockNumber = 11; }},
        {"201 reads the same bytes behind the guard echo", 201, Concat({guard, block}), true,
         [](DeviceRecord& r) { r.kValue = 7.5f; r.calBlock.blockNumber = 11; }},
        {"202 block 12: the discount factor", 202, Concat({{12, 1, 2, 3}, F(0.95f)}), true,
         [](DeviceRecord& r) { r.discountFactor = 0.95f; r.calBlock.blockNumber = 12; }},
        {"202 block 255: the standard block", 202, Concat({{255, 0x23, 15, 57}, F(1.0f), {58}, F(2.0f), {59}, F(3.0f)}),
         true,
         [](DeviceRecord& r) {
             // Unlike blocks 11 and 12, whose first float goes to a field of its own, this number
             // fills calBlock completely. kValue and discountFactor must keep their markers.
             r.calBlock.blockNumber = 255;
             r.calBlock.param1 = 0x23;
             r.calBlock.param2 = 15;
             r.calBlock.unit1 = 57;
             r.calBlock.value1 = 1.0f;
             r.calBlock.unit2 = 58;
             r.calBlock.value2 = 2.0f;
             r.calBlock.unit3 = 59;
             r.calBlock.value3 = 3.0f;
         }},
        {"149 parameter 17: bits, both frequencies, amplification and mode at once", 149,
         Concat({guard, {17, 0xB7, 0, 0x0A, 0x05, 0xDC, 0xFF, 0x38, 0x00, 0x40, 2, 0}}), true,
         [](DeviceRecord& r) {
             // Counted with the two guard bytes, the bits are at offset 5, the three words at 6, 8
             // and 10, and the mode at 12. The 0xB7 at offset 3 is not stored.
             r.channelBits = 0x0A;
             r.maxFrequency = 1500;
             // The words are signed: 0xFF38 is 65336 unsigned, and 65336 - 65536 = -200. The
             // maximum, 0x05DC, is 5 * 256 + 220 = 1500.
             r.minFrequency = -200;
             r.maxAmplification = 64;
             r.vortexMode = 2;
         }},
        {"149 parameter 6: the flow mode", 149, Concat({guard, {6, 3}, Bytes(10, 0)}), true,
         [](DeviceRecord& r) { r.mediumType = 3; }},
        {"149 parameter 8: the liquid density", 149, Concat({guard, {8, 0}, F(0.85f), Bytes(6, 0)}), true,
         [](DeviceRecord& r) { r.liquidDensity = 0.85f; }},
        {"149 parameter 13: the gas temperature", 149, Concat({guard, {13, 0}, F(300.0f), Bytes(6, 0)}), true,
         [](DeviceRecord& r) { r.gasTemperature = 300.0f; }},
        {"149 parameter 21: the bore", 149, Concat({guard, {21, 4}, Bytes(10, 0)}), true,
         [](DeviceRecord& r) { r.boreCode = 4; }},
        {"149 parameter 23: pulses per m3", 149, Concat({guard, {23, 0}, F(250.0f), Bytes(6, 0)}), true,
         [](DeviceRecord& r) { r.pulsesPerM3 = 250.0f; }},
        {"149 parameter 9: nothing", 149, Concat({guard, {9, 1}, F(5.0f), Bytes(6, 0)}), true, [](DeviceRecord&) {}},
        {"149 echoing parameter 99: nothing", 149, Concat({guard, {99, 1}, F(5.0f), Bytes(6, 0)}), true,
         [](DeviceRecord&) {}},
        {"149 parameter 17 cut short: nothing", 149, Concat({guard, {17, 0xB7, 0, 0x0A, 0x05}}), false,
         [](DeviceRecord&) {}},
        {"144 page 1: the gas values, the liquid ones left", 144, gasPage, true,
         [](DeviceRecord& r) {
             // The page byte chooses how the rest is read. Page 1 writes units 2 to 4 and the gas
             // values, so units 0 and 1 and the liquid density keep their markers. An unknown page
             // such as 5 stores only the two leading bytes.
             r.mediumPage = 1;
             r.mediumType = 3;
             r.mediumUnits[2] = 92;
             r.gasDensity = 1.29f;
             r.mediumUnits[3] = 237;
             r.gasPressure = 0.5f;
             r.mediumUnits[4] = 35;
             r.gasTemperature = 293.15f;
         }},
        {"144 page 0: the liquid values, the gas ones left", 144, liquidPage, true,
         [](DeviceRecord& r) {
             r.mediumPage = 0;
             r.mediumType = 1;
             r.mediumUnits[0] = 91;
             r.liquidDensity = 0.998f;
             r.mediumUnits[1] = 91;
         }},
        {"144 page 5: only the page and the mode", 144, Concat({{5, 2}, F(1.0f), Bytes(10, 0)}), true,
         [](DeviceRecord& r) { r.mediumPage = 5; r.mediumType = 2; }},
        {"144 gas page cut short: nothing", 144, Concat({{1, 3, 92}, F(1.29f), {237}}), false, [](DeviceRecord&) {}},
        {"150: the vortex configuration", 150,
         Concat({{0, 0, 0x0A, 0x05, 0xDC, 0xFF, 0x38, 0x00, 0x40, 1, 0, 0, 0, 0, 0, 3, 1, 0, 43}, F(1000.0f)}), true,
         [](DeviceRecord& r) {
             // Fixed offsets without a guard: bits at 2, words at 3, 5 and 7, mode at 9, bore at
             // 15, medium at 16, totalizer unit at 18 and the pulses float at 19, 23 bytes in all.
             // The cut answer after this row ends at 10 bytes and must leave even the complete
             // leading fields unstored.
             r.channelBits = 0x0A;
             r.maxFrequency = 1500;
             r.minFrequency = -200;
             r.maxAmplification = 64;
             r.vortexMode = 1;
             r.boreCode = 3;
             r.vortexMedium = 1;
             r.totalizerUnit = 43;
             r.pulsesPerM3 = 1000.0f;
         }},
        {"150 cut short: nothing", 150, Bytes{0, 0, 0x0A, 0x05, 0xDC, 0xFF, 0x38, 0x00, 0x40, 1}, false,
         [](DeviceRecord&) {}},
        {"44: the PV unit", 44, Bytes{75}, true, [](DeviceRecord& r) { r.pvUnit = 75; }},
        {"145: nothing", 145, Concat({guard, gasPage}), false, [](DeviceRecord&) {}},
    };
    CheckDecodes(vortex::Decoder(), cases, Marked());
}

// Many commands are shared with the vortex decoder but are read differently here. 150 is refused,
// parameter 17 is accepted without storing anything, and 202 treats block 11 as an ordinary block.
TEST(FloatDecoder, EachAnswerChangesItsFieldsAndNoOthers) {
    const Bytes guard = {0xA5, 0x5A};
    // 148 as the instrument answers it: the flags over the full range's low bytes.
    Bytes flowConfig = Concat({Bytes(12, 0), F(100.0f), Bytes(4, 0)});
    // The full range takes bytes 12 to 15, and the two flags sit on 14 and 15. The bytes of 100.0,
    // 42 C8 00 00, become 42 C8 01 01, which reads as about 100.002.
    flowConfig[14] = 1;
    flowConfig[15] = 1;
    flowConfig[19] = 43;
    // Must be computed after the flags are written, because the decoder reads the float from the
    // altered bytes. Expecting exactly 100.0 would fail.
    const float fullRangeWithFlags = FloatOfBytes(Bytes(flowConfig.begin() + 12, flowConfig.begin() + 16));
    const DecodeCase cases[] = {
        {"15: the range unit, the PV unit left", 15,
         Concat({{0, 1, 19}, F(16.0f), F(0.0f), F(2.0f), {0, 250}}), true,
         [](DeviceRecord& r) {
             // Alarm select, transfer function and range unit come first, then three floats at 3,
             // 7 and 11, write protection at 15 and the private label at 16. The unit at offset 2
             // belongs to the range and must not reach pvUnit.
             r.alarmSelect = 0;
             r.transferFunction = 1;
             r.rangeUnit = 19;
             r.upperRange = 16.0f;
             r.lowerRange = 0.0f;
             r.damping = 2.0f;
             r.writeProtect = 0;
             r.privateLabel = 250;
         }},
        {"35: the range unit, the PV unit left", 35, Concat({{75}, F(20.0f), F(1.0f)}), true,
         [](DeviceRecord& r) {
             r.rangeUnit = 75;
             r.upperRange = 20.0f;
             r.lowerRange = 1.0f;
         }},
        {"44: the PV unit, the range unit left", 44, Bytes{75}, true, [](DeviceRecord& r) { r.pvUnit = 75; }},
        {"148: full range, both outputs and the totalizer unit, the overlap kept", 148, flowConfig, true,
         [fullRangeWithFlags](DeviceRecord& r) {
             // Bytes 14 and 15 are read twice, once as part of the float and once as flags. The
             // next row stops at 16 bytes, where the range and both flags are present but the
             // totalizer unit at 19 is not, and nothing at all may be stored.
             r.fullRange = fullRangeWithFlags;
             r.alarmCurrentOutput = 1;
             r.contactAlarmOutput = 1;
             r.totalizerUnit = 43;
         }},
        {"148 cut short: nothing", 148, Bytes(flowConfig.begin(), flowConfig.begin() + 16), false,
         [](DeviceRecord&) {}},
        {"149 parameter 6: the flow mode", 149, Concat({guard, {6, 2}, Bytes(4, 0)}), true,
         [](DeviceRecord& r) { r.mediumType = 2; }},
        {"149 parameter 15: the float density", 149, Concat({guard, {15, 0}, F(2.7f)}), true,
         [](DeviceRecord& r) { r.floatDensity = 2.7f; }},
        {"149 parameter 2: the full range", 149, Concat({guard, {2, 0}, F(250.0f)}), true,
         [](DeviceRecord& r) { r.fullRange = 250.0f; }},
        {"149 parameter 3: the alarm current output", 149, Concat({guard, {3, 1}, Bytes(4, 0)}), true,
         [](DeviceRecord& r) { r.alarmCurrentOutput = 1; }},
        {"149 parameter 10: the range unit", 149, Concat({guard, {10, 75}, Bytes(4, 0)}), true,
         [](DeviceRecord& r) { r.rangeUnit = 75; }},
        {"149 parameter 14: the totalizer unit", 149, Concat({guard, {14, 41}, Bytes(4, 0)}), true,
         [](DeviceRecord& r) { r.totalizerUnit = 41; }},
        {"149 parameter 7: nothing", 149, Concat({guard, {7, 1}, F(5.0f)}), true, [](DeviceRecord&) {}},
        {"149 parameter 9: nothing", 149, Concat({guard, {9, 1}, F(5.0f)}), true, [](DeviceRecord&) {}},
        {"149 parameter 17: nothing (no vortex parameters)", 149,
         Concat({guard, {17, 0xB7, 0, 0x0A, 0x05}}), true, [](DeviceRecord&) {}},
        {"149 parameter 15 cut short: nothing", 149, Concat({guard, {15, 0, 0x40}}), false, [](DeviceRecord&) {}},
        {"144 page 0: liquid and float density with their units", 144,
         Concat({{0, 1, 91}, F(0.998f), {91}, F(7.9f)}), true,
         [](DeviceRecord& r) {
             // This decoder leaves mediumPage alone, so its marker stays in the expected record
             // for all three pages. The vortex decoder does store the page.
             r.mediumType = 1;
             r.mediumUnits[0] = 91;
             r.liquidDensity = 0.998f;
             r.mediumUnits[1] = 91;
             // The float density at offset 8 is required here. The eight-byte liquid page that the
             // vortex decoder accepts counts as cut short for this one, and even the liquid
             // density before it is not stored.
             r.floatDensity = 7.9f;
         }},
        {"144 page 1: the gas pairs, the liquid ones left", 144,
         Concat({{1, 3, 92}, F(1.29f), {237}, F(0.5f), {35}, F(293.15f)}), true,
         [](DeviceRecord& r) {
             r.mediumType = 3;
             r.mediumUnits[2] = 92;
             r.gasDensity = 1.29f;
             r.mediumUnits[3] = 237;
             r.gasPressure = 0.5f;
             r.mediumUnits[4] = 35;
             r.gasTemperature = 293.15f;
         }},
        {"144 page 5: only the flow mode", 144, Concat({{5, 2}, F(1.0f)}), true,
         [](DeviceRecord& r) { r.mediumType = 2; }},
        {"144 page 0 without the float density: nothing", 144, Concat({{0, 1, 91}, F(0.998f), {91}}), false,
         [](DeviceRecord&) {}},
        {"150: not decoded", 150, Bytes(23, 1), false, [](DeviceRecord&) {}},
        {"202 block 11: the standard block, no K value", 202,
         Concat({{11, 0x21, 0x03, 57}, F(7.5f), {58}, F(1.0f), {59}, F(2.0f)}), true,
         [](DeviceRecord& r) {
             // No special meaning for block 11 here: 7.5 goes to value1, and kValue keeps its
             // marker.
             r.calBlock.blockNumber = 11;
             r.calBlock.param1 = 0x21;
             r.calBlock.param2 = 0x03;
             r.calBlock.unit1 = 57;
             r.calBlock.value1 = 7.5f;
             r.calBlock.unit2 = 58;
             r.calBlock.value2 = 1.0f;
             r.calBlock.unit3 = 59;
             r.calBlock.value3 = 2.0f;
         }},
    };
    CheckDecodes(vortex::FloatDecoder(), cases, MarkedLine());
}

// This decoder shares traits with both others: it reads the range and full range fields as the
// float one does and the frequencies, bore and K value as the vortex one does, but it never stores
// a vortex mode or pulses per m3.
TEST(LineVortexDecoder, EachAnswerChangesItsFieldsAndNoOthers) {
    const Bytes guard = {0xA5, 0x5A};
    // Here the flags have bytes of their own at 16 and 17, behind the full range at 12 to 15, so
    // 120.0 comes through exactly. The totalizer unit is at 19, as for the float flowmeter.
    Bytes flowConfig = Concat({Bytes(12, 0), F(120.0f), {1, 0, 0, 43}});
    const DecodeCase cases[] = {
        {"148: the outputs after the full range", 148, flowConfig, true,
         [](DeviceRecord& r) {
             r.fullRange = 120.0f;
             r.alarmCurrentOutput = 1;
             r.contactAlarmOutput = 0;
             r.totalizerUnit = 43;
         }},
        {"149 parameter 17: bits, frequencies and amplification, no mode", 149,
         Concat({guard, {17, 0xB7, 0, 0x0A, 0x05, 0xDC, 0xFF, 0x38, 0x00, 0x40, 2, 0}}), true,
         [](DeviceRecord& r) {
             // The same bytes as in the vortex table. The 2 that is the mode there is ignored
             // here, so vortexMode must still hold 9.
             r.channelBits = 0x0A;
             r.maxFrequency = 1500;
             r.minFrequency = -200;
             r.maxAmplification = 64;
         }},
        {"149 parameter 23: nothing", 149, Concat({guard, {23, 0}, F(250.0f), Bytes(6, 0)}), true,
         [](DeviceRecord&) {}},
        {"149 parameter 10: the range unit", 149, Concat({guard, {10, 75}, Bytes(10, 0)}), true,
         [](DeviceRecord& r) { r.rangeUnit = 75; }},
        {"149 parameter 21: the bore", 149, Concat({guard, {21, 4}, Bytes(10, 0)}), true,
         [](DeviceRecord& r) { r.boreCode = 4; }},
        {"150: no mode and no pulses, the totalizer unit from 18", 150,
         Concat({{0, 0, 0x0A, 0x05, 0xDC, 0xFF, 0x38, 0x00, 0x40, 1, 0, 0, 0, 0, 0, 3, 1, 0, 41}, F(1000.0f)}), true,
         [](DeviceRecord& r) {
             // The answer is the 23-byte one of the vortex table with another totalizer unit. The
             // mode at 9 and the float at 19 are present but must not be stored.
             r.channelBits = 0x0A;
             r.maxFrequency = 1500;
             r.minFrequency = -200;
             r.maxAmplification = 64;
             r.boreCode = 3;
             r.vortexMedium = 1;
             r.totalizerUnit = 41;
         }},
        {"15: the range unit, the PV unit left", 15,
         Concat({{0, 1, 19}, F(16.0f), F(0.0f), F(2.0f), {0}}), true,
         [](DeviceRecord& r) {
             r.alarmSelect = 0;
             r.transferFunction = 1;
             r.rangeUnit = 19;
             r.upperRange = 16.0f;
             r.lowerRange = 0.0f;
             r.damping = 2.0f;
             // This answer ends at 16 bytes, with no private label, and still counts as complete.
             r.writeProtect = 0;
         }},
        {"35: the range unit, the PV unit left", 35, Concat({{75}, F(20.0f), F(1.0f)}), true,
         [](DeviceRecord& r) {
             r.rangeUnit = 75;
             r.upperRange = 20.0f;
             r.lowerRange = 1.0f;
         }},
        {"44: the PV unit, the range unit left", 44, Bytes{75}, true, [](DeviceRecord& r) { r.pvUnit = 75; }},
        {"202 block 11: the K value", 202, Concat({{11, 0, 0, 0}, F(7.5f)}), true,
         [](DeviceRecord& r) { r.kValue = 7.5f; r.calBlock.blockNumber = 11; }},
    };
    CheckDecodes(vortex::LineVortexDecoder(), cases, MarkedLine());
    const tvx::plugin::PluginProfile p = vortex::LineVortexProfile("Ilvarin");
    EXPECT_TRUE(p.problems.empty());
    // One count of sub-buttons for each main button, in button order: button 1 has four and button
    // 9 has one.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 2, 1, 2, 3, 2, 2, 1}));
    struct UnitCase {
        std::uint8_t mode;
        std::string name;
    };
    // Unit code 19 depends on the record's flow mode: mode 3 gives Nm3/h, while 4 and 0 give the
    // plain m3/h.
    for (const UnitCase& c : {UnitCase{3, "Nm3/h"}, UnitCase{4, "m3/h"}, UnitCase{0, "m3/h"}}) {
        DeviceRecord r;
        r.mediumType = c.mode;
        EXPECT_EQ(tvx::hart::UnitName(19, p.UnitsFor(r)), c.name) << int(c.mode);
    }
}

TEST(FloatUnits, NamesByTheCodeAlone) {
    const tvx::plugin::PluginProfile p = vortex::FloatProfile("Hostrane");
    struct UnitCase {
        std::uint8_t mode;
        int code;
        std::string name;
    };
    // Codes 29 and 19 are also asked in mode 3, where the vortex units would name 19 Nm3/h. Here
    // the mode must make no difference, and normal cubic metres have a code of their own, 121.
    const UnitCase cases[] = {
        {0, 29, "m3/d"},  {3, 29, "m3/d"},  {3, 19, "m3/h"},  {0, 251, ""},     {0, 255, ""},
        {0, 11, "PA"},    {0, 12, "KPA"},   {0, 14, "ATM"},   {0, 75, "kg/h"},  {0, 91, "g/cm3"},
        {0, 121, "Nm3/h"}, {0, 237, "MPA"}, {0, 240, "Hm3/h"}, {0, 43, "m3"},   {0, 0, "not found"},
    };
    for (const UnitCase& c : cases) {
        DeviceRecord r;
        r.mediumType = c.mode;
        // The mode is cast to int for the message because a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(tvx::hart::UnitName(c.code, p.UnitsFor(r)), c.name) << "mode " << int(c.mode) << " code " << c.code;
    }
}

TEST(FloatProfile, TheMenuAndItsEntriesWithoutProblems) {
    const tvx::plugin::PluginProfile p = vortex::FloatProfile("Hostrane");
    // The message shows the first problem found. Calling front() on an empty vector is undefined,
    // hence the test for emptiness.
    EXPECT_TRUE(p.problems.empty()) << (p.problems.empty() ? "" : p.problems.front());
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 1, 2, 3, 2, 1, 1}));
    struct EntryCase {
        int button, sub;
        int dialog;
    };
    // Lists all 18 entries, which is also the sum of the sub-button counts above. A change to the
    // menu has to be made in both places.
    const EntryCase entries[] = {{1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006},
                                 {2, 2, 19008}, {2, 3, 19009}, {3, 1, 19011}, {4, 1, 19016}, {5, 1, 19039},
                                 {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045},
                                 {7, 2, 19047}, {8, 1, 19049}, {9, 1, 19054}};
    for (const EntryCase& e : entries) {
        const tvx::plugin::PageEntry* entry = p.Find(e.button, e.sub);
        // Asserts rather than expects, because the next line dereferences the pointer.
        ASSERT_NE(entry, nullptr) << e.button << "." << e.sub;
        EXPECT_EQ(entry->dialogId, e.dialog) << e.button << "." << e.sub;
    }
    // 3.2 and 8.2 exist in the vortex profile and must be missing here; 4.2 and 2.4 lie one past
    // the last sub-button of their buttons in both profiles.
    for (auto [button, sub] : {std::pair{3, 2}, std::pair{8, 2}, std::pair{4, 2}, std::pair{2, 4}})
        EXPECT_EQ(p.Find(button, sub), nullptr) << button << "." << sub;
    // The capture popup of 7.1: the target flowmeters' form in mode 250.
    const auto& trim = p.Find(7, 1)->options.Get<tvx::pages::UserTrimOptions>();
    EXPECT_EQ(trim.captureMode, tvx::popups::CValueCaptureDlg::kVariablesMode);
    // Stops the test before an unset function would be called on the next line.
    ASSERT_TRUE(trim.capture.poll);
    const auto poll = trim.capture.poll(200, tvx::popups::CValueCaptureDlg::kVariablesMode);
    EXPECT_EQ(poll.command, 33);
    EXPECT_EQ(poll.request, (std::vector<std::uint8_t>{4, 0, 1, 2}));
}

// Goes from record to bytes and back through the layout of command 150, so encoder, decoder and
// text output must agree on signed words.
TEST(VortexDecoder, SignedWordsRenderAndEncodeWithTheirSign) {
    DeviceRecord r;
    r.channelBits = 0x0A;
    r.maxFrequency = 1500;
    r.minFrequency = -200;
    r.maxAmplification = -1;
    r.vortexMode = 1;
    r.totalizerUnit = 43;
    r.pulsesPerM3 = 1000.0f;
    // 23 bytes is the full length of the 150 layout; the encoder must report having filled exactly
    // that many.
    Bytes data(23, 0);
    using Layouts = tvx::hart::VortexLayouts<DeviceRecord>;
    ASSERT_EQ(tvx::hart::EncodeLayout(Layouts::kVortexConfig, 0, r, data), 23u);
    // Offsets 3 to 8 hold the three words: 1500 as 05 DC, -200 as FF 38 and -1 as FF FF.
    EXPECT_EQ(Bytes(data.begin() + 3, data.begin() + 9), (Bytes{0x05, 0xDC, 0xFF, 0x38, 0xFF, 0xFF}));
    // Starts from defaults, so a field set in r that was lost on the way would make the two
    // records differ.
    DeviceRecord back;
    ASSERT_TRUE(vortex::Decoder().Decode(150, tvx::hart::ByteReader(data), back).Complete());
    EXPECT_TRUE(back == r);
    // The text has to show the sign too. Rendered as unsigned, the same words would read 65336 and
    // 65535.
    const std::string line = vortex::Decoder().Describe(150, tvx::hart::ByteReader(data));
    EXPECT_NE(line.find("minFrequency=-200"), std::string::npos) << line;
    EXPECT_NE(line.find("maxAmplification=-1"), std::string::npos) << line;
}

TEST(VortexUnits, NamesByFlowMode) {
    struct UnitCase {
        std::uint8_t mode;
        int code;
        std::string name;
    };
    // Mode 3 turns volume units into their normal-volume names, so 138 is Nl/h instead of l/h,
    // while the mass unit 75 stays kg/h. Mode 2 names 19 as mode 0 does.
    const UnitCase cases[] = {
        {3, 19, "Nm3/h"}, {3, 75, "kg/h"}, {3, 17, "Nl/m"}, {3, 138, "Nl/h"}, {3, 131, "Nm3/m"},
        {0, 19, "m3/h"},  {2, 19, "m3/h"}, {0, 138, "l/h"},  {0, 251, ""},    {0, 255, ""},
        {0, 0, "not found"}, {0, 200, "not found"}, {0, 146, "not found"}, {0, 12, "KPA"}, {0, 48, "cm."},
        {0, 253, "Special"}, {0, 240, "Hm3/h"}, {0, 71, "g/m"}, {0, 78, "t/h"}, {0, 254, "not found"},
    };
    for (const UnitCase& c : cases) {
        DeviceRecord r;
        r.mediumType = c.mode;
        EXPECT_EQ(tvx::hart::UnitName(c.code, vortex::UnitsFor(r)), c.name) << "mode " << int(c.mode) << " code " << c.code;
    }
}

// One function writes both signed and unsigned words, so the accepted range is the union of the
// two, -32768 to 65535. The rows test both ends and the first value beyond each.
TEST(VortexRequests, SixteenBitWordsMostSignificantFirstAndOutOfRangeSpoils) {
    struct WordCase {
        std::int32_t value;
        Bytes bytes;
        bool ok;
    };
    const WordCase cases[] = {
        {-200, {0xFF, 0x38}, true}, {1500, {0x05, 0xDC}, true}, {-32768, {0x80, 0x00}, true},
        {65535, {0xFF, 0xFF}, true}, {-32769, {}, false},      {65536, {}, false},
    };
    for (const WordCase& c : cases) {
        // Each value gets its own writer, since a refused word leaves the writer not Ok and would
        // spoil the rows after it.
        tvx::hart::RequestWriter w;
        w.Word(c.value);
        EXPECT_EQ(w.Ok(), c.ok) << c.value;
        // The bytes are compared only for accepted values; what a refused word leaves in the
        // writer is not fixed by this test.
        if (c.ok) { EXPECT_EQ(w.ToVector(), c.bytes) << c.value; }
    }
}

TEST(VortexProfile, TheMenuAndItsEntriesWithoutProblems) {
    const tvx::plugin::PluginProfile p = vortex::Profile("Galvent");
    EXPECT_TRUE(p.problems.empty()) << (p.problems.empty() ? "" : p.problems.front());
    // Compared with the float flowmeter's menu, buttons 3 and 8 have two sub-buttons instead of
    // one; the other counts are equal.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 2, 1, 2, 3, 2, 2, 1}));
    struct EntryCase {
        int button, sub;
        int dialog;
    };
    const EntryCase entries[] = {{1, 1, 19001}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19008}, {2, 3, 19009},
                                 {3, 1, 19011}, {3, 2, 19012}, {4, 1, 19016}, {5, 1, 19039}, {5, 2, 19040},
                                 {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047},
                                 {8, 1, 19049}, {8, 2, 19050}, {9, 1, 19054}};
    for (const EntryCase& e : entries) {
        const tvx::plugin::PageEntry* entry = p.Find(e.button, e.sub);
        ASSERT_NE(entry, nullptr) << e.button << "." << e.sub;
        EXPECT_EQ(entry->dialogId, e.dialog) << e.button << "." << e.sub;
    }
    // One past the last sub-button of buttons 4 and 2, which have one and three.
    EXPECT_EQ(p.Find(4, 2), nullptr);
    EXPECT_EQ(p.Find(2, 4), nullptr);
    // The text section does not follow the sub-button number: 2.2 uses the section ending in 3 and
    // 2.3 the one ending in 4. Both entries were asserted in the loop above, so dereferencing them
    // here is sound.
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(2, 2)), "IDD_DIALOG2_3") << "damping keeps its texts";
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(2, 3)), "IDD_DIALOG2_4") << "write protection keeps its texts";
}

}  // namespace
}  // namespace vortex_decoder_test
