// Wendrik_CS as its user meets it: started as a process on an X server of
// the test's own with a program folder of its own, the first run's
// settings written, a new upper limit typed and calculated with the mouse,
// and "退出" clicked; started again over damaged settings, which it reads
// without writing them and saves whole once "计算" is clicked.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "flow_calc.h"
#include "program_under_x.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/damaged_files.h"

namespace tvx::flowcalc {
namespace {

namespace fs = std::filesystem;
namespace x = tools::testing;

// The dialog's template: 330 x 312 dialog units.
constexpr int kWidth = 330, kHeight = 312;

// What the sanitizer build writes to standard error when it finds a fault.
bool HasSanitizerReport(const std::string& errors) {
    return errors.find("Sanitizer") != std::string::npos || errors.find("runtime error:") != std::string::npos;
}

// The program started on `display` with `folder` as its program folder,
// its standard error to `errors`; `window` "" when none came (the program
// is then ended).
struct Started {
    pid_t pid = -1;
    std::string window;
};
// With `box`, the box the start shows first (captioned with the program's
// name) is waited for and answered with Return.
Started StartIn(const x::XDisplay& display, const fs::path& program, const fs::path& folder, const fs::path& errors,
                bool box = false) {
    std::vector<std::string> environment = display.ProgramEnvironment();
    environment.push_back("TAVRIX_PROGRAM_DIR=" + folder.string());
    Started run;
    run.pid = x::StartProgram({program.string()}, environment, {}, errors);
    if (run.pid <= 0) return run;
    if (box) {
        const std::string shown = display.WaitForWindow("^Wendrik_CS$");
        EXPECT_FALSE(shown.empty()) << "no box at the start";
        // The box may be gone before xdotool has done: the window that
        // follows is the check.
        if (!shown.empty()) display.Key(shown, {"Return"});
    }
    run.window = display.WaitForWindow("浮子流量计-标定流量计算软件");
    if (run.window.empty()) x::WaitForExit(run.pid, std::chrono::seconds(0));
    return run;
}

// The upper limit (82, 64, 70 x 12) clicked, its whole text, however long,
// selected and replaced by `limit`, and "计算" (196, 290) clicked.
void Calculate(const x::XDisplay& display, const std::string& window, const std::string& limit) {
    EXPECT_TRUE(display.ClickControl(window, 82, 64, 70, 12, kWidth, kHeight));
    EXPECT_TRUE(display.Key({}, {"Home", "shift+End"}));
    EXPECT_TRUE(display.Type(window, limit));
    EXPECT_TRUE(display.ClickControl(window, 196, 290, 58, 14, kWidth, kHeight));
}

// "退出" (262, 290) clicked and the program's end waited for: exit code 0
// without a sanitizer report.
void Exit(const x::XDisplay& display, const Started& run, const fs::path& errors) {
    // The window may be gone before xdotool has done: the end is the check.
    display.ClickControl(run.window, 262, 290, 58, 14, kWidth, kHeight);
    EXPECT_EQ(x::WaitForExit(run.pid, std::chrono::seconds(120)), 0) << x::ReadWhole(errors);
    const std::string reported = x::ReadWhole(errors);
    EXPECT_FALSE(HasSanitizerReport(reported)) << reported;
}

TEST(WendrikCsProcess, FirstRunWritesItsSettingsAndCalculateSavesTheTypedLimit) {
    if (!x::XDisplay::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/deps installs them)";
    const fs::path program = x::BuiltProgram("Wendrik_CS");
    ASSERT_FALSE(program.empty()) << "Wendrik_CS is not in the program folder";
    const x::ScratchFolder scratch("wendrik-run");
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path folder = scratch.Path(), settings = folder / kSettingsFileName, errors = folder / "err";
    auto stored = [&settings](const char* key) {
        return ini::ReadString(settings, kSettingsSection, key, "(missing)", ini::kTextBufferSize);
    };
    {
        x::XDisplay display(folder);
        ASSERT_TRUE(display.Start()) << "Xvfb did not start";
        const Started run = StartIn(display, program, folder, errors);
        ASSERT_GT(run.pid, 0);
        ASSERT_FALSE(run.window.empty()) << x::ReadWhole(errors);
        // The first run's defaults: gas at 293.15 K.
        EXPECT_EQ(stored("MeasureMedium"), "1");
        EXPECT_EQ(stored("GasTemp"), "293.15");
        EXPECT_EQ(stored("UpperLimit"), "100.0");
        Calculate(display, run.window, "250");
        Exit(display, run, errors);
    }
    EXPECT_EQ(stored("UpperLimit"), "250");
    EXPECT_EQ(stored("MeasureMedium"), "1");
    EXPECT_EQ(stored("GasTemp"), "293.15");
}

// The settings as the first run leaves them, damaged in turn: the program
// names what it refused in a box and leaves those fields empty, the file
// stays as it is until "计算" saves the fields, and then it is whole again.
TEST(WendrikCsProcess, DamagedSettingsStartUnwrittenAndCalculateSavesThemWhole) {
    if (!x::XDisplay::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/deps installs them)";
    const fs::path program = x::BuiltProgram("Wendrik_CS");
    ASSERT_FALSE(program.empty()) << "Wendrik_CS is not in the program folder";
    using plugin::testing::Damage;
    const auto file = [](const std::string& lowLimit, const std::string& upperLimit, const std::string& gasTemp) {
        return "[InfoData]\r\nMeasureMedium=1\r\nCOMBO3Unit=0\r\nCOMBO2Unit=0\r\nLowLimit=" + lowLimit +
               "\r\nUpperLimit=" + upperLimit +
               "\r\nLiquidDensity=1.0\r\nBobberDensity=7.8\r\nGasDensity=1.293\r\nGasPress=0.1013\r\nGasTemp=" +
               gasTemp + "\r\n";
    };
    const std::string good = file("0.0", "100.0", "293.15");
    const auto damage = [](const std::string& key, const std::string& value, const std::string& what) {
        for (const Damage& d : plugin::testing::ValueDamages(key, value, "", "", "")) {
            if (d.what == what) return d;
        }
        ADD_FAILURE() << "no damage " << what;
        return Damage{};
    };
    struct Case {
        Damage damage;
        // The whole file after "计算" with the upper limit 250 typed, for
        // damages that leave the gas's fields numbers; "" for a start and
        // "退出" only.
        std::string saved;
    };
    const Case cases[] = {
        {damage("UpperLimit", "100.0", "a NUL inside"), ""},
        {damage("GasTemp", "293.15", "a stray byte inside"), ""},
        {damage("UpperLimit", "100.0", "an overlong value"), file("0.000", "250", "293.15")},
        // The gas temperature left empty: "计算" would ask for it.
        {damage("GasTemp", "293.15", "the file cut inside the value"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage.what + " (" + c.damage.original + ")");
        const x::ScratchFolder scratch("wendrik-damaged");
        ASSERT_FALSE(scratch.Path().empty());
        const fs::path folder = scratch.Path(), settings = folder / kSettingsFileName, errors = folder / "err";
        const std::string damaged = plugin::testing::Damaged(good, c.damage);
        plugin::testing::WriteBytes(settings, damaged);
        {
            x::XDisplay display(folder);
            ASSERT_TRUE(display.Start()) << "Xvfb did not start";
            const Started run = StartIn(display, program, folder, errors, true);
            ASSERT_GT(run.pid, 0);
            ASSERT_FALSE(run.window.empty()) << x::ReadWhole(errors);
            // The settings are read before the window shows.
            EXPECT_EQ(x::ReadWhole(settings), damaged) << "the start wrote the file";
            if (!c.saved.empty()) Calculate(display, run.window, "250");
            Exit(display, run, errors);
        }
        EXPECT_EQ(x::ReadWhole(settings), c.saved.empty() ? damaged : c.saved);
        // Nothing of a save is left beside it.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string().rfind(".Info.sys", 0), 0u) << entry.path();
    }
}

}  // namespace
}  // namespace tvx::flowcalc
