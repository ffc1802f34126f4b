/*
 * Checks the instance lock within one process, across a fork and against a symbolic link, then the
 * choice of the runtime folder. Each test works in its own TempFolder, which must outlive the
 * locks taken in it. The last test also changes XDG_RUNTIME_DIR for the whole process and puts it
 * back at its end.
 */
#include "tvx/folders/single_instance.h"
#include "tvx/folders/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace tvx::folders {
namespace {

// A private folder of the test, removed with it; Path() ends with '/'.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvx-lock-XXXXXX").string();
        // mkdtemp fills in the X's in place and makes the folder with mode 0700; on failure path_
        // stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
};

TEST(FoldersSingleInstance, SecondLockIsRefusedUntilTheFirstEnds) {
    TempFolder folder;
    auto first = std::make_unique<SingleInstanceLock>();
    ASSERT_EQ(first->Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    SingleInstanceLock second;
    // flock belongs to each open of the file, so a second open conflicts even within one process.
    EXPECT_EQ(second.Acquire(folder.Path()), SingleInstanceLock::Result::AlreadyRunning);
    EXPECT_FALSE(second.Held());
    // Destroying the first lock closes its descriptor; the refused attempt left second without
    // one, so it can try again.
    first.reset();
    EXPECT_EQ(second.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
}

TEST(FoldersSingleInstance, AnotherProcessSeesTheLock) {
    TempFolder folder;
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceLock other;
        // The child opens the file anew, so it meets the parent's lock as a stranger would. _exit
        // skips the destructors, or the child's copy of folder would delete the directory the
        // parent still uses.
        _exit(other.Acquire(folder.Path()) == SingleInstanceLock::Result::AlreadyRunning ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FoldersSingleInstance, LinkInPlaceOfTheLockFileIsNotFollowed) {
    TempFolder folder;
    folder.WriteFile("target", "keep");
    ASSERT_EQ(symlink((folder.Path() + "target").c_str(), (folder.Path() + "Tavrix.lock").c_str()), 0);
    SingleInstanceLock lock;
    // O_NOFOLLOW makes open itself fail on the link, before any lock is tried.
    EXPECT_EQ(lock.Acquire(folder.Path()), SingleInstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.Error().empty());
    EXPECT_EQ(folder.ReadFile("target"), "keep");
}

TEST(FoldersSingleInstance, RuntimeFolderIgnoresAFolderOthersMayWrite) {
    TempFolder folder;
    const std::string shared = folder.Path() + "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask: with 022, 0777 becomes 0755, which would pass the
    // check. chmod sets the write bits regardless.
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const char* old = getenv("XDG_RUNTIME_DIR");
    // Copied, because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    const std::string chosen = UserRuntimeFolder();
    EXPECT_NE(chosen, shared);
    EXPECT_FALSE(chosen.empty());
    const std::string own = folder.Path() + "own";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    // The added slash must be gone from the result, which is compared with own as spelled without
    // it.
    setenv("XDG_RUNTIME_DIR", (own + "/").c_str(), 1);
    EXPECT_EQ(UserRuntimeFolder(), own);
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace tvx::folders
