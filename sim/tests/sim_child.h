// tavrix-sim as a child process, for the tests of the program itself.
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace tvx::sim::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// A fail-safe for the child's start and end, generous enough for a loaded
// machine under a sanitizer: each wait ends as soon as its event came.
inline constexpr std::chrono::milliseconds kChildBound{60000};

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own under the temporary folder (mode 0700), removed with
// everything in it at the end; an empty path when it could not be made.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "tavrix_sim_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path path;
};

// tavrix-sim started with XDG_RUNTIME_DIR set to `runtime` (unset when
// nullopt), its standard input and output on pipes, with `args` (and
// --stdin when `watchStdin`).
class SimChild {
public:
    SimChild(const std::optional<std::string>& runtime, bool watchStdin,
             std::vector<std::string> args = {"--model", "kestrin"}) {
        const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
        if (dir == nullptr) return;
        const std::string program = std::string(dir) + "/tavrix-sim";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
        if (runtime) env.push_back("XDG_RUNTIME_DIR=" + *runtime);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), program);
        if (watchStdin) args.emplace_back("--stdin");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            ::close(toChild[0]), ::close(toChild[1]), ::close(fromChild[0]), ::close(fromChild[1]);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    ~SimChild() {
        CloseInput();
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t Pid() const { return pid_; }
    // The path of the "PORT <path>" line, empty when none came within the bound.
    std::string Port() {
        std::string line;
        const auto deadline = Clock::now() + kChildBound;
        while (out_ >= 0 && line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[128];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        if (line.rfind("PORT ", 0) != 0 || line.find('\n') == std::string::npos) return {};
        return line.substr(5, line.find('\n') - 5);
    }
    void CloseInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // The exit status once the process ended within the bound, else -1.
    int WaitExit() {
        const auto deadline = Clock::now() + kChildBound;
        int status = 0;
        while (Clock::now() < deadline) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

}  // namespace tvx::sim::testing
