// A program folder of the test's own: every entry of the build's program
// folder ($TAVRIX_PROGRAM_DIR) linked into a fresh temporary folder, which
// TAVRIX_PROGRAM_DIR names while the object lives. The settings the pages
// write there (Data.tva) stay the test's, and the build's folder is never
// written.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace report_tests {

class ProgramFolderCopy {
public:
    ProgramFolderCopy() {
        namespace fs = std::filesystem;
        const char* env = std::getenv("TAVRIX_PROGRAM_DIR");
        real_ = env ? env : "";
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("tavrix_report_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(real_, ec)) {
            if (e.path().filename() == "Data.tva") continue;
            fs::create_symlink(e.path(), folder_ / e.path().filename(), ec);
        }
        ::setenv("TAVRIX_PROGRAM_DIR", folder_.c_str(), 1);
    }
    ~ProgramFolderCopy() {
        ::setenv("TAVRIX_PROGRAM_DIR", real_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ProgramFolderCopy(const ProgramFolderCopy&) = delete;
    ProgramFolderCopy& operator=(const ProgramFolderCopy&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path DataFile() const { return folder_ / "Data.tva"; }
    std::string DataText() const {
        std::ifstream in(DataFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteData(const std::string& text) const { std::ofstream(DataFile(), std::ios::binary) << text; }

private:
    std::string real_;
    std::filesystem::path folder_;
};

}  // namespace report_tests
