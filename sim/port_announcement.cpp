/*
 * Publishes the port path as a small per-process notice that a reader sees either complete or not
 * at all. Announce drops an earlier notice, checks the folder, writes a temporary file and renames
 * it into place. Only then is the name kept in file_, which Withdraw uses to remove the notice
 * again.
 */
#include "port_announcement.h"

#include "tvx/folders/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tvx::sim {

namespace {

constexpr const char* kAnnounceFolder = "tavrix-sim";

using folders::IsOwnPrivateFolder;

// `path` made with mode 0700 when missing, then checked.
bool PrivateFolder(const std::string& path, std::string* error) {
    // An existing name is accepted here, whatever it is, so the ownership check below has to
    // follow.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!IsOwnPrivateFolder(path)) {
        if (error) *error = path + " is not a private folder of this user";
        return false;
    }
    return true;
}

// Loops because write may take only part of the text; an interrupted call is repeated, and a
// return of 0 counts as failure.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool PortAnnouncement::Announce(const std::string& portPath, std::string* error) {
    // From here on a failure leaves no notice and an empty file_.
    Withdraw();
    const std::string runtime = folders::UserRuntimeFolder();
    if (runtime.empty()) {
        if (error) *error = "no private runtime folder for this user";
        return false;
    }
    const std::string folder = runtime + "/" + kAnnounceFolder;
    if (!PrivateFolder(folder, error)) return false;

    const std::string pid = std::to_string(::getpid());
    const std::string file = folder + "/" + pid + ".port";
    // The temporary name has no ".port" ending, so a reader never takes it
    // for a notice.
    const std::string temp = folder + "/" + pid + ".tmp";
    ::unlink(temp.c_str());   // left by an ended process of the same number
    // O_EXCL makes the open fail if the name exists again, even as a symbolic link.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, portPath + "\n");
    // Kept before close, which may overwrite the write's error.
    const int err = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        if (error) *error = "cannot write " + temp + ": " + std::strerror(written ? errno : err);
        return false;
    }
    // Both names are in one folder, so the rename replaces the target in one step.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temp.c_str());
        if (error) *error = "cannot write " + file + ": " + std::strerror(renameErr);
        return false;
    }
    file_ = file;
    return true;
}

// An empty file_ means nothing is published, which makes repeated calls harmless.
void PortAnnouncement::Withdraw() {
    if (file_.empty()) return;
    ::unlink(file_.c_str());
    file_.clear();
}

}  // namespace tvx::sim
