// A throw-away program folder for one test: fixture plug-ins copied in under
// the names a test needs, and the call log of the probe plug-in.
#pragma once

#include <string>
#include <vector>

namespace tvx::host::testing {

class TestFolder {
public:
    TestFolder();   // makes a fresh folder and points TAVRIX_PROBE_LOG into it
    ~TestFolder();  // removes it
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder, ending with "/".
    const std::string& Path() const { return path_; }

    // Copies fixture `fixture` (a file of the fixture folder, e.g.
    // "HostProbe.so") into the folder as `name`.
    void AddFixture(const std::string& fixture, const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;

    // The probe's calls so far, one entry per line; ClearCalls() empties it.
    std::vector<std::string> Calls() const;
    void ClearCalls() const;

private:
    std::string path_;
};

}  // namespace tvx::host::testing
