// Trelvoy as its user meets it: started as a process on an X server of the
// test's own, 1 typed as the value, psi clicked on the left with kPa on
// the right, the result copied out of its field through the desktop's
// clipboard, and Escape to end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "program_under_x.h"

namespace {

namespace fs = std::filesystem;
namespace x = tvx::tools::testing;

// The dialog's template: 310 x 236 dialog units.
constexpr int kWidth = 310, kHeight = 236;

TEST(TrelvoyProcess, OnePsiIsShownAs6894752Kilopascals) {
    if (!x::XDisplay::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/deps installs them)";
    const fs::path program = x::BuiltProgram("Trelvoy");
    ASSERT_FALSE(program.empty()) << "Trelvoy is not in the program folder";
    const x::ScratchFolder scratch("trelvoy-run");
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path folder = scratch.Path(), errors = folder / "err", copied = folder / "clipboard";
    {
        x::XDisplay display(folder);
        ASSERT_TRUE(display.Start()) << "Xvfb did not start";
        const pid_t pid = x::StartProgram({program.string()}, display.ProgramEnvironment(), {}, errors);
        ASSERT_GT(pid, 0);
        const std::string window = display.WaitForWindow("Tavrix 压力Trelvoy工具  V1.0");
        if (window.empty()) x::WaitForExit(pid, std::chrono::seconds(0));
        ASSERT_FALSE(window.empty()) << x::ReadWhole(errors);
        // The value (80, 202): "1.0" taken back and 1 typed.
        EXPECT_TRUE(display.ClickControl(window, 80, 202, 72, 12, kWidth, kHeight));
        EXPECT_TRUE(display.Key(window, {"End", "BackSpace", "BackSpace", "BackSpace"}));
        EXPECT_TRUE(display.Type(window, "1"));
        // psi on the left (82, 128); kPa stands checked on the right.
        EXPECT_TRUE(display.ClickControl(window, 82, 128, 62, 10, kWidth, kHeight));
        // The result (231, 202) selected and copied on the keyboard.
        EXPECT_TRUE(display.ClickControl(window, 231, 202, 72, 12, kWidth, kHeight));
        EXPECT_TRUE(display.Key({}, {"ctrl+a", "ctrl+c"}));
        const pid_t reader =
            x::StartProgram({TAVRIX_X_CLIPBOARD}, display.ProgramEnvironment(), copied, folder / "reader.err");
        ASSERT_GT(reader, 0);
        EXPECT_EQ(x::WaitForExit(reader, std::chrono::seconds(120)), 0) << x::ReadWhole(folder / "reader.err");
        EXPECT_EQ(x::ReadWhole(copied), "6.894752");
        // The window may be gone before xdotool has done: the end is the check.
        display.Key(window, {"Escape"});
        EXPECT_EQ(x::WaitForExit(pid, std::chrono::seconds(120)), 0) << x::ReadWhole(errors);
    }
}

}  // namespace
