// The Tavrix program as a process: a second copy ends with exit code 1
// before it reads or opens anything.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/single_instance.h"
#include "test_folder.h"

namespace tvx::host {
namespace {

using testing::TestFolder;

// Runs Tavrix headless with `folder` as its program and runtime folder.
int RunTavrix(const TestFolder& folder) {
    const char* bin = std::getenv("TAVRIX_PROGRAM_DIR");
    if (bin == nullptr) return -1;
    const std::string program = std::string(bin) + "/Tavrix";
    const std::string runtime = folder.Path().substr(0, folder.Path().size() - 1);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TAVRIX_UI", "headless", 1);
        setenv("TAVRIX_PROGRAM_DIR", folder.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("TAVRIX_SIM_PORT");
        execl(program.c_str(), "Tavrix", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(HostAppTavrixProcess, SecondCopyEndsWithCode1) {
    TestFolder folder;
    SingleInstanceLock running;
    ASSERT_EQ(running.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(RunTavrix(folder), 1);
    EXPECT_FALSE(folder.Exists("Infor.sys"));
}

}  // namespace
}  // namespace tvx::host
