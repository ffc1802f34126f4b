#include "port_announcement.h"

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

// A real folder (not a link) of this user that no one else may write.
bool IsOwnPrivateFolder(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0022) == 0;
}

// `path` made with mode 0700 when missing, then checked.
bool PrivateFolder(const std::string& path, std::string* error) {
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

std::string UserRuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
        std::string folder(xdg);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (IsOwnPrivateFolder(folder)) return folder;
    }
    const std::string folder = "/tmp/tavrix-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsOwnPrivateFolder(folder) ? folder : std::string();
}

bool PortAnnouncement::Announce(const std::string& portPath, std::string* error) {
    Withdraw();
    const std::string runtime = UserRuntimeFolder();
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
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, portPath + "\n");
    const int err = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        if (error) *error = "cannot write " + temp + ": " + std::strerror(written ? errno : err);
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(temp.c_str());
        if (error) *error = "cannot write " + file + ": " + std::strerror(renameErr);
        return false;
    }
    file_ = file;
    return true;
}

void PortAnnouncement::Withdraw() {
    if (file_.empty()) return;
    ::unlink(file_.c_str());
    file_.clear();
}

}  // namespace tvx::sim
