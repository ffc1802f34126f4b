// Wendrik_CS as its user meets it: started as a process on an X server of
// the test's own with a program folder of its own, the first run's
// settings written, a new upper limit typed and calculated with the mouse,
// and "退出" clicked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "flow_calc.h"
#include "program_under_x.h"
#include "tvx/ini/ini.h"

namespace tvx::flowcalc {
namespace {

namespace fs = std::filesystem;
namespace x = tools::testing;

// The dialog's template: 330 x 312 dialog units.
constexpr int kWidth = 330, kHeight = 312;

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
        std::vector<std::string> environment = display.ProgramEnvironment();
        environment.push_back("TAVRIX_PROGRAM_DIR=" + folder.string());
        const pid_t pid = x::StartProgram({program.string()}, environment, {}, errors);
        ASSERT_GT(pid, 0);
        const std::string window = display.WaitForWindow("浮子流量计-标定流量计算软件");
        if (window.empty()) x::WaitForExit(pid, std::chrono::seconds(0));
        ASSERT_FALSE(window.empty()) << x::ReadWhole(errors);
        // The first run's defaults: gas at 293.15 K.
        EXPECT_EQ(stored("MeasureMedium"), "1");
        EXPECT_EQ(stored("GasTemp"), "293.15");
        EXPECT_EQ(stored("UpperLimit"), "100.0");
        // The upper limit (82, 64, 70 x 12): clicked, its five characters
        // taken back, a new limit typed.
        EXPECT_TRUE(display.ClickControl(window, 82, 64, 70, 12, kWidth, kHeight));
        EXPECT_TRUE(display.Key(window, {"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
        EXPECT_TRUE(display.Type(window, "250"));
        // "计算" (196, 290) saves, "退出" (262, 290) ends the program.
        EXPECT_TRUE(display.ClickControl(window, 196, 290, 58, 14, kWidth, kHeight));
        // The window may be gone before xdotool has done: the end is the check.
        display.ClickControl(window, 262, 290, 58, 14, kWidth, kHeight);
        EXPECT_EQ(x::WaitForExit(pid, std::chrono::seconds(120)), 0) << x::ReadWhole(errors);
    }
    EXPECT_EQ(stored("UpperLimit"), "250");
    EXPECT_EQ(stored("MeasureMedium"), "1");
    EXPECT_EQ(stored("GasTemp"), "293.15");
}

}  // namespace
}  // namespace tvx::flowcalc
