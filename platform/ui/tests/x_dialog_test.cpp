// The program's file dialog under a real X server with a window manager
// (the session's display, else an Xvfb of the test's own with openbox): it
// paints and the X server shows it, not a black window, and a path typed
// the moment the dialog is asked for, before it is shown, is the answer, and
// the first Enter after it paints gives it.
// The dialog runs in tavrix-ui-x-probe; keys come as a keyboard's do
// (xdotool, through the X server).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Which(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const fs::path p = fs::path(all.substr(start, end - start)) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
        start = end + 1;
    }
    return {};
}

// A child process; its standard output through a pipe when asked.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string buffered;

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readOut,
               bool quiet = false) {
        int pipefd[2] = {-1, -1};
        if (readOut && ::pipe(pipefd) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            if (readOut) {
                ::dup2(pipefd[1], 1);
                ::close(pipefd[0]);
                ::close(pipefd[1]);
            }
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            if (quiet) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (readOut) {
            ::close(pipefd[1]);
            out = pipefd[0];
        }
        return pid > 0;
    }
    // The next line of its output, or "" at its end or after `timeout`.
    std::string Line(std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const std::size_t nl = buffered.find('\n'); nl != std::string::npos) {
                std::string line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[512];
            const ssize_t n = ::read(out, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffered.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Its exit code once it has ended; -1 when it had to be stopped after
    // `timeout` (a fail-safe: it ends on its own once answered).
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(120)) {
        if (pid <= 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            pid = -1;
            return -1;
        }
        pid = -1;
        return done == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
    }
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            Wait(std::chrono::seconds(10));
        }
        if (out >= 0) ::close(out);
        out = -1;
    }
    ~Child() { Stop(); }
};

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    Child c;
    if (!c.Start(argv, env, false)) return -1;
    return c.Wait();
}

class UiXServer : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tavrix-x-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        xdotool_ = Which("xdotool");
        ASSERT_FALSE(xdotool_.empty()) << "xdotool is missing (scripts/deps installs it)";
        const char* display = std::getenv("DISPLAY");
        if (display && *display) {
            display_ = display;
            return;
        }
        // No display: an X server of our own, with a window manager.
        const std::string xvfb = Which("Xvfb"), openbox = Which("openbox");
        ASSERT_FALSE(xvfb.empty()) << "Xvfb is missing (scripts/deps installs it)";
        ASSERT_FALSE(openbox.empty()) << "openbox is missing (scripts/deps installs it)";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb_.pid = ::fork();
        if (xvfb_.pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        xvfb_.out = fds[0];
        const std::string number = xvfb_.Line(std::chrono::seconds(240));
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        // The window manager is ready once it runs its start-up command.
        const fs::path ready = folder_ / "wm-ready";
        ASSERT_TRUE(wm_.Start({openbox, "--startup", "/usr/bin/touch " + ready.string()}, Env(), false, true));
        for (int i = 0; i < 24000 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(ready)) << "openbox did not start";
    }
    void TearDown() override {
        wm_.Stop();
        xvfb_.Stop();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::vector<std::string> Env() const { return {"DISPLAY=" + display_}; }
    // The probe under AddressSanitizer: the X keyboard library hands strndup
    // a buffer without a terminating NUL, which the strict string checks
    // take for an overflow; the library's own code, not the probe's.
    std::vector<std::string> ProbeEnv() const {
        std::vector<std::string> env = Env();
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back("ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : std::string()) + "strict_string_checks=0");
        return env;
    }
    int Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), xdotool_);
        return RunToEnd(args, Env());
    }

    fs::path folder_;
    std::string display_;
    std::string xdotool_;
    Child xvfb_, wm_;
};

TEST_F(UiXServer, TheFileDialogPaintsAndAPathTypedBeforeItShowsIsItsAnswer) {
    Child probe;
    ASSERT_TRUE(probe.Start({TAVRIX_X_PROBE, folder_.string()}, ProbeEnv(), true));
    ASSERT_EQ(probe.Line(std::chrono::seconds(240)), "ASKING");
    // Typed at once, as a user who knows the name does: the dialog is not
    // shown yet, the keys reach the main window first.
    const std::string typed = (folder_ / "typed name.tva").string();
    EXPECT_EQ(Xdotool({"type", "--delay", "2", typed}), 0);
    const std::string painted = probe.Line(std::chrono::seconds(240));
    EXPECT_EQ(painted, "PAINTED") << "the dialog did not paint within the fail-safe, or the X server shows it black";
    // Enter, pressed at once, answers the dialog with the typed path, whether
    // the dialog has the keyboard yet or the main window still has it. Should
    // it not answer within the fail-safe, Enter again (up to 8 times) so the
    // test ends with the dialog's answer, and the lost Enter fails the test.
    std::string answer;
    int enters = 0;
    while (painted == "PAINTED" && answer.empty() && enters < 8) {
        EXPECT_EQ(Xdotool({"key", "Return"}), 0);
        ++enters;
        answer = probe.Line(std::chrono::seconds(60));
    }
    EXPECT_EQ(enters, 1) << "the first Enter was lost";
    EXPECT_EQ(answer, "CHOSEN " + typed);
    EXPECT_EQ(probe.Wait(std::chrono::seconds(240)), 0);
}

}  // namespace
