// The simulator's notice to the main program on this machine: while it runs,
// the file <runtime folder>/tavrix-sim/<pid>.port holds one line, the path of
// its pseudo-terminal, so that Tavrix lists the port among the serial ports.
//
// The runtime folder is the one Tavrix uses for its instance lock
// (tvx::folders::UserRuntimeFolder): $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user that
// no one else may write, else /tmp/tavrix-<uid> (made with mode 0700 and
// checked the same way). The tavrix-sim folder inside is made with mode 0700
// and must be such a folder too; the file is written through a temporary file
// and a rename, and removed again when the announcement ends.
#pragma once

#include <string>

namespace tvx::sim {

class PortAnnouncement {
public:
    PortAnnouncement() = default;
    ~PortAnnouncement() { Withdraw(); }
    PortAnnouncement(const PortAnnouncement&) = delete;
    PortAnnouncement& operator=(const PortAnnouncement&) = delete;

    // Writes the file for this process and `portPath`. False, with a reason
    // in *error, when there is no runtime folder or the file cannot be written.
    bool Announce(const std::string& portPath, std::string* error = nullptr);
    // Removes the file (nothing when none was written). Safe to call twice.
    void Withdraw();
    // The file written, or empty.
    const std::string& File() const { return file_; }

private:
    std::string file_;
};

}  // namespace tvx::sim
