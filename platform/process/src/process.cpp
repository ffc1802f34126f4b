/*
 * Checks that a path names an executable regular file, forks and execs it with the descriptors
 * from 3 up marked to close. A pipe made before the fork tells a refused exec from a good one: an
 * errno arrives on refusal, the bare end of the pipe on success. StartDetached forks twice and
 * reaps the short-lived middle process, so the program is not the caller's own child; RunAndWait
 * forks once and polls for the program's end. StartFailureText puts a result into words.
 */
#include "tvx/process/process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace tvx::process {

StartResult StartDetached(const std::filesystem::path& program) {
    const std::string path = program.string();
    struct stat info {};
    // A path that runs through a plain file (ENOTDIR) counts as missing too; other errors, such as
    // a folder that may not be searched, give NotExecutable.
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? StartResult::Missing
                                                                                     : StartResult::NotExecutable;
    // Folders often carry the execute bit, so access() alone would let them through.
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
            // Marks the descriptors instead of closing them, so that report[1] still works if
            // execve fails.
            syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
            execve(path.c_str(), argv, environ);
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    // While the caller holds a write end itself, the read below could never see the end of the
    // pipe.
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
    // A failed second fork writes nothing to the pipe and would look like a good start; only the
    // exit status 1 shows it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return StartResult::Failed;
    return got == static_cast<ssize_t>(sizeof error) ? StartResult::Failed : StartResult::Started;
}

StartResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::function<void()>& whileRunning, int* error) {
    const std::string path = program.string();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? StartResult::Missing
                                                                                     : StartResult::NotExecutable;
    if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return StartResult::NotExecutable;
    // The pointers borrow from path and arguments, and the vector is filled before the fork
    // because the child may not allocate.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return StartResult::Failed;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return StartResult::Failed;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here: the caller has threads.
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        execve(path.c_str(), argv.data(), environ);
        const int failure = errno;
        (void)!write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        // The loop has no pause of its own, so whileRunning sets its pace.
        if (ended == 0 && whileRunning) whileRunning();
    }
    // The exit status plays no part: a program that ends with 3 still counts as Started. The child
    // of a refused exec was reaped by the loop above.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        if (error) *error = failure;
        return StartResult::Failed;
    }
    return StartResult::Started;
}

// Started gives an empty string, the others path and reason, as in "/opt/none: no such file"; an
// error of 0 falls back to fixed words.
std::string StartFailureText(const std::filesystem::path& program, StartResult result, int error) {
    std::string reason;
    switch (result) {
        case StartResult::Started: return {};
        case StartResult::Missing: reason = "no such file"; break;
        case StartResult::NotExecutable: reason = "not an executable file"; break;
        case StartResult::Failed: reason = error != 0 ? std::strerror(error) : "the system did not start it"; break;
    }
    return program.string() + ": " + reason;
}

}  // namespace tvx::process
