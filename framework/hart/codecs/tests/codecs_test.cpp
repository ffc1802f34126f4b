/*
 * Checks the codecs and the byte reader against byte patterns worked out by hand, and then by
 * round trips. Buffers are often filled beforehand with a marker such as 0xEE or '#', so that a
 * write outside the expected range shows up. Limits are tested in pairs, with the last size or
 * offset that fits next to the first that does not. The tests share no state and can run in any
 * order.
 */
#include "tvx/hart/byte_reader.h"
#include "tvx/hart/codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace tvx::hart;

// The patterns can be checked by hand: in 42 C8 00 00 the exponent field is 133, so the value is
// 2^6 * 1.5625 = 100.
TEST(FloatCodecTest, GetFloatBE) {
    struct {
        Bytes bytes;
        float value;
    } cases[] = {
        {{0x40, 0xA0, 0x00, 0x00}, 5.0f},
        {{0x3F, 0x80, 0x00, 0x00}, 1.0f},
        {{0xC0, 0x00, 0x00, 0x00}, -2.0f},
        {{0x00, 0x00, 0x00, 0x00}, 0.0f},
        {{0x42, 0xC8, 0x00, 0x00}, 100.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFloatBE(c.bytes.data()), c.value);
    // NaN compares unequal to everything, itself included, so it cannot be a row of the table
    // above.
    EXPECT_TRUE(std::isnan(GetFloatBE(Bytes{0x7F, 0xC0, 0x00, 0x00}.data())));
}

TEST(FloatCodecTest, SetRequestFloatWritesBigEndianAtTheIndex) {
    std::vector<std::uint8_t> request(38, 0xEE);
    EXPECT_EQ(SetRequestFloat(request, 1, 4.0f), 1);
    // The marker bytes at 0 and 5 prove that only the four bytes from index 1 on were changed.
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 6), (Bytes{0xEE, 0x40, 0x80, 0x00, 0x00, 0xEE}));
    EXPECT_EQ(GetFloatBE(request.data() + 1), 4.0f);

    // The last place that fits, and the first that does not.
    EXPECT_EQ(SetRequestFloat(request, 34, 1.0f), 1);
    EXPECT_EQ(Bytes(request.begin() + 34, request.end()), (Bytes{0x3F, 0x80, 0x00, 0x00}));
    // This copy is taken after the last good write, so the comparison at the end covers just the
    // three refused calls.
    const std::vector<std::uint8_t> before = request;
    EXPECT_EQ(SetRequestFloat(request, 35, 1.0f), 0);
    // Adding 4 to this index would wrap round to 2 and look as if it fitted, so the limit check
    // must not form that sum.
    EXPECT_EQ(SetRequestFloat(request, std::numeric_limits<std::size_t>::max() - 1, 1.0f), 0);
    EXPECT_EQ(SetRequestFloat(std::span<std::uint8_t>(), 0, 1.0f), 0);
    EXPECT_EQ(request, before);
}

TEST(FloatCodecTest, SetRequestByte) {
    std::vector<std::uint8_t> request(38, 0);
    EXPECT_EQ(SetRequestByte(request, 0, 0x12), 1);
    // Index 37 is the last byte of 38; index 38 equals the size and is refused.
    EXPECT_EQ(SetRequestByte(request, 37, 0x34), 1);
    EXPECT_EQ(SetRequestByte(request, 38, 0x56), 0);
    EXPECT_EQ(request[0], 0x12);
    EXPECT_EQ(request[37], 0x34);
}

TEST(FloatCodecTest, PutAndGetRoundTrip) {
    for (float v : {0.0f, -0.0f, 1.5f, -273.15f, 3.4e38f, 1e-38f, 12345.678f}) {
        std::uint8_t b[4];
        PutFloatBE(b, v);
        // 0.0 and -0.0 compare equal, so the sign of zero needs its own check.
        EXPECT_EQ(std::signbit(GetFloatBE(b)), std::signbit(v));
        EXPECT_EQ(GetFloatBE(b), v);
    }
}

