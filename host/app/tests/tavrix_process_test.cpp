// The Tavrix program as a process: a second copy ends with exit code 1
// before it reads or opens anything; a program folder it may not search
// ends it with exit code 4 and the folder named, never with an abort. Run
// as root, these tests run under an unprivileged user.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tvx/folders/single_instance.h"
#include "test_folder.h"

namespace tvx::host {
namespace {

using testing::TestFolder;

// Runs Tavrix headless with `folder` as its program and runtime folder;
// `resources` (when given) replaces its resource folder and `errors` (when
// given) receives what it wrote to standard error.
int RunTavrix(const TestFolder& folder, const std::string& resources = {}, std::string* errors = nullptr,
              const std::string& programFolder = {}) {
    const char* bin = std::getenv("TAVRIX_PROGRAM_DIR");
    if (bin == nullptr) return -1;
    const std::string program = std::string(bin) + "/Tavrix";
    const std::string runtime = folder.Path().substr(0, folder.Path().size() - 1);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TAVRIX_UI", "headless", 1);
        setenv("TAVRIX_PROGRAM_DIR", programFolder.empty() ? folder.Path().c_str() : programFolder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("TAVRIX_SIM_PORT");
        if (!resources.empty()) setenv("TAVRIX_RESOURCE_DIR", resources.c_str(), 1);
        if (errors) {
            const int fd = ::open((folder.Path() + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) ::dup2(fd, 2);
        }
        execl(program.c_str(), "Tavrix", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "Tavrix ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return -1;
    }
    if (errors) {
        std::ifstream in(folder.Path() + "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        *errors = text.str();
    }
    return WEXITSTATUS(status);
}

TEST(HostAppTavrixProcess, SecondCopyEndsWithCode1) {
    TestFolder folder;
    folders::SingleInstanceLock running;
    ASSERT_EQ(running.Acquire(folder.Path()), folders::SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(RunTavrix(folder), 1);
    EXPECT_FALSE(folder.Exists("Infor.sys"));
}

// A broken main-window template is reported with its file and line, and the
// program ends with an error instead of showing nothing.
TEST(HostAppTavrixProcess, ABrokenMainWindowTemplateEndsWithAnErrorNamingTheFile) {
    const char* bin = std::getenv("TAVRIX_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    TestFolder folder;
    const std::filesystem::path resources = folder.Path() + "resources";
    std::filesystem::copy(std::filesystem::path(bin) / "resources", resources,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path mainDlg = resources / "templates" / "host" / "main.dlg";
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "main.dlg: line 1"},
        {"damaged", "dialog 102 420 300\n  static 1 2000000000 0 2000000000 10 \"x\"\nend\n", "main.dlg: line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(mainDlg, std::ios::trunc) << c.text;
        std::string errors;
        EXPECT_NE(RunTavrix(folder, resources.string(), &errors), 0);
        EXPECT_NE(errors.find(mainDlg.string()), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

// Another user's program folder of mode 0700, as this user sees it: it
// cannot be searched. The program says so naming the folder (the box, and
// the log on standard error) and ends; its files stay as they were.
TEST(HostAppTavrixProcess, AProgramFolderItMayNotSearchEndsItWithCode4NamingTheFolder) {
    TestFolder folder;
    const std::string program = folder.Path() + "program/";
    folder.WriteFile("program/Infor.sys", "[COM port]\r\nCOM=COM1\r\n");
    ASSERT_EQ(::chmod(program.c_str(), 0600), 0);
    std::string errors;
    EXPECT_EQ(RunTavrix(folder, {}, &errors, program), 4);
    EXPECT_NE(errors.find("Cannot use the program folder \"" + program + "\": " + std::strerror(EACCES)),
              std::string::npos)
        << errors;
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    EXPECT_EQ(folder.ReadFile("program/Infor.sys"), "[COM port]\r\nCOM=COM1\r\n");
}

}  // namespace
}  // namespace tvx::host
