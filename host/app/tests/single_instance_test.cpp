/*
 * Checks the lock that lets one copy of the program run per folder, and the choice of the folder
 * it lies in. The lock is tried from a second object, from a child process and with a symbolic
 * link in its place; the last test points XDG_RUNTIME_DIR at different folders.
 */
#include "app/single_instance.h"
#include "tvx/folders/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "test_folder.h"

namespace tvx::host {
namespace {

TEST(HostAppSingleInstance, SecondLockIsRefusedUntilTheFirstEnds) {
    testing::TestFolder folder;
    auto first = std::make_unique<SingleInstanceLock>();
    ASSERT_EQ(first->Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(folder.Path()), SingleInstanceLock::Result::AlreadyRunning);
    EXPECT_FALSE(second.Held());
    // Destroying the holder releases the lock, and the refused object can then acquire it.
    first.reset();
    EXPECT_EQ(second.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
}

TEST(HostAppSingleInstance, AnotherProcessSeesTheLock) {
    testing::TestFolder folder;
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceLock other;
        // The child reports through its exit code and leaves by _exit, so it does not run the
        // parent's test cleanup or remove the folder.
        _exit(other.Acquire(folder.Path()) == SingleInstanceLock::Result::AlreadyRunning ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(HostAppSingleInstance, LinkInPlaceOfTheLockFileIsNotFollowed) {
    testing::TestFolder folder;
    folder.WriteFile("target", "keep");
    ASSERT_EQ(symlink((folder.Path() + "target").c_str(), (folder.Path() + "Tavrix.lock").c_str()), 0);
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(folder.Path()), SingleInstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.Error().empty());
    EXPECT_EQ(folder.ReadFile("target"), "keep");
}

TEST(HostAppSingleInstance, RuntimeFolderIgnoresAFolderOthersMayWrite) {
    testing::TestFolder folder;
    const std::string shared = folder.Path() + "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod is needed to make the folder writable for
    // others.
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const char* old = getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    const std::string chosen = folders::UserRuntimeFolder();
    EXPECT_NE(chosen, shared);
    EXPECT_FALSE(chosen.empty());
    const std::string own = folder.Path() + "own";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", (own + "/").c_str(), 1);
    // The trailing slash is dropped from the result.
    EXPECT_EQ(folders::UserRuntimeFolder(), own);
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace tvx::host
