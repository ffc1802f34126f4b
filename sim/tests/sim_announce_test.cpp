// The simulator program announces its port to Tavrix in the user's runtime
// folder while it runs, and takes the notice away however it is stopped.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tvx::sim {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBound{5000};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// tavrix-sim started with XDG_RUNTIME_DIR set to `runtime` (unset when
// nullopt), its standard input and output on pipes.
class SimChild {
public:
    SimChild(const std::optional<std::string>& runtime, bool watchStdin) {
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
        std::vector<std::string> args = {program, "--model", "kestrin"};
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
        const auto deadline = Clock::now() + kBound;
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
        const auto deadline = Clock::now() + kBound;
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

class SimAnnounce : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrix_sim_announce_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        private_ = pattern;   // mode 0700, ours
    }
    void TearDown() override { fs::remove_all(private_); }
    static std::string Fallback() { return "/tmp/tavrix-" + std::to_string(::getuid()); }
    std::string private_;
};

TEST_F(SimAnnounce, ThePortFileIsThereWhileItRunsAndGoneAfterEveryStop) {
    enum class Stop { Term, Int, Hup, InputClosed };
    struct Case {
        const char* what;
        std::optional<std::string> runtime;   // XDG_RUNTIME_DIR; nullopt = unset
        std::string expectedFolder;           // where the notice goes; "" = the private folder
        Stop stop;
    };
    const fs::path open = fs::path(private_) / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);   // others may write: not a runtime folder
    const std::vector<Case> cases = {
        {"private folder, SIGTERM", private_, "", Stop::Term},
        {"private folder with a trailing slash, SIGINT", private_ + "/", "", Stop::Int},
        {"private folder, standard input closed", private_, "", Stop::InputClosed},
        {"folder others may write, SIGHUP", open.string(), Fallback(), Stop::Hup},
        {"relative path", std::string("relative/run"), Fallback(), Stop::Term},
        {"unset", std::nullopt, Fallback(), Stop::Term},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimChild sim(c.runtime, c.stop == Stop::InputClosed);
        ASSERT_GT(sim.Pid(), 0);
        const std::string port = sim.Port();
        ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;

        const fs::path folder = fs::path(c.expectedFolder.empty() ? private_ : c.expectedFolder) / "tavrix-sim";
        const fs::path file = folder / (std::to_string(sim.Pid()) + ".port");
        EXPECT_EQ(ReadAll(file), port + "\n");
        struct stat st{};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Tavrix takes a notice only from a process of this name.
        std::ifstream comm("/proc/" + std::to_string(sim.Pid()) + "/comm");
        std::string name;
        std::getline(comm, name);
        EXPECT_EQ(name, "tavrix-sim");
        if (c.runtime == open.string()) {
            EXPECT_FALSE(fs::exists(open / "tavrix-sim"));
        }

        switch (c.stop) {
            case Stop::Term: ::kill(sim.Pid(), SIGTERM); break;
            case Stop::Int: ::kill(sim.Pid(), SIGINT); break;
            case Stop::Hup: ::kill(sim.Pid(), SIGHUP); break;
            case Stop::InputClosed: sim.CloseInput(); break;
        }
        const int status = sim.WaitExit();
        ASSERT_NE(status, -1) << "tavrix-sim did not end";
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(folder / (std::to_string(sim.Pid()) + ".tmp")));
    }
}

// A tavrix-sim entry that is a link (to a folder someone else could have
// chosen) is not written through; the simulator still serves its port.
TEST_F(SimAnnounce, AFolderThatIsALinkIsNotUsed) {
    const fs::path elsewhere = fs::path(private_) / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, fs::path(private_) / "tavrix-sim");
    SimChild sim(private_, false);
    ASSERT_GT(sim.Pid(), 0);
    EXPECT_EQ(sim.Port().rfind("/dev/pts/", 0), 0u);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ::kill(sim.Pid(), SIGTERM);
    const int status = sim.WaitExit();
    ASSERT_NE(status, -1);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tvx::sim
