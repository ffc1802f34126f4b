// A program folder of one test's own: every entry of the build's program
// folder (TAVRIX_PROGRAM_DIR: the plug-ins, Language/, the device table)
// linked into a fresh folder, without the settings file Infor.sys, and
// TAVRIX_PROGRAM_DIR pointing there until the object goes. What a test
// writes into the settings then stays its own, whatever runs beside it.
//
//     PrivateProgramFolder folder;
//     folder.Write("Infor.sys", "[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=0\r\n");
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tvx::plugin::testing {

// The folder of one test case below the temporary folder:
// "<prefix><process>_<case>", with the "/" of a parameterised case's name
// as "_", so that the folder is one entry which removing it takes whole.
inline std::filesystem::path CaseFolder(const std::string& prefix, std::string caseName) {
    for (char& c : caseName)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + caseName);
}

class PrivateProgramFolder {
public:
    // `prefix` begins the folder's name (one with a blank shows that a
    // path is passed whole).
    explicit PrivateProgramFolder(const std::string& prefix = "tvx_program_") {
        namespace fs = std::filesystem;
        const char* old = std::getenv("TAVRIX_PROGRAM_DIR");
        old_ = old ? old : "";
        static std::atomic<int> serial{0};
        path_ = fs::temp_directory_path() /
                (prefix + std::to_string(getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        std::error_code error;
        if (!old_.empty()) {
            for (const fs::directory_entry& e : fs::directory_iterator(old_, error)) {
                if (e.path().filename() == "Infor.sys") continue;
                fs::create_symlink(e.path(), path_ / e.path().filename(), error);
            }
        }
        setenv("TAVRIX_PROGRAM_DIR", path_.c_str(), 1);
    }
    ~PrivateProgramFolder() {
        if (old_.empty()) unsetenv("TAVRIX_PROGRAM_DIR");
        else setenv("TAVRIX_PROGRAM_DIR", old_.c_str(), 1);
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    PrivateProgramFolder(const PrivateProgramFolder&) = delete;
    PrivateProgramFolder& operator=(const PrivateProgramFolder&) = delete;

    // The folder, with a closing '/'.
    std::string Path() const { return path_.string() + "/"; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    // The file's text; "" when it is missing.
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path path_;
    std::string old_;
};

}  // namespace tvx::plugin::testing
