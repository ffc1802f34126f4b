// A folder of the test's own, removed with it, and the shipped presence
// table's text.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tvx::parport::testing {

class ParportFolder {
public:
    ParportFolder() {
        // The process id keeps test programs running side by side apart, and the atomic serial
        // keeps several folders in one process apart.
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tvx_parport_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
    }
    ~ParportFolder() {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::filesystem::remove_all(path_, error);
    }
    ParportFolder(const ParportFolder&) = delete;
    ParportFolder& operator=(const ParportFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, std::string_view text) const {
        const std::filesystem::path file = path_ / name;
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the path is returned. Binary mode keeps \r\n as given, and a file already there
        // is replaced, so loops can reuse one name.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string ShippedPresenceText() {
    std::ifstream in(TVX_SHIPPED_PRESENCE_TABLE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tvx::parport::testing
