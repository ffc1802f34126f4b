// Starting a program as a process of its own, for a page that hands the
// user over to a companion tool (StartDetached), or that waits for the
// user's editor (RunAndWait).
//
// The program is started directly: never through a shell, with no search
// path and no arguments, its standard streams and working folder the
// caller's, no other open file of the caller (a serial port) handed on. It
// runs detached: the caller does not wait for it, and when it ends it
// leaves no zombie process behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tvx::process {

enum class StartResult {
    Started,
    Missing,         // no such file
    NotExecutable,   // not a regular file, or without execute permission
    Failed,          // the system refused to run it
};

StartResult StartDetached(const std::filesystem::path& program);

// Starts `program` with `arguments` (argv[1] on), directly as StartDetached
// does (no shell, no search path, no open file of the caller handed on),
// and waits until it has ended, calling `whileRunning` again and again
// meanwhile (the page serves its windows there). Started once it ran, also
// when it ended with a status of its own; `error` takes the errno of a
// refusal by the system.
StartResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::function<void()>& whileRunning, int* error = nullptr);

// The text of a start that did not happen, naming the program.
std::string StartFailureText(const std::filesystem::path& program, StartResult result, int error = 0);

}  // namespace tvx::process
