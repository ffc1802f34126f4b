// Quorvane as a process: two copies with one lock folder on the simulated
// port, and a port that does not open. The copies that end at a box run
// without a screen (the headless backend answers the box and the program
// names it on standard error); the first copy runs offscreen and stays.
// One run under an X server of the test's own: the user clicks CH17 with
// the mouse and leaves with Escape, and the port log holds the channel.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program_under_x.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class QuorvaneProcess : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TAVRIX_PROGRAM_DIR");
        ASSERT_NE(bin, nullptr);
        program_ = fs::path(bin) / "Quorvane";
        ASSERT_TRUE(fs::exists(program_));
        std::string pattern = (fs::temp_directory_path() / "quorvane-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        lockFolder_ = folder_ / "runtime";
        ASSERT_EQ(::mkdir(lockFolder_.c_str(), 0700), 0);
    }
    void TearDown() override {
        for (pid_t pid : running_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(folder_);
    }
    // Starts the program; `ui` is "qt" (offscreen) or "headless".
    pid_t Start(const std::string& ui, const std::vector<std::string>& arguments, const fs::path& errors,
                const fs::path& programFolder = {}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TAVRIX_UI", ui.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", lockFolder_.c_str(), 1);
            if (!programFolder.empty()) ::setenv("TAVRIX_PROGRAM_DIR", programFolder.c_str(), 1);
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) ::dup2(fd, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>("Quorvane"));
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program_.c_str(), argv.data());
            ::_exit(127);
        }
        if (pid > 0) running_.push_back(pid);
        return pid;
    }
    int Wait(pid_t pid) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, 0);
        std::erase(running_, pid);
        return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether a process holds the exclusive lock on the file (the kernel's
    // lock table, read without touching the lock).
    static bool LockHeld(const fs::path& lockFile) {
        struct stat info {};
        if (::stat(lockFile.c_str(), &info) != 0) return false;
        const std::string inode = ":" + std::to_string(info.st_ino) + " ";
        std::istringstream locks(Read("/proc/locks"));
        for (std::string line; std::getline(locks, line);) {
            if (line.find("FLOCK") != std::string::npos && line.find("WRITE") != std::string::npos &&
                line.find(inode) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path program_, folder_, lockFolder_;
    std::vector<pid_t> running_;
};

TEST_F(QuorvaneProcess, SecondCopyWarnsOnceAndLeavesTheFirstAlone) {
    const fs::path firstLog = folder_ / "first.log", secondLog = folder_ / "second.log";
    const pid_t first = Start("qt", {"--port=sim", "--port-log=" + firstLog.string()}, folder_ / "first.err");
    ASSERT_GT(first, 0);
    // The first copy holds the lock (bounded: a loaded machine starts slowly).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!LockHeld(lockFolder_ / "Quorvane.lock")) {
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, WNOHANG), 0) << "the first copy ended: " << Read(folder_ / "first.err");
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first copy never took the lock";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const pid_t second = Start("headless", {"--port=sim", "--port-log=" + secondLog.string()}, folder_ / "second.err");
    ASSERT_GT(second, 0);
    EXPECT_EQ(Wait(second), 1);
    const std::string errors = Read(folder_ / "second.err");
    const std::string box = "Quorvane: 警告: 程序正在运行!";
    ASSERT_NE(errors.find(box), std::string::npos) << errors;
    EXPECT_EQ(errors.find(box, errors.find(box) + 1), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(secondLog));
    EXPECT_EQ(Read(secondLog), "");
    // The first copy runs on with its lock.
    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);
    EXPECT_TRUE(LockHeld(lockFolder_ / "Quorvane.lock"));
}

// Without a screen the dialog ends as soon as it stands: the start's
// checks ran, and the log of the simulated port holds the presence check.
TEST_F(QuorvaneProcess, SimulatedRunWritesThePortLog) {
    const fs::path log = folder_ / "port.log";
    const pid_t pid = Start("headless", {"--port=sim", "--port-log=" + log.string()}, folder_ / "err");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 0) << Read(folder_ / "err");
    std::istringstream lines(Read(log));
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);) entries.push_back(line);
    // Seven steps of a write and a status read, then the closing write.
    ASSERT_EQ(entries.size(), 15u) << Read(log);
    EXPECT_NE(entries[1].find(" in 0x379 "), std::string::npos) << entries[1];
    EXPECT_NE(entries.back().find(" out 0x37A 0x04"), std::string::npos) << entries.back();
}

TEST_F(QuorvaneProcess, PortThatDoesNotOpenIsNamedAndTheProgramEnds) {
    const fs::path programFolder = folder_ / "program";
    fs::create_directories(programFolder);
    std::ofstream(programFolder / "Quorvane.ini") << "[PORT]\nDevice=/dev/tvx-no-such-parport\n";
    fs::copy_file(TVX_SHIPPED_PRESENCE_TABLE, programFolder / "QuorvanePresence.ini");
    const pid_t pid = Start("headless", {}, folder_ / "err", programFolder);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 1);
    const std::string errors = Read(folder_ / "err");
    EXPECT_NE(errors.find("Quorvane: 警告: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("/dev/tvx-no-such-parport"), std::string::npos) << errors;
}

TEST_F(QuorvaneProcess, ClickOnChannel17UnderAnXServerWritesItsChannel) {
    namespace x = tvx::tools::testing;
    if (!x::XDisplay::Available()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/deps installs them)";
    x::XDisplay display(folder_);
    ASSERT_TRUE(display.Start()) << "Xvfb did not start";
    std::vector<std::string> environment = display.ProgramEnvironment();
    environment.push_back("XDG_RUNTIME_DIR=" + lockFolder_.string());
    const fs::path log = folder_ / "port.log", errors = folder_ / "err";
    const pid_t pid =
        x::StartProgram({program_.string(), "--port=sim", "--port-log=" + log.string()}, environment, {}, errors);
    ASSERT_GT(pid, 0);
    running_.push_back(pid);
    const std::string window = display.WaitForWindow("32路工装切换");
    ASSERT_FALSE(window.empty()) << Read(errors);
    // CH17: (7, 28), 22 x 20 of the template's 379 x 51.
    ASSERT_TRUE(display.ClickControl(window, 7, 28, 22, 20, 379, 51));
    // The window may be gone before xdotool has done: the end is the check.
    display.Key(window, {"Escape"});
    EXPECT_EQ(x::WaitForExit(pid, std::chrono::seconds(120)), 0) << Read(errors);
    std::erase(running_, pid);
    std::istringstream lines(Read(log));
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);) entries.push_back(line);
    // The start's presence check ending on its control write, then the
    // channel's one write of 16 on the data register.
    ASSERT_EQ(entries.size(), 16u) << Read(log);
    EXPECT_NE(entries[14].find(" out 0x37A 0x04"), std::string::npos) << entries[14];
    EXPECT_NE(entries.back().find(" out 0x378 0x10"), std::string::npos) << entries.back();
}

}  // namespace
