// The calibration-flow calculation and its settings file, without a window.
#include "flow_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/damaged_files.h"

namespace tvx::flowcalc {
namespace {

// The inputs as the dialog reads them at the first start (the defaults).
FlowInputs Defaults() {
    FlowInputs in;
    in.medium = kGas;
    in.unit = 0;
    in.upperLimit = 100.0;
    in.liquidDensity = 1.0;
    in.floatDensity = 7.8;
    in.gasDensity = 1.293;
    in.gasPressure = 0.1013;
    in.gasTemperature = 293.15;
    // The value equals `floatDensity`, so in the gas cases built on these inputs the float does
    // not shift the result. A test that wants the two sides to differ has to set them separately,
    // as the density check below does with 1.0 and 9.
    in.calFloatDensity = 7.8;
    return in;
}

// The comparison is made on the text of `FormatResult`, with five decimals, because that is how
// the result is shown. Each row runs the whole path: limit to base flow, medium factor, base flow
// to the result's unit.
TEST(FlowCalcEngine, EquivalentFlowByMediumAndUnit) {
    struct Case {
        const char* what;
        int medium;
        // An index into the unit list, not a factor: 0 is m3/d, 1 is m3/h, 11 is kg/h and 17 is
        // Nm3/h. Reordering the list would change the meaning of these rows and of saved settings
        // files alike.
        int unit;
        double upper;
        double liquidDensity;
        double floatDensity;
        const char* result;
    };
    const Case cases[] = {
        // 100 m3/d / 24 / 1.0729613, times the air factor 1.
        {"gas m3/d at the calibration conditions", kGas, 0, 100.0, 1.0, 7.8, "3.88333"},
        {"water m3/h into l/h", kLiquid, 1, 1.0, 1.0, 7.8, "1000.00000"},
        // Nm3/h is taken as m3/h for a liquid.
        {"liquid Nm3/h as m3/h", kLiquid, 17, 1.0, 1.0, 7.8, "1000.00000"},
        // Nm3/h for a gas: neither density nor volume factor.
        {"gas Nm3/h unchanged", kGas, 17, 5.0, 1.0, 7.8, "5.00000"},
        // kg/h of air: 1.293 kg/h is 1 Nm3/h.
        {"gas mass unit through the standard density", kGas, 11, 1.293, 1.0, 7.8, "1.00000"},
        // No medium: the limit after the single-precision rounding, in its unit.
        {"no medium", kNoMedium, 3, 100.1, 1.0, 7.8, "100.10000"},
    };
    for (const Case& c : cases) {
        FlowInputs in = Defaults();
        in.medium = c.medium;
        in.unit = c.unit;
        in.upperLimit = c.upper;
        in.liquidDensity = c.liquidDensity;
        in.floatDensity = c.floatDensity;
        // A new calculator for each row, since the object keeps densities and the volume factor
        // from one calculation to the next. Sharing one would let an earlier row's state reach a
        // later one.
        FlowCalculator calc;
        EXPECT_EQ(FormatResult(calc.CalculateEquivalentFlow(in)), c.result) << c.what;
    }
}

TEST(FlowCalcEngine, GasVolumeUnitsFollowPressureAndTemperature) {
    // Twice the pressure halves the operating volume per standard volume.
    FlowInputs in = Defaults();
    // With m3/h the limit of 100 gives 100 / 1.0729613 = 93.2 at the calibration conditions. The
    // doubled pressure below gives 186.4 * 0.70711, about 131.8, which is the ratio of 1.41421
    // expected further down.
    in.unit = 1;
    FlowCalculator at;
    const double calibration = at.CalculateEquivalentFlow(in);
    in.gasPressure = 0.2026;
    FlowCalculator doubled;
    // Called on its own so that the operating factor, about 0.53648, can be seen.
    // `CalculateEquivalentFlow` overwrites `volumeFactor` before it returns, so this check has to
    // come before that call.
    doubled.UpdateVolumeFactor(in);
    EXPECT_NEAR(doubled.volumeFactor, 1.0729613f / 2, 1e-6);
    const double result = doubled.CalculateEquivalentFlow(in);
    // The calculation leaves the calibration side's factor.
    EXPECT_EQ(doubled.volumeFactor, kCalVolumeFactor);
    // m3/h at twice the pressure: twice the standard flow, times the gas
    // factor sqrt(1/2) of the denser gas.
    EXPECT_NEAR(result / calibration, 2.0 * std::sqrt(0.5), 1e-6);
    // A mass unit does not see the pressure in the conversion.
    in.unit = 11;
    FlowCalculator mass;
    // For kg/h the conversion divides by the standard density: 100 / 1.293 = 77.34 at either
    // pressure. Only the gas factor still depends on the pressure, so the result drops to about
    // 54.69 and the ratio is sqrt(1/2) without the 2.
    const double massResult = mass.CalculateEquivalentFlow(in);
    in.gasPressure = 0.1013;
    FlowCalculator massAtCal;
    EXPECT_NEAR(massResult / massAtCal.CalculateEquivalentFlow(in), std::sqrt(0.5), 1e-9);
}

// The nearest float to 100.1 is 100.0999984741211 when widened to double. Both calls scale by 1,
// so the comparison can be exact, and it fails if the limit is carried in double precision all the
// way. The five decimals of the result hide the difference: the same value is shown as 100.10000.
TEST(FlowCalcEngine, UpperLimitPassesSinglePrecision) {
    FlowCalculator calc;
    EXPECT_EQ(calc.ToBaseFlow(kNoMedium, 1, static_cast<float>(100.1)), 100.0999984741211);
    EXPECT_EQ(calc.ToBaseFlow(kLiquid, 17, static_cast<float>(100.1)), 100.0999984741211);
}

// These are exact comparisons down to the last bit, so the order of the arithmetic matters as well
// as the constants.
TEST(FlowCalcEngine, StoredReciprocalsAndTableConstants) {
    FlowCalculator calc;
    // The mass conversions read the density from the calculator's own fields, which
    // `CalculateEquivalentFlow` normally fills. Calling a conversion directly means setting the
    // field first; 1.0 leaves the bare unit constant visible.
    calc.liquidDensity = 1.0;
    // This is the double just below 3.6, as reached through a rounded reciprocal. Replacing the
    // stored reciprocal with a plain factor of 3.6 would look harmless but fail here.
    EXPECT_EQ(calc.ToBaseFlow(kLiquid, 6, 1.0f), 3.5999999999999996);
    EXPECT_EQ(calc.ToBaseFlow(kLiquid, 0, 1.0f), 0.041666666666666664);
    EXPECT_EQ(calc.ToBaseFlow(kLiquid, 5, 1.0f), 0.06);
    EXPECT_EQ(calc.FromBaseFlow(kLiquid, 16, 1.0), 277.77777777777777);
    calc.standardDensity = 1.0;
    EXPECT_EQ(calc.FromBaseFlow(kGas, 9, 1.0), 0.000016666666666666667);
    // A unit of -1 is an empty selection in the list. It must not be used as a table index; the
    // value comes back unscaled.
    EXPECT_EQ(calc.ToBaseFlow(kGas, -1, 2.0f), 2.0);
}

// The check reads different sources by medium: for a liquid the densities just entered, for a gas
// the ones held in the calculator. 8 against a float of 7.8 is refused, 1.0 against 7.8 passes.
TEST(FlowCalcEngine, DensityCheck) {
    FlowCalculator calc;
    FlowInputs in = Defaults();
    in.medium = kLiquid;
    in.liquidDensity = 8;
    EXPECT_FALSE(calc.DensitiesAllowCalculation(in));
    in.liquidDensity = 1.0;
    EXPECT_TRUE(calc.DensitiesAllowCalculation(in));
    // Gas: the densities the previous calculation left (the float copy and
    // water), so a float of 1.0 refuses the gas calculation too.
    FlowCalculator gas;
    in = Defaults();
    in.calFloatDensity = 1.0;
    gas.CalculateEquivalentFlow(in);
    // The entered float density of 9 would pass against water, so a refusal here shows that the
    // held value of 1.0 is the one compared. It also shows that equal densities, 1.0 and 1.0, are
    // refused and not only a denser liquid.
    in.floatDensity = 9;
    EXPECT_FALSE(gas.DensitiesAllowCalculation(in));
}

// The calculation does not check the densities itself; callers ask `DensitiesAllowCalculation`
// first. This test skips that step on purpose to reach the division. The sign in "-nan" comes from
// x86, where 0 / 0 yields a NaN with its sign bit set, and from a C library that prints that sign.
TEST(FlowCalcEngine, NonFiniteResultsAsTheCLibraryWritesThem) {
    FlowInputs in = Defaults();
    in.medium = kLiquid;
    in.unit = 1;
    in.floatDensity = 1.0;
    in.liquidDensity = 1.0;   // 0 / 0
    FlowCalculator calc;
    EXPECT_EQ(FormatResult(calc.CalculateEquivalentFlow(in)), "-nan");
    EXPECT_EQ(FormatResult(1.0 / 0.0 * 1.0), "inf");
    EXPECT_EQ(FormatFixed(0.0, 3), "0.000");
}

// A medium or control without an entry gives an empty result, so callers have to test it before
// dereferencing.
TEST(FlowCalcEngine, LooksAndColoursByMedium) {
    ASSERT_TRUE(LookOf(kGas));
    EXPECT_STREQ(LookOf(kGas)->calibrationMedium, "空气");
    EXPECT_STREQ(LookOf(kLiquid)->unit, "l/h");
    EXPECT_FALSE(LookOf(2));
    struct Case {
        int id;
        // The medium, 0 for liquid and 1 for gas. It decides the background only of fields that
        // belong to one medium: 1005 is light yellow for 0 and grey for 1, and 1008 is the
        // reverse.
        int flag;
        unsigned text;
        unsigned background;
    };
    const Case cases[] = {
        {1022, 0, kBlue, kGrey},       {1004, 1, kBlack, kLightYellow}, {1005, 0, kBlack, kLightYellow},
        {1005, 1, kBlack, kGrey},      {1008, 1, kBlack, kLightYellow}, {1008, 0, kBlack, kGrey},
        {1020, 1, kBlack, kLightGreen}, {1016, 0, kBlack, kLightGreen}, {1018, 1, kBlack, kLightGreen},
        {1018, 0, kBlack, kGrey},      {1030, 0, kBlack, kGrey},        {1021, 1, kBlack, kGrey},
    };
    for (const Case& c : cases) {
        auto colours = ColoursOf(c.id, c.flag);
        ASSERT_TRUE(colours) << c.id;
        EXPECT_EQ(colours->text, c.text) << c.id;
        EXPECT_EQ(colours->background, c.background) << c.id << " medium " << c.flag;
    }
    EXPECT_FALSE(ColoursOf(1, 0));
}

// Gives each test an empty folder named after it. `file_` is only a path at the start, so every
// test begins with the settings file missing and has to create what it needs.
class FlowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("flowcalc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left; an old settings file would turn the
        // missing-file case into an ordinary load.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        file_ = folder_ / kSettingsFileName;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Text() const {
        // Binary mode, so that the "\r\n" line ends are compared as they lie in the file.
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_, file_;
};

// A missing file and a missing key are treated differently: the first means a first run and yields
// defaults without a refusal, the second counts as damage and yields no value.
TEST_F(FlowSettingsTest, DefaultsOnlyForAMissingFile) {
    // Not there and not written (a folder that takes no file): the defaults.
    const FlowSettings unwritten = LoadSettings(file_);
    EXPECT_EQ(unwritten.refusal, "");
    EXPECT_EQ(unwritten.medium, kGas);
    EXPECT_EQ(unwritten.upperLimit, "100.0");
    CreateDefaultSettings(file_);
    const FlowSettings s = LoadSettings(file_);
    EXPECT_EQ(s.refusal, "");
    EXPECT_EQ(s.medium, kGas);
    EXPECT_EQ(s.unit, 0);
    EXPECT_EQ(s.upperLimit, "100.0");
    EXPECT_EQ(s.floatDensity, "7.8");
    EXPECT_EQ(s.gasTemperature, "293.15");
    // Read through `ini` directly because `LoadSettings` does not need these two keys. They are
    // written to the file, yet their absence is not refused, as the list of refused keys below
    // shows.
    EXPECT_EQ(ini::ReadString(file_, kSettingsSection, "COMBO2Unit", "", 1024), "0");
    EXPECT_EQ(ini::ReadString(file_, kSettingsSection, "LowLimit", "", 1024), "0.0");
    // An existing file lacking keys is not repaired; each missing key is
    // refused by name and gives nothing.
    ini::WriteFileAtomically(file_, "[InfoData]\r\nUpperLimit=5\r\n");
    CreateDefaultSettings(file_);
    EXPECT_EQ(Text(), "[InfoData]\r\nUpperLimit=5\r\n");
    const FlowSettings lacking = LoadSettings(file_);
    EXPECT_EQ(lacking.upperLimit, "5");
    EXPECT_FALSE(lacking.gasDensity);
    EXPECT_EQ(lacking.refused, (std::vector<std::string>{"MeasureMedium", "COMBO3Unit", "LiquidDensity",
                                                         "BobberDensity", "GasDensity", "GasPress", "GasTemp"}));
    // `rfind` with position 0 is a starts-with test. The refusal has one line per key, in the same
    // order as `refused`.
    EXPECT_EQ(lacking.refusal.rfind("文件 Info.sys 缺少 MeasureMedium\n文件 Info.sys 缺少 COMBO3Unit\n", 0), 0u)
        << lacking.refusal;
}

TEST_F(FlowSettingsTest, SavedWholeAndReadBack) {
    SavedFields f;
    f.medium = -1;
    f.unit = 4;
    f.lowLimit = "0.000";
    f.upperLimit = "12.5";
    f.liquidDensity = "0.8";
    f.floatDensity = "7.9";
    f.gasDensity = "1.2";
    f.gasPressure = "0.2";
    f.gasTemperature = "300";
    ASSERT_TRUE(SaveSettings(file_, f));
    const FlowSettings s = LoadSettings(file_);
    EXPECT_EQ(s.refusal, "");
    EXPECT_EQ(s.medium, kNoMedium);
    EXPECT_EQ(s.unit, 4);
    EXPECT_EQ(s.upperLimit, "12.5");
    EXPECT_EQ(s.gasTemperature, "300");
    EXPECT_EQ(ini::ReadString(file_, kSettingsSection, "LowLimit", "", 1024), "0.000");
    // What a line break left of a value goes with the save.
    ini::WriteFileAtomically(file_, "[InfoData]\r\nUpperLimit=1\r\n2.5\r\n; kept\r\n[Other]\r\nx\r\n");
    ASSERT_TRUE(SaveSettings(file_, f));
    // The existing key keeps its place as the first line and only its value changes. Keys the file
    // lacked are added by the same save, which is why the final load refuses nothing.
    EXPECT_EQ(Text().rfind("[InfoData]\r\nUpperLimit=12.5\r\n", 0), 0u) << Text();
    // The leading line break in the pattern is needed: the new line "UpperLimit=12.5" itself ends
    // in "2.5". The leftover has to go because a value followed by such a line is refused as
    // damaged on the next load.
    EXPECT_EQ(Text().find("\r\n2.5\r\n"), std::string::npos) << Text();
    EXPECT_NE(Text().find("\r\n; kept\r\n"), std::string::npos) << Text();
    EXPECT_NE(Text().find("[Other]\r\nx\r\n"), std::string::npos) << Text();
    EXPECT_EQ(LoadSettings(file_).refusal, "");
}

// Every damage of every value the program reads: the value is refused by
// its name and gives nothing, and no other value is taken for it.
TEST_F(FlowSettingsTest, EveryDamagedValueIsRefusedByName) {
    const std::string good =
        "[InfoData]\r\nMeasureMedium=1\r\nCOMBO3Unit=12\r\nCOMBO2Unit=0\r\nLowLimit=0.0\r\nUpperLimit=100.0\r\n"
        "LiquidDensity=1.0\r\nBobberDensity=7.8\r\nGasDensity=1.293\r\nGasPress=0.1013\r\nGasTemp=293.15\r\n";
    plugin::testing::WriteBytes(file_, good);
    ASSERT_EQ(LoadSettings(file_).refusal, "");
    // Only the keys that `LoadSettings` reads, in the order it reads them. The inner loop below
    // relies on that order to know which values precede the damaged one.
    const std::pair<const char*, const char*> values[] = {
        {"MeasureMedium", "1"}, {"COMBO3Unit", "12"},         {"UpperLimit", "100.0"}, {"LiquidDensity", "1.0"},
        {"BobberDensity", "7.8"}, {"GasDensity", "1.293"}, {"GasPress", "0.1013"},   {"GasTemp", "293.15"},
    };
    // Brings numbers and texts to one form so that they compare with the table. `GasTemp` is the
    // fall-through, so a key added to the table needs its own line here or it would be compared
    // with the temperature.
    const auto valueOf = [](const FlowSettings& s, std::string_view key) -> std::optional<std::string> {
        if (key == "MeasureMedium") return s.medium ? std::optional(std::to_string(*s.medium)) : std::nullopt;
        if (key == "COMBO3Unit") return s.unit ? std::optional(std::to_string(*s.unit)) : std::nullopt;
        if (key == "UpperLimit") return s.upperLimit;
        if (key == "LiquidDensity") return s.liquidDensity;
        if (key == "BobberDensity") return s.floatDensity;
        if (key == "GasDensity") return s.gasDensity;
        if (key == "GasPress") return s.gasPressure;
        return s.gasTemperature;
    };
    for (const auto& [key, value] : values) {
        for (const plugin::testing::Damage& d : plugin::testing::ValueDamages(key, value, "", "", "")) {
            SCOPED_TRACE(std::string(key) + ": " + d.what);
            plugin::testing::WriteBytes(file_, plugin::testing::Damaged(good, d));
            const FlowSettings s = LoadSettings(file_);
            ASSERT_FALSE(s.refused.empty());
            // Being first means that nothing before the damaged key was refused. Later keys may be
            // refused as well, since one damage can reach past its own value.
            EXPECT_EQ(s.refused.front(), key);
            EXPECT_FALSE(valueOf(s, key));
            // A damaged key name makes the key look missing, and that line ends right after the
            // name; other damage adds the word for "damaged". The leading space makes the match
            // start at the beginning of the key.
            EXPECT_NE(s.refusal.find(std::string(" ") + key + (d.what == "a damaged key name" ? "\n" : " 已损坏")),
                      std::string::npos)
                << s.refusal;
            // The keys before it read as they stand.
            for (const auto& [before, text] : values) {
                if (std::string_view(before) == key) break;
                EXPECT_EQ(valueOf(s, before), text) << before;
            }
        }
    }
}

// The text has to be the exact form the program writes, apart from surrounding blanks. "01", "+3"
// and "-0" would parse as valid numbers but are refused, and so is an index past the end: 2 for
// the medium, 18 for the unit.
TEST_F(FlowSettingsTest, TheListsTakeOnlyTheTextsTheProgramWrites) {
    struct Case {
        const char* medium;
        const char* unit;
        std::optional<int> mediumRead, unitRead;
    };
    const Case cases[] = {
        {"0", "0", kLiquid, 0},      {"-1", "-1", kNoMedium, -1}, {" 1 ", "17", kGas, 17},
        {"2", "18", {}, {}},         {"01", "+3", {}, {}},        {"1.0", "3x", {}, {}},
        {"-0", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.medium) + " / " + c.unit);
        // Bare "\n" line ends are accepted here too. The other six values are good, so the number
        // of refusals comes from the two lists alone: 0 for " 1 " and "17", 2 for "2" and "18".
        plugin::testing::WriteBytes(file_, std::string("[InfoData]\nMeasureMedium=") + c.medium + "\nCOMBO3Unit=" +
                                               c.unit + "\nUpperLimit=1\nLiquidDensity=1\nBobberDensity=7.8\n"
                                               "GasDensity=1.293\nGasPress=0.1013\nGasTemp=293.15\n");
        const FlowSettings s = LoadSettings(file_);
        EXPECT_EQ(s.medium, c.mediumRead);
        EXPECT_EQ(s.unit, c.unitRead);
        EXPECT_EQ(s.refused.size(), (c.mediumRead ? 0u : 1u) + (c.unitRead ? 0u : 1u));
    }
}

TEST_F(FlowSettingsTest, AFileThatCannotBeReadGivesNothingAndNamesItself) {
    // A directory under the file's name exists but cannot be read as a file, whatever rights the
    // test runs with. It must not pass for a missing file, which would quietly give the defaults.
    std::filesystem::create_directory(file_);
    const FlowSettings s = LoadSettings(file_);
    EXPECT_FALSE(s.medium);
    EXPECT_FALSE(s.upperLimit);
    EXPECT_EQ(s.refusal.rfind("文件 Info.sys 无法读取", 0), 0u) << s.refusal;
}

}  // namespace
}  // namespace tvx::flowcalc
