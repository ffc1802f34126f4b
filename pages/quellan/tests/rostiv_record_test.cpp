// Rostiv's decoders, unit names, length conversion and text copy as tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tvx/hart/byte_reader.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/quellan/rostiv_units.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::quellan::rostiv {
namespace {

using RostivBytes = std::vector<std::uint8_t>;

// The reader is built over the vector's own storage, so `data` has to live through the call; a
// braced list passed as the argument does.
tvx::hart::DecodeOutcome RostivDecode(int command, const RostivBytes& data, tvx::hart::DeviceRecord& record) {
    return Decoder().Decode(command, tvx::hart::ByteReader(data.data(), data.size()), record);
}
// Returns a reference into `r`, not a copy, so a value assigned through it changes the record that
// the next decode receives.
tvx::hart::RostivRecord& RostivPart(tvx::hart::DeviceRecord& r) { return r; }

TEST(RostivRecord, OneTwentyEightFillsTheSevenCodesAndKeepsByteSeven) {
    for (int command : {128, 129}) {
        tvx::hart::DeviceRecord r;
        // Set to a non-default value beforehand, so that a decode that wrote or cleared it would
        // show.
        r.rangeCode = 0x21;
        // The first eight values all differ, so two swapped fields would fail. Byte seven counts
        // from zero: it is the eighth byte, with value 8.
        const RostivBytes answer = {1, 2, 3, 4, 5, 6, 7, 8, 0x99, 0x99, 0x99, 0x99, 0x37};
        ASSERT_TRUE(RostivDecode(command, answer, r).Complete()) << command;
        const tvx::hart::RostivRecord& v = RostivPart(r);
        EXPECT_EQ(v.mountingForm, 1);
        EXPECT_EQ(v.nominalPressure, 2);
        EXPECT_EQ(v.explosionProtection, 3);
        EXPECT_EQ(v.mediumTemperatureRange, 4);
        EXPECT_EQ(v.connectionType, 5);
        EXPECT_EQ(v.bodyMaterial, 6);
        EXPECT_EQ(v.connectionSize, 7);
        EXPECT_EQ(v.installationByte7, 8);
        EXPECT_EQ(r.rangeCode, 0x21) << "no range code in Rostiv's 128";
        EXPECT_EQ(static_cast<tvx::hart::QuellanRecord&>(r), tvx::hart::QuellanRecord{});
    }
}

TEST(RostivRecord, TheMediumDensityOfOneFortyFourAndOneFortyFive) {
    struct Case {
        int command;
        RostivBytes answer;
        std::uint8_t unit;
        float density;
    };
    // The 145 answer starts with these two bytes, before the unit; the 144 answer starts with the
    // unit itself.
    const auto guard = tvx::hart::RequestGuard();
    // The density is a big-endian IEEE float after the unit byte: 3F 59 99 9A is 0.85 and 3F 80 00
    // 00 is 1.0.
    const Case cases[] = {
        {145, {guard[0], guard[1], 91, 0x3F, 0x59, 0x99, 0x9A}, 91, 0.85f},
        {144, {90, 0x3F, 0x80, 0x00, 0x00}, 90, 1.0f},
    };
    for (const Case& c : cases) {
        tvx::hart::DeviceRecord r;
        ASSERT_TRUE(RostivDecode(c.command, c.answer, r).Complete()) << c.command;
        EXPECT_EQ(RostivPart(r).mediumDensity.unit, c.unit) << c.command;
        EXPECT_FLOAT_EQ(RostivPart(r).mediumDensity.density, c.density) << c.command;
        EXPECT_EQ(r.displacer, tvx::hart::DisplacerParams{}) << "no displacer record";
    }
    // Four bytes of 145: the density stays as it was.
    tvx::hart::DeviceRecord r;
    RostivPart(r).mediumDensity = {91, 0.5f};
    // After the two guard bytes come the unit and only one of the float's four bytes. Unit 90
    // differs from the stored 91, so a unit written before the float proved short would be caught
    // too.
    EXPECT_FALSE(RostivDecode(145, {guard[0], guard[1], 90, 0x3F}, r).Complete());
    EXPECT_EQ(RostivPart(r).mediumDensity, (tvx::hart::MediumDensity{91, 0.5f}));
}

TEST(RostivRecord, OneSeventyFourFillsTheFloat) {
    // Seventeen bytes: 1 + 4, 1 + 4, 1 + 4, then two single bytes. The floats are 43 48 00 00 =
    // 200, 42 C8 00 00 = 100 and 42 20 00 00 = 40.
    const RostivBytes answer = {49, 0x43, 0x48, 0x00, 0x00, 1, 0x42, 0xC8, 0x00, 0x00,
                                0, 0x42, 0x20, 0x00, 0x00, 3, 2};
    ASSERT_EQ(answer.size(), tvx::hart::kFloatBallBytes);
    for (int command : {174, 175}) {
        tvx::hart::DeviceRecord r;
        ASSERT_TRUE(RostivDecode(command, answer, r).Complete()) << command;
        EXPECT_EQ(RostivPart(r).floatBall, (tvx::hart::FloatBall{49, 200.0f, 1, 100.0f, 0, 40.0f, 3, 2})) << command;
    }
    tvx::hart::DeviceRecord r;
    // Only the last byte is missing, yet the whole part must stay at its defaults: a short answer
    // stores none of the fields before the gap.
    EXPECT_FALSE(RostivDecode(174, RostivBytes(answer.begin(), answer.begin() + 16), r).Complete());
    EXPECT_EQ(RostivPart(r).floatBall, tvx::hart::FloatBall{});
}

TEST(RostivUnits, TheLayersNamesWithFeetAsFt) {
    EXPECT_EQ(UnitName(44), "ft");
    EXPECT_EQ(UnitName(12), "KPA");
    EXPECT_EQ(UnitName(48), "cm");
    EXPECT_EQ(UnitName(255), "");
}

class RostivConversion : public ui::test::UiTest {
protected:
    std::size_t Notices() const {
        std::size_t n = 0;
        // The comparison adds 1 or 0, so boxes with another text are not counted.
        for (const auto& box : ui::test::MessageBoxes()) n += box.text == tvx::pages::level::kUnsupportedUnitText;
        return n;
    }
};

TEST_F(RostivConversion, FeetMetresInchesCentimetresAndMillimetres) {
    struct Case {
        int unit;
        double mm, shown;
    };
    // Each row serves both directions: 304.8 mm / 304.8 is 1 ft, 50.8 mm / 25.4 is 2 in, 12.5 mm /
    // 10 is 1.25 cm, and millimetres pass through unchanged.
    const Case cases[] = {{44, 304.8, 1.0}, {45, 1500.0, 1.5}, {47, 50.8, 2.0}, {48, 12.5, 1.25}, {49, 7.0, 7.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(MmToUnitOrNotice(c.unit, static_cast<float>(c.mm)), c.shown, 1e-5) << c.unit;
        EXPECT_NEAR(UnitToMmOrNotice(c.unit, static_cast<float>(c.shown)), c.mm, 1e-4) << c.unit;
    }
    EXPECT_EQ(Notices(), 0u);
}

TEST_F(RostivConversion, EveryOtherUnitGivesOneMessageAndTheValueUnchanged) {
    struct Case {
        int unit;
        float value;
    };
    const Case cases[] = {{91, 0.8f}, {57, 5.0f}, {241, 5.0f}, {253, 3.0f}};
    std::size_t expected = 0;
    for (const Case& c : cases) {
        // Registered before the conversion, because the box appears during that call.
        ui::test::ExpectMessageBox(ui::kIdOk, tvx::pages::level::kUnsupportedUnitText);
        EXPECT_FLOAT_EQ(static_cast<float>(MmToUnitOrNotice(c.unit, c.value)), c.value) << c.unit;
        // The count runs on over the loop, so it must rise by exactly one per unit: 1 after the
        // first, 4 after the last.
        EXPECT_EQ(Notices(), ++expected) << c.unit;
    }
    EXPECT_FALSE(AcceptsUnit(57));
    EXPECT_TRUE(AcceptsUnit(44));
}

TEST(RostivText, CopyTextToBufferWritesAtMostTheLengthAndNoTerminator) {
    struct Case {
        std::string text;
        std::size_t copied;
    };
    // Shorter than, longer than and empty against the limit of 16: the twenty Z's are cut to 16.
    const Case cases[] = {{"ABCDE", 5}, {std::string(20, 'Z'), 16}, {"", 0}};
    for (const Case& c : cases) {
        std::array<std::uint8_t, 20> buffer;
        // The fill is 0xA5, which is neither zero nor a character of the texts, so a terminator or
        // padding written after the copy would show.
        buffer.fill(0x5A ^ 0xFF);
        EXPECT_EQ(CopyTextToBuffer(buffer.data(), c.text, 16), c.copied);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // The text is indexed only below `copied`; from there to the end, including the four
            // bytes past the limit, the fill must remain.
            const std::uint8_t expected = i < c.copied ? static_cast<std::uint8_t>(c.text[i]) : (0x5A ^ 0xFF);
            EXPECT_EQ(buffer[i], expected) << c.text << " at " << i;
        }
    }
}

}  // namespace
}  // namespace tvx::pages::quellan::rostiv