// A blank is code 0x20, so four of them are the bits 100000 repeated, which regroup as 82 08 20.
// '@' is code 0 and '?' is code 0x3F, the two ends of the code range.
TEST(PackedAsciiTest, KnownPatterns) {
    struct {
        const char* text;
        Bytes packed;
    } cases[] = {
        {"ABCD", {0x04, 0x20, 0xC4}},
        {"        ", {0x82, 0x08, 0x20, 0x82, 0x08, 0x20}},
        {"@@@@", {0x00, 0x00, 0x00}},
        {"????", {0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        const std::string text(c.text);
        Bytes out(text.size() / 4 * 3, 0xEE);
        EXPECT_EQ(PackAscii(text.data(), out.data(), text.size()), c.packed.size());
        EXPECT_EQ(out, c.packed) << c.text;
        std::string back(text.size(), '\0');
        EXPECT_EQ(UnpackAscii(c.packed.data(), back.data(), c.packed.size()), text.size());
        EXPECT_EQ(back, text);
    }
}

// The case is lost in packing, so unpacking gives upper case and not the original text.
TEST(PackedAsciiTest, LowerCasePacksAsUpperCase) {
    EXPECT_EQ(PackAsciiField("tag ", 4), PackAsciiField("TAG ", 4));
    EXPECT_EQ(UnpackAsciiText(PackAsciiField("pt-101 a", 8)), "PT-101 A");
}

TEST(PackedAsciiTest, EveryCodeRoundTrips) {
    // All 64 characters that have a code, 0x20 ('blank') to 0x5F ('_').
    std::string all;
    for (char c = 0x20; c <= 0x5F; ++c) all.push_back(c);
    // The 64 characters go through in two parts, because the packer refuses more than 32 at once.
    for (std::size_t at = 0; at < all.size(); at += kMaxPackChars) {
        const std::string part = all.substr(at, kMaxPackChars);
        Bytes packed(part.size() / 4 * 3);
        ASSERT_EQ(PackAscii(part, packed), packed.size());
        EXPECT_EQ(UnpackAsciiText(packed), part);
    }
}

// Covers characters above the code range, a control character and a byte beyond ASCII; the
// neighbours 'A' and 'B' must come through unchanged.
TEST(PackedAsciiTest, CharactersWithoutACodePackAsQuestionMark) {
    EXPECT_EQ(UnpackAsciiText(PackAsciiField("`{~\x7F", 4)), "????");
    EXPECT_EQ(UnpackAsciiText(PackAsciiField("A\tB\xE4", 4)), "A?B?");
}

TEST(PackedAsciiTest, CountsOutsideTheRulesWriteNothing) {
    Bytes out(30, 0xEE);
    const std::string text(40, 'A');
    EXPECT_EQ(PackAscii(text.data(), out.data(), 6), 0u);    // not a multiple of 4
    EXPECT_EQ(PackAscii(text.data(), out.data(), 36), 0u);   // more than 32
    // Eight characters need 6 bytes, so a destination of 5 is refused as a whole and not filled in
    // part.
    EXPECT_EQ(PackAscii(std::string_view(text).substr(0, 8), std::span<std::uint8_t>(out.data(), 5)), 0u);
    EXPECT_EQ(out, Bytes(30, 0xEE));
    // An empty text is an allowed count and returns 0 as well; the 32 characters below are the
    // largest allowed count and give 24 bytes.
    EXPECT_EQ(PackAscii(text.data(), out.data(), 0), 0u);
    EXPECT_EQ(PackAscii(text.data(), out.data(), 32), 24u);
    EXPECT_TRUE(PackAsciiField("x", 6).empty());
}

TEST(PackedAsciiTest, UnpackReadsOnlyWholeGroups) {
    // One whole group and two bytes over: the two bytes must yield no characters, and the last
    // four '#' must survive.
    const Bytes packed = {0x04, 0x20, 0xC4, 0x82, 0x08};
    char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(UnpackAscii(packed.data(), out, packed.size()), 4u);
    EXPECT_EQ(std::string(out, 8), "ABCD####");
    EXPECT_EQ(UnpackAsciiText(packed), "ABCD");
    // A destination that holds one group only gets one group.
    const Bytes two = {0x04, 0x20, 0xC4, 0x04, 0x20, 0xC4};
    char small[6] = {};
    EXPECT_EQ(UnpackAscii(two, std::span<char>(small, 6)), 4u);
    // With a count of 0 the loop never runs, so the null pointers are not read.
    EXPECT_EQ(UnpackAscii(nullptr, nullptr, 0), 0u);
}

TEST(BlankPadTextTest, PadsTo40AndZerosTheRest) {
    const auto empty = BlankPadText("");
    EXPECT_EQ(std::string(empty.data(), 40), std::string(40, ' '));
    EXPECT_EQ(std::string(empty.data() + 40, 8), std::string(8, '\0'));

    const auto tag = BlankPadText("PT-101");
    EXPECT_EQ(std::string(tag.data(), 40), "PT-101" + std::string(34, ' '));
    EXPECT_EQ(std::string(tag.data() + 40, 8), std::string(8, '\0'));

    const auto longText = BlankPadText(std::string(45, 'X'));
    EXPECT_EQ(std::string(longText.data(), 40), std::string(40, 'X'));
    EXPECT_EQ(std::string(longText.data() + 40, 8), std::string(8, '\0'));

    // A character that does not fit whole is left out.
    const auto cut = BlankPadText(std::string(39, 'a') + "中");
    EXPECT_EQ(std::string(cut.data(), 40), std::string(39, 'a') + " ");

    // A buffer with old contents must be overwritten in all 48 bytes, not just where the text
    // goes.
    std::array<char, kBlankPadBufferSize> reused;
    reused.fill('#');
    BlankPadText(reused, "AB");
    EXPECT_EQ(std::string(reused.data(), 48), "AB" + std::string(38, ' ') + std::string(8, '\0'));
}

// Decimals 9, 0 and -1 are outside the supported set and fall back to three. 0.0005 gives "0.001"
// because the nearest double lies slightly above 0.0005, so exact rounding goes up.
TEST(FormatFloatTest, DecimalsAndFallback) {
    struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.23456, 2, "1.23"},      {1.23456, 3, "1.235"},    {1.23456, 9, "1.235"},
        {1.23456, 1, "1.2"},       {1.23456, 4, "1.2346"},   {1.23456, 5, "1.23456"},
        {1.23456, 6, "1.234560"},  {1.23456, 0, "1.235"},    {1.23456, -1, "1.235"},
        {-1.5, 3, "-1.500"},       {100.0, 2, "100.00"},     {0.0, 3, "0.000"},
        {-0.0001, 3, "0.000"},     {-0.0, 2, "0.00"},        {1e20, 1, "100000000000000000000.0"},
        {static_cast<float>(1.23456), 2, "1.23"},            {0.0005, 3, "0.001"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(FormatFloatTest, NonFiniteValuesNeverPrintNanOrInf) {
    EXPECT_EQ(FormatFloat(std::numeric_limits<double>::quiet_NaN(), 3), kNotANumberText);
    EXPECT_EQ(FormatFloat(std::numeric_limits<double>::infinity(), 2), kNotANumberText);
    EXPECT_EQ(FormatFloat(-std::numeric_limits<double>::infinity(), 6), kNotANumberText);
    // The largest double has 309 digits before the point; this shows that it fits the conversion
    // buffer and does not end as "----".
    EXPECT_EQ(FormatFloat(std::numeric_limits<double>::max(), 6).substr(0, 3), "179");
}

TEST(ByteReaderTest, FieldsInsideAndOutside) {
    // Bytes 4 to 7 hold the float 5.0 and bytes 8 to 10 hold packed "ABCD"; the valid offsets are
    // 0 to 10.
    const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x40, 0xA0, 0x00, 0x00, 0x04, 0x20, 0xC4};
    ByteReader r(data.data(), data.size());
    EXPECT_EQ(r.size(), data.size());
    EXPECT_EQ(r.U8(0), 0x01);
    EXPECT_EQ(r.U8(10), 0xC4);
    EXPECT_EQ(r.U8(11), std::nullopt);
    EXPECT_EQ(r.U16BE(0), 0x0102);
    EXPECT_EQ(r.U24BE(1), 0x020304u);
    EXPECT_EQ(r.U32BE(0), 0x01020304u);
    EXPECT_EQ(r.FloatBE(4), 5.0f);
    EXPECT_EQ(r.FloatBE(8), std::nullopt);   // 3 bytes left only
    EXPECT_EQ(r.PackedAscii(8, 3), "ABCD");
    EXPECT_EQ(r.PackedAscii(8, 6), std::nullopt);
    EXPECT_EQ(r.Bytes(9, 2)->size(), 2u);
    EXPECT_EQ(r.Bytes(9, 3), std::nullopt);
    // Offset plus length would wrap round to 0 here, and to 1 in the next check, so a plain sum
    // would wrongly accept both.
    EXPECT_EQ(r.U8(std::numeric_limits<std::size_t>::max()), std::nullopt);
    EXPECT_FALSE(r.Has(std::numeric_limits<std::size_t>::max(), 2));
    // Offsets in the new reader count from its own start, so its 0 is byte 4 of the data.
    EXPECT_EQ(r.From(4).FloatBE(0), 5.0f);
    EXPECT_TRUE(r.From(11).empty());
    EXPECT_TRUE(r.From(99).empty());
    // A null pointer forces the size to 0 whatever count is given.
    EXPECT_EQ(ByteReader(nullptr, 5).size(), 0u);
}

}  // namespace
