// The user's private runtime folder, shared by the main program (its
// instance lock, the simulator notices it reads) and the simulator (the
// notice it writes): one rule, so both always agree.
#pragma once

#include <string>

namespace tvx::folders {

// A real folder (not a link) of this user that no one else may write.
bool IsOwnPrivateFolder(const std::string& path);

// $XDG_RUNTIME_DIR when it is an absolute path to such a folder (trailing
// slashes removed), else /tmp/tavrix-<uid> (made with mode 0700 when
// missing and checked the same way); empty when there is none.
std::string UserRuntimeFolder();

}  // namespace tvx::folders
