/*
 * Gives a test its own temporary directory and reads and writes files in it by relative name. The
 * constructor sets path_, which the other methods prefix to their names, and exports the log
 * location through the environment, so the object must exist before the code that reads that
 * variable runs.
 */
#include "test_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvx::host::testing {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    // mkdtemp overwrites the six X characters in place, hence a writable string rather than a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "tavrix-host-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) {
        ADD_FAILURE() << "cannot make a test folder";
        return;
    }
    // The trailing slash lets every method join by plain concatenation. After a failed mkdtemp
    // path_ stays empty.
    path_ = std::string(made) + "/";
    ::setenv("TAVRIX_PROBE_LOG", (path_ + "probe.log").c_str(), 1);
}

TestFolder::~TestFolder() {
    std::error_code ec;
    // An empty path_ means no folder was made, so there is nothing to remove. The error code keeps
    // a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

void TestFolder::AddFixture(const std::string& fixture, const std::string& name) const {
    std::error_code ec;
    fs::create_directories(fs::path(path_ + name).parent_path(), ec);
    fs::copy_file(fs::path(HOST_FIXTURE_DIR) / fixture, path_ + name,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) ADD_FAILURE() << "cannot copy fixture " << fixture << ": " << ec.message();
}

void TestFolder::WriteFile(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(path_ + name).parent_path());
    std::ofstream out(path_ + name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TestFolder::ReadFile(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TestFolder::Exists(const std::string& name) const { return fs::exists(path_ + name); }

std::vector<std::string> TestFolder::Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(path_ + "probe.log");
    // A log that does not exist yet reads as no calls, since getline fails at once.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void TestFolder::ClearCalls() const {
    std::error_code ec;
    // Removing a log that was never written is no error.
    fs::remove(path_ + "probe.log", ec);
}

}  // namespace tvx::host::testing
