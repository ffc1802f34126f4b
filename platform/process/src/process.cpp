#include "tvx/process/process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace tvx::process {

StartResult StartDetached(const std::filesystem::path& program) {
    const std::string path = program.string();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? StartResult::Missing
                                                                                     : StartResult::NotExecutable;
    if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return StartResult::NotExecutable;

    // The grandchild reports a failed exec through the pipe; its end closes
    // on a good exec, so the read sees the end of the pipe.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return StartResult::Failed;
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return StartResult::Failed;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here: the caller has threads.
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
            execve(path.c_str(), argv, environ);
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    // The child ends at once; the program is then the init process's child.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return StartResult::Failed;
    return got == static_cast<ssize_t>(sizeof error) ? StartResult::Failed : StartResult::Started;
}

}  // namespace tvx::process
