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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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
                const fs::path& programFolder = {}, const std::vector<std::string>& environment = {}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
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
    // A helper program run to its end with `environment`; its standard
    // output, or nullopt when it failed or did not end within `timeout`.
    std::optional<std::string> Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                   std::chrono::seconds timeout = std::chrono::seconds(120)) {
        const fs::path out = folder_ / "helper.out";
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) ::dup2(fd, 1);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (pid < 0) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return Read(out);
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

// Whether a program is on the PATH.
bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (::access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// An X server of the test's own (Xvfb, which names its display when ready).
class XServer {
public:
    bool Start() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The user's run: the dialog shows on a real X server, a mouse click on
// CH17 switches the fixture to channel 16 on the data register, and Escape
// ends the program, which writes the port log.
TEST_F(QuorvaneProcess, ClickOnChannel17UnderAnXServerWritesItsChannel) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/deps installs them)";
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    const std::vector<std::string> display{"DISPLAY=" + x.Display()};
    // The X keyboard library hands strndup a buffer without its NUL, which
    // the strict string checks take for an overflow: the library's, not ours.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment{
        "DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb",
        "ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : std::string()) + "strict_string_checks=0"};
    const fs::path log = folder_ / "port.log";
    const pid_t pid = Start("qt", {"--port=sim", "--port-log=" + log.string()}, folder_ / "err", {}, environment);
    ASSERT_GT(pid, 0);
    // The dialog's window once it is shown (bounded: a loaded machine starts
    // slowly).
    const std::optional<std::string> found =
        Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "32路工装切换"}, display, std::chrono::seconds(240));
    ASSERT_TRUE(found && !found->empty()) << Read(folder_ / "err");
    const std::string window = found->substr(0, found->find('\n'));
    const std::optional<std::string> geometry = Run({"xdotool", "getwindowgeometry", "--shell", window}, display);
    ASSERT_TRUE(geometry);
    int width = 0, height = 0;
    std::istringstream fields(*geometry);
    for (std::string line; std::getline(fields, line);) {
        if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
    }
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // CH17 stands at (7, 28) with 22 x 20 of the template's 379 x 51 dialog
    // units; its middle, in the window's pixels.
    const int clickX = (7 + 11) * width / 379, clickY = (28 + 10) * height / 51;
    ASSERT_TRUE(Run({"xdotool", "mousemove", "--window", window, std::to_string(clickX), std::to_string(clickY),
                     "click", "1"},
                    display));
    // The click's write, then Escape (the log is written at the end).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    ASSERT_TRUE(Run({"xdotool", "key", "--window", window, "Escape"}, display));
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(done, pid) << "Escape did not end the program";
    std::erase(running_, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(folder_ / "err");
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
