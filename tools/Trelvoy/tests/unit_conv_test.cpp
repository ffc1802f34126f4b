// The pressure conversion, without a window.
#include "unit_conv.h"

#include <gtest/gtest.h>

#include <set>

namespace tvx::unitconv {
namespace {

// The code of a caption, or -1 when the side has no such radio. The codes in use are above 0, so
// the callers' ASSERT_GT catches a misspelt caption before it is converted as kPa.
int Code(const std::array<UnitRadio, kRadiosPerSide>& radios, const char* caption) {
    for (const UnitRadio& r : radios) {
        if (std::string(r.caption) == caption) return r.code;
    }
    return -1;
}

TEST(UnitConvEngine, ConversionsOfTheTable) {
    struct Case {
        const char* from;
        const char* to;
        double value;
        const char* output;
    };
    // The sizes passed as 1.0 play no part, as neither code is the free unit. The last case
    // crosses codes 240 and 45, whose factors are equal: 3 * 0.0254 / 0.0254 = 3.
    const Case cases[] = {
        {"kpa", "kpa", 1.0, "1.000000"},       {"InH20", "kpa", 1.0, "0.248642"},
        {"kpa", "psi", 1.0, "0.145038"},       {"psi", "kpa", 1.0, "6.894752"},
        {"ATM", "kpa", 1.0, "101.324824"},     {"bar", "kpa", 1.0, "99.999999"},
        {"mmHg", "mmHg", 12.3456789, "12.345679"}, {"mH2O", "m = mH20", 3.0, "3.000000"},
    };
    for (const Case& c : cases) {
        const int from = Code(SourceRadios(), c.from);
        const int to = Code(TargetRadios(), c.to);
        ASSERT_GT(from, 0) << c.from;
        ASSERT_GT(to, 0) << c.to;
        EXPECT_EQ(FormatOutput(Convert(c.value, from, 1.0, to, 1.0)), c.output) << c.from << " -> " << c.to;
    }
}

TEST(UnitConvEngine, SharedFactorKeepsTwoCodes) {
    EXPECT_EQ(Code(SourceRadios(), "mH2O"), 240);
    EXPECT_EQ(Code(SourceRadios(), "m = mH20"), 45);
    EXPECT_EQ(UnitFactor(240), 0.0254);
    EXPECT_EQ(UnitFactor(45), 0.0254);
    // Any other code is kPa.
    EXPECT_EQ(UnitFactor(99), 0.248641998);
}

// Pairs the sides by caption, because their orders differ: the source list ends with ATM, kg_sqcm
// and the target list with kg_sqcm, ATM. The set must reach 40 ids; an id used twice, on one side
// or across both, would make a click or a check ambiguous.
TEST(UnitConvEngine, RadiosOfBothSidesMatchByCaption) {
    std::set<int> ids;
    for (int i = 0; i < kRadiosPerSide; ++i) {
        const UnitRadio& source = SourceRadios()[static_cast<std::size_t>(i)];
        EXPECT_EQ(Code(TargetRadios(), source.caption), source.code) << source.caption;
        ids.insert(source.id);
        ids.insert(TargetRadios()[static_cast<std::size_t>(i)].id);
    }
    EXPECT_EQ(ids.size(), 2u * kRadiosPerSide);
}

TEST(UnitConvEngine, CodeOfTheCheckedRadio) {
    // The first in the scan order wins; the free unit only when no unit radio
    // is checked; kPa when nothing is.
    EXPECT_EQ(SourceCode([](int id) { return id == 1012 || id == 1013; }), 11);
    EXPECT_EQ(SourceCode([](int id) { return id == kSourceFreeRadio; }), kFreeUnit);
    EXPECT_EQ(SourceCode([](int) { return false; }), kDefaultUnit);
    EXPECT_EQ(TargetCode([](int id) { return id == 1043; }), 14);
    EXPECT_EQ(TargetCode([](int id) { return id == kTargetFreeRadio; }), kFreeUnit);
}

TEST(UnitConvEngine, FreeUnit) {
    // With K the kPa factor, a source size of 2 gives K / (K / 2) = 2, and the same size as target
    // gives (K / 2) / K = 0.5.
    EXPECT_EQ(FormatOutput(Convert(1.0, kFreeUnit, 2.0, 12, 1.0)), "2.000000");
    EXPECT_EQ(FormatOutput(Convert(1.0, 12, 1.0, kFreeUnit, 2.0)), "0.500000");
    // A size of 0: an infinite factor, shown as the C library writes it.
    EXPECT_EQ(FormatOutput(Convert(1.0, kFreeUnit, 0.0, 12, 1.0)), "0.000000");
    EXPECT_EQ(FormatOutput(Convert(1.0, 12, 1.0, kFreeUnit, 0.0)), "inf");
    // 0 times infinity: the processor's NaN, whose sign the C library shows.
    const std::string nan = FormatOutput(Convert(0.0, 12, 1.0, kFreeUnit, 0.0));
    EXPECT_TRUE(nan == "-nan" || nan == "nan") << nan;
}

// "%G" turns to an exponent for small values and writes it with a capital E. A number may end in
// its point, but a lone point or an exponent without digits is refused, as happens halfway through
// typing.
TEST(UnitConvEngine, FieldTextsAndFormats) {
    EXPECT_EQ(FormatG(1.0), "1");
    EXPECT_EQ(FormatG(0.25), "0.25");
    EXPECT_EQ(FormatG(1e-7), "1E-07");
    EXPECT_EQ(FieldNumber("2.5"), 2.5);
    EXPECT_EQ(FieldNumber("1."), 1.0);
    for (const char* text : {"", "-", ".", "abc", "1e"}) EXPECT_FALSE(FieldNumber(text)) << text;
}

}  // namespace
}  // namespace tvx::unitconv
