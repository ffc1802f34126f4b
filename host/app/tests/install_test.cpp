// `cmake --install` into a fresh prefix, the program folder moved elsewhere,
// and a plug-in host run from inside it: the simulated Kestrin_RP instrument
// is found and page 1.1 shows, with the dialog layer, the templates, the
// device table, the language files and the plug-in all from the moved folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_folder.h"

namespace tvx::host {
namespace {

namespace fs = std::filesystem;

// Runs `argv` with a clean environment plus `env`; its output lands in `log`.
int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (std::FILE* f = std::freopen(log.c_str(), "w", stdout)) ::dup2(::fileno(f), 2);
        ::execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HostAppInstall, AMovedInstalledFolderRunsOnItsOwn) {
    testing::TestFolder folder;
    const fs::path prefix = fs::path(folder.Path()) / "prefix";
    const fs::path log = fs::path(folder.Path()) / "log.txt";
    ASSERT_EQ(RunProcess({TAVRIX_CMAKE, "--install", TAVRIX_BUILD_DIR, "--prefix", prefix.string()}, {}, log), 0)
        << Read(log);

    const fs::path moved = fs::path(folder.Path()) / "elsewhere" / "Tavrix folder";
    fs::create_directories(moved.parent_path());
    fs::rename(prefix / TAVRIX_INSTALL_DIR, moved);
    fs::remove_all(prefix);
    for (const char* f : {"Tavrix", "libtvx_ui.so", "Kestrin_RP.so", "Normal.so", "Sarnive.so", "DEVICE.CFG",
                          "Language/CHINESE.INI", "resources/templates/host/main.dlg"})
        EXPECT_TRUE(fs::exists(moved / f)) << f;
    EXPECT_FALSE(fs::exists(moved / "tavrix-ini-bench"));

    fs::copy_file(TAVRIX_INSTALL_PROBE, moved / "tavrix-install-probe");
    const std::string runtime = folder.Path() + "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // Nothing points at the build tree: no program or resource folder, no
    // library path (only the sanitizers' settings of a sanitizer build).
    std::vector<std::string> env = {"TAVRIX_TIME_SCALE=0.3", "XDG_RUNTIME_DIR=" + runtime,
                                    "XDG_STATE_HOME=" + folder.Path() + "state", "HOME=" + folder.Path()};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    const int code = RunProcess({(moved / "tavrix-install-probe").string()}, env, log);
    const std::string out = Read(log);
    EXPECT_EQ(code, 0) << out;
    const std::string dir = moved.string() + "/";
    EXPECT_NE(out.find("program folder " + dir + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("dialog layer " + dir + "libtvx_ui.so"), std::string::npos) << out;
    EXPECT_NE(out.find("resources " + dir + "resources"), std::string::npos) << out;
    EXPECT_NE(out.find("plug-in " + dir + "Kestrin_RP.so"), std::string::npos) << out;
    EXPECT_NE(out.find("page 1.1 shown"), std::string::npos) << out;
    EXPECT_EQ(out.find("message:"), std::string::npos) << out;
}

}  // namespace
}  // namespace tvx::host
