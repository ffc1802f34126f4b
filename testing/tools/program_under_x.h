// A stand-alone program run as its user meets it: under an X server of the
// test's own (Xvfb), its window found by its caption, the mouse and keys
// given through the X server (xdotool). Header only, for the programs'
// process tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tvx::tools::testing {

inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of the test's own, removed with everything in it at its end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A program of the build's program folder (TAVRIX_PROGRAM_DIR, which CTest
// sets); empty when it is not there.
inline std::filesystem::path BuiltProgram(const std::string& name) {
    const char* folder = std::getenv("TAVRIX_PROGRAM_DIR");
    if (folder == nullptr || *folder == '\0') return {};
    std::filesystem::path program = std::filesystem::path(folder) / name;
    return std::filesystem::exists(program) ? program : std::filesystem::path();
}

// Whether a program is on the PATH.
inline bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The exit code of `pid` once it ended, -1 when it ended otherwise or had
// to be stopped after `timeout` (a fail-safe: it ends on its own).
inline int WaitForExit(pid_t pid, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program started with `environment` added; standard output to `out`
// and standard error to `errors` when given.
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          const std::filesystem::path& out = {}, const std::filesystem::path& errors = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
        auto redirect = [](const std::filesystem::path& file, int to) {
            const int fd = ::open(file.empty() ? "/dev/null" : file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) ::dup2(fd, to);
        };
        redirect(out, 1);
        redirect(errors, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// An X server of the test's own; xdotool speaks to it.
class XDisplay {
public:
    // `scratch`: a folder of the test's for the helpers' output.
    explicit XDisplay(std::filesystem::path scratch) : scratch_(std::move(scratch)) {}
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }
    static bool Available() { return OnPath("Xvfb") && OnPath("xdotool"); }

    // Xvfb names its display on the pipe once it is ready.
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

    // What a program of the suite needs to show on this display on the Qt
    // backend. The X keyboard library hands strndup a buffer without its
    // NUL, which the sanitizer's strict string checks take for an overflow:
    // the library's code, not the program's.
    std::vector<std::string> ProgramEnvironment() const {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "TAVRIX_UI=qt",
                "ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : std::string()) + "strict_string_checks=0"};
    }

    // xdotool with `args`; its output, nullopt when it failed.
    std::optional<std::string> Xdotool(std::vector<std::string> args,
                                       std::chrono::seconds timeout = std::chrono::seconds(120)) const {
        args.insert(args.begin(), "xdotool");
        const std::filesystem::path out = scratch_ / "xdotool.out";
        const pid_t pid = StartProgram(args, {"DISPLAY=" + display_}, out);
        if (pid < 0 || WaitForExit(pid, timeout) != 0) return std::nullopt;
        return ReadWhole(out);
    }

    // The first shown window with the caption, waited for (bounded: a
    // loaded machine starts slowly); "" when none came. A search that meets
    // a window closing while it looks at it (a box just answered) ends with
    // an X error at once: it is searched again until the bound.
    std::string WaitForWindow(const std::string& caption) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            const std::optional<std::string> found =
                Xdotool({"search", "--sync", "--onlyvisible", "--name", caption}, left);
            if (found && !found->empty()) return found->substr(0, found->find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // A left click in the middle of the template's control at (x, y) with
    // size (cx, cy) of a dialog (width, height) in dialog units: the
    // window's pixels are the dialog units scaled alike.
    bool ClickControl(const std::string& window, int x, int y, int cx, int cy, int width, int height) const {
        const std::optional<std::string> geometry = Xdotool({"getwindowgeometry", "--shell", window});
        if (!geometry) return false;
        int w = 0, h = 0;
        std::istringstream fields(*geometry);
        for (std::string line; std::getline(fields, line);) {
            if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
        }
        if (w <= 0 || h <= 0) return false;
        const int px = (2 * x + cx) * w / (2 * width), py = (2 * y + cy) * h / (2 * height);
        return Xdotool({"mousemove", "--window", window, std::to_string(px), std::to_string(py), "click", "1"})
            .has_value();
    }
    // Keys in turn, as xdotool names them ("Escape", "End", "BackSpace"),
    // sent to the window; with no window, typed on the keyboard into the
    // window under the pointer (keys with a modifier, "ctrl+c", need this).
    bool Key(const std::string& window, const std::vector<std::string>& keys) const {
        std::vector<std::string> args{"key"};
        if (!window.empty()) args.insert(args.end(), {"--window", window});
        args.insert(args.end(), keys.begin(), keys.end());
        return Xdotool(args).has_value();
    }
    bool Type(const std::string& window, const std::string& text) const {
        return Xdotool({"type", "--window", window, "--delay", "5", text}).has_value();
    }

private:
    std::filesystem::path scratch_;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace tvx::tools::testing
