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

#include "sim_child.h"

namespace tvx::sim {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::SimChild;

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
