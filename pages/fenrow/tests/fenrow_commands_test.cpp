// Fenrow's decoders on byte fixtures, the table of every command number,
// and its request builders.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/fenrow_layouts.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/fenrow/fenrow_commands.h"
#include "tvx/plugin/testing/bytes.h"

namespace tvx::pages::fenrow {
namespace {

namespace fs = std::filesystem;
using hart::DeviceRecord;
using Bytes = std::vector<std::uint8_t>;

Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
using ::tvx::plugin::testing::Cat;
// A 220 answer: kind, index, sub-index, a byte, the first float, a unit, the second float.
Bytes ReadBackAnswer(std::uint8_t kind, std::uint8_t index, std::uint8_t sub, std::uint8_t byte3 = 0, float first = 0.0f,
                     float second = 0.0f) {
    // The answer has 13 bytes: four single bytes, the first float at 4 to 7, the unit 12 at 8 and
    // the second float at 9 to 12. Cutting it to 12 bytes therefore loses only the last byte of
    // the second float.
    return Cat(Cat({kind, index, sub, byte3}, Float(first)), Cat({12}, Float(second)));
}
// The first n bytes.
Bytes Cut(Bytes b, std::size_t n) {
    // Meant for n up to the size of b; a larger n would add zero bytes at the end instead of
    // cutting.
    b.resize(n);
    return b;
}
// The record after the answer, from a zeroed one.
DeviceRecord Decoded(int command, const Bytes& answer) {
    DeviceRecord r;
    Decoder().Decode(command, hart::ByteReader(answer.data(), answer.size()), r);
    return r;
}

// Each case decodes into a new record and compares the whole of it with a new record that has just
// the expected changes. A decoder that also writes a field it should not touch fails here as well,
// which separate checks of single fields would miss.
TEST(FenrowDecoders, EachAnswerFillsItsFieldsAndNothingElse) {
    struct Case {
        const char* what;
        int command;
        Bytes answer;
        std::function<void(DeviceRecord&)> expect;   // the zeroed record's changes
    };
    // An empty function at the end of a case means that the record must stay unchanged. The cases
    // stand in pairs around the limits: the last index that is taken beside the first one that is
    // not, and full answers beside ones that are too short.
    const Case cases[] = {
        {"135 point 0 opens", 135, Cat(Cat({1, 2, 3, 0, 12}, Float(5.0f)), Cat({250}, Float(6.0f))), {}},
        {"135 point 22 closes", 135, Cat(Cat({1, 2, 3, 22, 12}, Float(5.0f)), Cat({250}, Float(6.0f))), {}},
        {"135 point 23", 135, Cat(Cat({1, 2, 3, 23, 12}, Float(5.0f)), Cat({250}, Float(6.0f))), {}},
        {"135 point 21 fills the last entries", 135, Cat(Cat({1, 2, 3, 21, 12}, Float(5.0f)), Cat({250}, Float(6.0f))),
         [](DeviceRecord& r) {
             // Points count from 1 and the arrays from 0, so point 21 goes to entry 20. Points 0,
             // 22 and 23 above must not reach the arrays.
             r.linPressure[20] = 5.0f;
             r.linAdcValue[20] = 6.0f;
         }},
        {"135 point 1", 135, Cat(Cat({1, 2, 3, 1, 12}, Float(-5.0f)), Cat({250}, Float(7.0f))),
         [](DeviceRecord& r) {
             r.linPressure[0] = -5.0f;
             r.linAdcValue[0] = 7.0f;
         }},
        {"137 behind the guard", 137, {1, 2, 5}, [](DeviceRecord& r) { r.adRangeCode = 5; }},
        {"138", 138, {6}, [](DeviceRecord& r) { r.adRangeCode = 6; }},
        {"141 behind the guard", 141, {1, 2, 128}, [](DeviceRecord& r) { r.excitationCurrentCode = 128; }},
        {"142", 142, {1, 25},
         [](DeviceRecord& r) {
             r.excitationMode = 1;
             r.excitationCurrentCode = 25;
         }},
        {"142 of one byte: a short answer, nothing taken", 142, {1}, {}},
        {"162 takes byte 0", 162, {1, 9, 9}, [](DeviceRecord& r) { r.alarmCurrentSelect = 1; }},
        {"163 takes byte 2", 163, {9, 9, 1}, [](DeviceRecord& r) { r.alarmCurrentSelect = 1; }},
        {"175 the limits at 3 and 8", 175, Cat(Cat({1, 2, 12}, Float(2000.0f)), Cat({12}, Float(-150.0f))),
         [](DeviceRecord& r) {
             // The upper limit takes bytes 3 to 6, a unit byte follows at 7, and the lower limit
             // takes 8 to 11. The next case has 11 bytes and loses the end of the lower limit; the
             // upper limit is complete there, yet it must not be taken either.
             r.sensorUpperLimit = 2000.0f;
             r.sensorLowerLimit = -150.0f;
         }},
        {"175 cut before the lower limit's last byte", 175,
         Cut(Cat(Cat({1, 2, 12}, Float(2000.0f)), Cat({12}, Float(-150.0f))), 11), {}},
        {"240 the six floats", 240,
         Cat(Cat(Cat(Float(1.0f), Float(2.0f)), Cat(Float(3.0f), Float(4.0f))), Cat(Float(5.0f), Float(6.0f))),
         [](DeviceRecord& r) { r.compLiveValues = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}; }},
        {"220 kind 0", 220, ReadBackAnswer(0, 0, 0, 0x90), [](DeviceRecord& r) { r.calState = 0x90; }},
        {"220 kind 1 slot 20", 220, ReadBackAnswer(1, 20, 0, 0, 1.5f, 2.5f),
         [](DeviceRecord& r) { r.factoryLinTable[20] = {1.5f, 2.5f}; }},
        {"220 kind 1 index 21", 220, ReadBackAnswer(1, 21, 0, 0, 1.5f, 2.5f), {}},
        {"220 kind 2 point 4", 220, ReadBackAnswer(2, 4, 0, 0, 3.5f, 4.5f),
         [](DeviceRecord& r) { r.userCalPoints[4] = {3.5f, 4.5f}; }},
        {"220 kind 2 index 5", 220, ReadBackAnswer(2, 5, 0, 0, 3.5f, 4.5f), {}},
        {"220 kind 3", 220, ReadBackAnswer(3, 0, 0, 0, 100.0f, 99.5f),
         [](DeviceRecord& r) { r.upperTrimPoint = {100.0f, 99.5f}; }},
        {"220 kind 4", 220, ReadBackAnswer(4, 0, 0, 0, 0.5f, 0.25f),
         [](DeviceRecord& r) { r.lowerTrimPoint = {0.5f, 0.25f}; }},
        {"220 kind 6 row 3 sub 2", 220, ReadBackAnswer(6, 3, 2, 0, 60.0f, 20.5f),
         [](DeviceRecord& r) {
             // For kind 6 the index is the row, the first float its temperature and the second the
             // value in the column given by the sub-index. Index 10 is the exception further down:
             // there the first float is a calibration pressure and the sub-index its column.
             r.tempCompTable[3].temperature = 60.0f;
             r.tempCompTable[3].value[2] = 20.5f;
         }},
        {"220 kind 6 row 3 sub 5: the temperature alone", 220, ReadBackAnswer(6, 3, 5, 0, 60.0f, 20.5f),
         [](DeviceRecord& r) { r.tempCompTable[3].temperature = 60.0f; }},
        {"220 kind 6 row 9 sub 0", 220, ReadBackAnswer(6, 9, 0, 0, -10.0f, 1.0f),
         [](DeviceRecord& r) { r.tempCompTable[9] = {-10.0f, {1.0f, 0.0f, 0.0f}}; }},
        {"220 kind 6 index 10 sub 1", 220, ReadBackAnswer(6, 10, 1, 0, 200.0f, 9.0f),
         [](DeviceRecord& r) { r.tempCompPressures[1] = 200.0f; }},
        {"220 kind 6 index 10 sub 3", 220, ReadBackAnswer(6, 10, 3, 0, 200.0f, 9.0f), {}},
        {"220 kind 6 index 11", 220, ReadBackAnswer(6, 11, 0, 0, 200.0f, 9.0f), {}},
        {"220 kind 9", 220, ReadBackAnswer(9, 0, 0, 5), [](DeviceRecord& r) { r.linPointCount = 5; }},
        {"220 kind 10", 220, ReadBackAnswer(10, 3, 2, 7),
         [](DeviceRecord& r) {
             // Kind 10 takes its counts from the index and sub-index bytes and ignores the 7 after
             // them. Kind 11 in the next case does the reverse: its count is the fourth byte, and
             // the two 4s are ignored.
             r.countA = 3;
             r.countB = 2;
         }},
        {"220 kind 11", 220, ReadBackAnswer(11, 4, 4, 3), [](DeviceRecord& r) { r.countA = 3; }},
        {"220 kind 5", 220, ReadBackAnswer(5, 0, 0, 9, 1.0f, 1.0f), {}},
        {"220 kind 12", 220, ReadBackAnswer(12, 0, 0, 9, 1.0f, 1.0f), {}},
        {"220 of 3 bytes", 220, {0, 0, 0}, {}},
        {"220 kind 1 cut before the second float", 220, Cut(ReadBackAnswer(1, 2, 0, 0, 1.0f, 2.0f), 12), {}},
        {"240 of five floats", 240, Cat(Cat(Float(1.0f), Float(2.0f)), Cat(Cat(Float(3.0f), Float(4.0f)), Float(5.0f))),
         {}},
        {"130 has no decoder", 130, Cat({12}, Float(1.0f)), {}},
        {"221 has no decoder", 221, Bytes(14, 1), {}},
    };
    for (const Case& c : cases) {
        DeviceRecord expected;
        // Calling an empty std::function would throw, so the cases without changes are skipped
        // here.
        if (c.expect) c.expect(expected);
        EXPECT_EQ(Decoded(c.command, c.answer), expected) << c.what;
    }
}

// Part of the record holds when the next answer does not carry it.
TEST(FenrowDecoders, AnAnswerLeavesTheOtherEntriesAsTheyWere) {
    DeviceRecord r;
    // Every entry has a different value, so one that was overwritten or moved shows up in the
    // comparison.
    r.tempCompTable[3] = {1.0f, {2.0f, 3.0f, 4.0f}};
    r.countB = 7;
    // Sub-index 0 replaces the temperature and the first value only: 1 and {2, 3, 4} become 50 and
    // {20, 3, 4}.
    const Bytes answer = ReadBackAnswer(6, 3, 0, 0, 50.0f, 20.0f);
    Decoder().Decode(220, hart::ByteReader(answer.data(), answer.size()), r);
    EXPECT_EQ(r.tempCompTable[3], (hart::FenrowCompRow{50.0f, {20.0f, 3.0f, 4.0f}}));
    const Bytes count = ReadBackAnswer(11, 0, 0, 3);
    Decoder().Decode(220, hart::ByteReader(count.data(), count.size()), r);
    EXPECT_EQ(r.countA, 3);
    EXPECT_EQ(r.countB, 7) << "kind 11 sets countA only";
}

// The table of every command number: each in exactly one row.
TEST(FenrowDecoders, EveryCommandNumberIsInExactlyOneRowOfTheTable) {
    // These numbers must decode as in the standard decoder, which is checked further down by
    // comparing the table rows of both.
    const std::vector<int> shared = {1,  2,  6,  11,  12,  17,  13,  18,  14,  15,  16,  19,  33,  34, 35,
                                     47, 48, 49, 128, 129, 132, 164, 165, 169, 181, 200, 201, 202, 238, 239, 244};
    const std::vector<int> own = {135, 137, 138, 141, 142, 162, 163, 175, 220, 240};
    // Both ends of a range belong to it, so a single number is written as a pair such as {136,
    // 136}.
    std::vector<std::pair<int, int>> none = {{3, 5},     {7, 10},    {20, 32},   {36, 46},   {50, 127},
                                             {130, 131}, {133, 134}, {136, 136}, {139, 140}, {143, 161},
                                             {166, 168}, {170, 174}, {176, 180}, {182, 199}, {203, 219},
                                             {221, 237}, {241, 243}, {245, 255}};
    // Counts how often each number is named. A number missing from the lists gives 0 and one named
    // twice gives 2, so this checks the lists themselves before they are used against the decoder.
    // A new command has to move from none to one of the other lists.
    std::array<int, 256> rows{};
    rows[0] = 1;   // the identity
    for (int c : shared) ++rows[c];
    for (int c : own) ++rows[c];
    for (auto [from, to] : none)
        for (int c = from; c <= to; ++c) ++rows[c];
    for (int c = 0; c < 256; ++c) EXPECT_EQ(rows[c], 1) << c;

    EXPECT_EQ(Decoder().Find(0)->layout, hart::StandardDecoder().Find(0)->layout);
    for (int c : shared) {
        // ASSERT ends the test here, because the lines below would follow a null pointer.
        ASSERT_NE(Decoder().Find(c), nullptr) << c;
        EXPECT_EQ(Decoder().Find(c)->layout, hart::StandardDecoder().Find(c)->layout) << c;
        EXPECT_EQ(Decoder().Find(c)->base, hart::StandardDecoder().Find(c)->base) << c;
    }
    for (int c : own) {
        ASSERT_NE(Decoder().Find(c), nullptr) << c;
        const auto* standard = hart::StandardDecoder().Find(c);
        // The standard decoder may have no row for a number of Fenrow's own, and then there is
        // nothing to compare. Where it has one, the layouts must differ; otherwise the number
        // belongs in shared.
        if (standard) {
            EXPECT_NE(Decoder().Find(c)->layout, standard->layout) << c << " is Fenrow's own";
        }
    }
    for (auto [from, to] : none)
        for (int c = from; c <= to; ++c) EXPECT_EQ(Decoder().Find(c), nullptr) << c;
}

// The requests with the FenrowGuard of a program folder's Keys.ini.
class FenrowRequests : public ::testing::Test {
protected:
    // The guard bytes come from a key file and not from the builders' arguments, so each test gets
    // a folder of its own with known keys loaded from it.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tavrix_fenrow_keys_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and folder can take the name only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        // The two guards differ, so a builder that used RequestGuard by mistake would fail the
        // byte comparison. The stream is a temporary and closes at the end of this statement, so
        // the file is complete before the keys are loaded.
        std::ofstream(folder / "Keys.ini") << "[REQUEST KEYS]\r\nRequestGuard=11 22\r\nFenrowGuard=12 34\r\n";
        hart::LoadRequestKeys(folder);
    }
    void TearDown() override {
        // The loaded keys live outside the fixture, so the load is repeated from a folder that was
        // never created before the files are removed.
        hart::LoadRequestKeys(folder / "none");
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(FenrowRequests, EachRequestHasItsLengthAndTheGuardWhereItTakesOne) {
    // The key file gives its bytes as hexadecimal text, so "12 34" stands for 0x12 and 0x34, not
    // for 12 and 34.
    const Bytes g = {0x12, 0x34};
    const std::array<float, 3> pressures{100.0f, 200.0f, 0.0f};
    struct Case {
        const char* what;
        hart::RequestWriter request;
        Bytes bytes;
    };
    // The expected bytes are written out by hand, so a changed field order fails even if the
    // length stays the same. Requests 133 and 220 carry no guard. In the 222 cell the pressure
    // comes before the temperature, the reverse of the order in a 220 answer of kind 6.
    const Case cases[] = {
        {"133", UserCalibrationStep(2, 12, 50.0f), Cat({2, 12}, Float(50.0f))},
        {"135", LinPoint(3, 11, 12, 0.0f), Cat(Cat(g, {3, 11, 12}), Float(0.0f))},
        {"137", AdRange(5), Cat(g, {5})},
        {"141", ExcitationCurrent(128), Cat(g, {0x55, 128})},
        {"163", FailSafe(1), Cat(g, {1})},
        {"175", SensorLimits(12, 2000.0f, -150.0f), Cat(Cat(Cat(g, {12}), Float(2000.0f)), Cat({12}, Float(-150.0f)))},
        {"220", ReadBack(ReadBackKind::UserPoint, 2), {2, 2, 0}},
        {"221 point", LinDownload(3, 11, 12, 1000.5f, 0.0f),
         Cat(Cat(Cat(g, {3, 11, 12}), Float(1000.5f)), Cat({12}, Float(0.0f)))},
        {"221 open", LinDownload(3, kOpenCode), Cat(Cat(Cat(g, {3, 0, 0}), Float(0.0f)), Cat({0}, Float(0.0f)))},
        {"222 counts", CompCounts(2, 1), Cat(Cat(g, {0, 2, 1}), Bytes(16, 0))},
        {"222 pressures", CompPressures(2, 1, 12, pressures),
         Cat(Cat(Cat(g, {1, 2, 1, 0, 0, 12}), Float(100.0f)), Cat(Cat({32}, Float(200.0f)), Float(0.0f)))},
        {"222 cell", CompCell(2, 1, 1, 0, 12, 20.5f, 60.0f),
         Cat(Cat(Cat(g, {6, 2, 1, 1, 0, 12}), Float(20.5f)), Cat(Cat({32}, Float(60.0f)), Float(0.0f)))},
        {"222 save", CompSave(), Cat(Cat(g, {10}), Bytes(18, 0))},
        {"223", Backup(), g},
    };
    for (const Case& c : cases) {
        // Ok is checked apart from the bytes, as a request that is not Ok must not be sent
        // whatever it contains.
        EXPECT_TRUE(c.request.Ok()) << c.what;
        EXPECT_EQ(c.request.ToVector(), c.bytes) << c.what;
    }
    struct Length {
        hart::RequestWriter request;
        std::size_t size;
    };
    // The 222 requests all have 21 bytes, with zeros behind the shorter ones: the counts are 2
    // guard bytes, 3 bytes of data and 16 zeros, the save 2 + 1 + 18. A 221 point is 2 + 3 + 4 + 1
    // + 4 = 14.
    for (const Length& l : {Length{SensorLimits(12, 1.0f, 0.0f), 12}, Length{LinDownload(3, 11, 12, 1.0f, 1.0f), 14},
                            Length{CompCell(2, 1, 0, 0, 12, 1.0f, 1.0f), 21}, Length{CompCounts(2, 1), 21},
                            Length{CompSave(), 21}, Length{UserCalibrationStep(0, 12, 0.0f), 6},
                            Length{ReadBack(ReadBackKind::CalState), 3}, Length{LinPoint(3, 0, 12, 0.0f), 9}})
        EXPECT_EQ(l.request.Size(), l.size);
    // Infinity here and NaN below make the whole request not Ok, so one bad float is enough even
    // when the other values are fine.
    EXPECT_FALSE(SensorLimits(12, std::numeric_limits<float>::infinity(), 0.0f).Ok()) << "nothing is sent";
    EXPECT_FALSE(LinPoint(3, 11, 12, std::numeric_limits<float>::quiet_NaN()).Ok());
}

}  // namespace
}  // namespace tvx::pages::fenrow
