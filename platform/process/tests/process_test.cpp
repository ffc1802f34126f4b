/*
 * Runs small shell scripts and unusable files through StartDetached and RunAndWait and checks the
 * results, what the scripts wrote and that no ended child is left behind. Each test gets a fresh
 * folder whose name holds spaces, quotes and shell characters, so a start by way of a shell would
 * go wrong. A detached program gives the caller no sign of its end, so those tests poll for a
 * marker file or pause; after RunAndWait the output is read at once.
 */
#include "tvx/process/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tvx::process::RunAndWait;
using tvx::process::StartDetached;
using tvx::process::StartResult;

// A folder of the test's own, with a name a shell would take apart.
class ProcessStartTest : public ::testing::Test {
protected:
    ProcessStartTest() {
        // The process id keeps parallel runs apart, the counter the tests within one run.
        static std::atomic<int> serial{0};
        folder_ = fs::temp_directory_path() /
                  ("tvx process $(x) 'a;b' " + std::to_string(getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(folder_);
    }
    ~ProcessStartTest() override {
        // With an error_code a failed removal is not thrown out of the destructor, which would end
        // the test program.
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    // A script that writes `marker` beside itself.
    fs::path Stub(const std::string& name, const std::string& marker, fs::perms perms = fs::perms::owner_all) {
        const fs::path program = folder_ / name;
        // The folder's name reaches the script only as its own path.
        std::ofstream(program) << "#!/bin/sh\necho started > \"$(dirname \"$0\")/" << marker << "\"\n";
        fs::permissions(program, perms);
        return program;
    }
    static bool Appears(const fs::path& file) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            // The shell creates the file before echo fills it, so an empty file does not count
            // yet.
            if (fs::exists(file) && fs::file_size(file) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Children of this process that have ended and not been waited for.
    static int Zombies() {
        int count = 0;
        const std::string self = std::to_string(getpid());
        for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
            std::ifstream stat(e.path() / "stat");
            std::string line;
            // Entries that are no process, or whose process has just gone, yield no line.
            if (!std::getline(stat, line)) continue;
            // The program name stands in parentheses and may hold some itself, so the last one
            // counts. In "42 (a) b) Z 7 1" the state Z is two places after it, and the parent's id
            // 7 starts four places after it.
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos || close + 4 >= line.size()) continue;
            const char state = line[close + 2];
            const std::size_t ppidAt = close + 4;
            const std::string ppid = line.substr(ppidAt, line.find(' ', ppidAt) - ppidAt);
            if (state == 'Z' && ppid == self) ++count;
        }
        return count;
    }
    fs::path folder_;
};

TEST_F(ProcessStartTest, TheStubRunsAndLeavesNoZombie) {
    const fs::path program = Stub("Tool 1.exe", "marker");
    EXPECT_EQ(StartDetached(program), StartResult::Started);
    ASSERT_TRUE(Appears(folder_ / "marker"));
    // The marker is written before the script ends; the pause lets it end, so that a zombie would
    // show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(ProcessStartTest, WhatCannotRunIsRefusedAndNothingStarts) {
    struct Case {
        const char* what;
        fs::path program;
        StartResult result;
    };
    const Case cases[] = {
        {"missing", folder_ / "none.exe", StartResult::Missing},
        {"no execute permission", Stub("plain.exe", "plain marker", fs::perms::owner_read | fs::perms::owner_write),
         StartResult::NotExecutable},
        {"a folder", folder_, StartResult::NotExecutable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StartDetached(c.program), c.result);
    }
    // Gives a script started by mistake the time to write its marker before the check that there
    // is none.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(folder_ / "plain marker"));
}

TEST_F(ProcessStartTest, AFileTheSystemCannotRunIsAFailure) {
    const fs::path program = folder_ / "garbage.exe";
    // The literal is split because E is a hex digit and would be read into the escape. The file is
    // regular and executable, so the refusal has to come from execve.
    std::ofstream(program) << "\x7f" "ELF not really";
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_EQ(StartDetached(program), StartResult::Failed);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(ProcessStartTest, RunAndWaitHandsOnTheArgumentsAsTheyAreAndReturnsOnlyOnceItEnded) {
    const fs::path program = folder_ / "editor 1";
    // Waits a little, then writes its arguments, one a line, into the last one.
    std::ofstream(program) << "#!/bin/sh\nsleep 0.2\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$2\"; done\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path out = folder_ / "out $(x).txt";
    int served = 0;
    EXPECT_EQ(RunAndWait(program, {"a;b $(rm -rf x)", out.string()},
                         [&] {
                             ++served;
                             // Keeps the wait from spinning: 0.2 s at 5 ms a call allows about 40
                             // calls.
                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                         }),
              StartResult::Started);
    // No polling here: the output must be complete as soon as RunAndWait returns.
    std::ifstream in(out);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "a;b $(rm -rf x)");
    EXPECT_EQ(second, out.string());
    EXPECT_GT(served, 0) << "the caller was served while it ran";
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(ProcessStartTest, RunAndWaitRefusesWhatCannotRunAndNamesIt) {
    const fs::path garbage = folder_ / "garbage.exe";
    std::ofstream(garbage) << "\x7f" "ELF not really";
    fs::permissions(garbage, fs::perms::owner_all);
    struct Case {
        fs::path program;
        StartResult result;
    };
    for (const Case& c : {Case{folder_ / "none", StartResult::Missing}, Case{folder_, StartResult::NotExecutable},
                          Case{garbage, StartResult::Failed}}) {
        SCOPED_TRACE(c.program.string());
        int error = 0;
        const StartResult result = RunAndWait(c.program, {}, [] {}, &error);
        EXPECT_EQ(result, c.result);
        const std::string text = tvx::process::StartFailureText(c.program, result, error);
        // The text must begin with the path and be longer than path and ": " (2 characters)
        // together, so that a reason follows.
        EXPECT_EQ(text.find(c.program.string()), 0u) << text;
        EXPECT_GT(text.size(), c.program.string().size() + 2);
    }
    // Only the garbage case gets as far as a fork, so this checks the child whose exec failed.
    EXPECT_EQ(Zombies(), 0);
}

}  // namespace
