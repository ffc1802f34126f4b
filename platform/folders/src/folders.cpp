/*
 * Chooses a per-user runtime folder: UserRuntimeFolder tries the environment's candidate, then one
 * under /tmp, and returns only a path that IsOwnPrivateFolder accepted.
 */
#include "tvx/folders/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tvx::folders {

bool IsOwnPrivateFolder(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    // 0022 covers the write bits of group and others: mode 0755 passes, 0775 fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0022) == 0;
}

std::string UserRuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
        std::string folder(xdg);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (IsOwnPrivateFolder(folder)) return folder;
    }
    const std::string folder = "/tmp/tavrix-" + std::to_string(::getuid());
    // EEXIST is no failure, as an earlier run may have made the folder; the check below decides.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsOwnPrivateFolder(folder) ? folder : std::string();
}

}  // namespace tvx::folders
