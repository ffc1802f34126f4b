// Starting a program as a process of its own, for a page that hands the
// user over to a companion tool.
//
// The program is started directly: never through a shell, with no search
// path and no arguments, its standard streams and working folder the
// caller's, no other open file of the caller (a serial port) handed on. It
// runs detached: the caller does not wait for it, and when it ends it
// leaves no zombie process behind.
#pragma once

#include <filesystem>

namespace tvx::process {

enum class StartResult {
    Started,
    Missing,         // no such file
    NotExecutable,   // not a regular file, or without execute permission
    Failed,          // the system refused to run it
};

StartResult StartDetached(const std::filesystem::path& program);

}  // namespace tvx::process
