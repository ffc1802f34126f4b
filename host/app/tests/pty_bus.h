// Several simulated instruments on one line: a pseudo-terminal for the master
// whose bytes go to every instrument's port, and whose input is whatever the
// instruments answer. Stands for a multi-drop HART loop.
#pragma once

#include <string>
#include <thread>
#include <vector>

namespace tvx::host::testing {

class PtyBus {
public:
    // Opens each instrument's port; PortPath() is the line the master opens.
    explicit PtyBus(const std::vector<std::string>& instrumentPorts);
    ~PtyBus();
    PtyBus(const PtyBus&) = delete;
    PtyBus& operator=(const PtyBus&) = delete;

    bool Ok() const { return ok_; }
    const std::string& PortPath() const { return path_; }

private:
    void Run();

    bool ok_ = false;
    int master_ = -1;
    int slave_ = -1;     // kept open so the master never sees the line hang up
    int wake_[2] = {-1, -1};
    std::vector<int> instruments_;
    std::string path_;
    std::thread thread_;
};

}  // namespace tvx::host::testing
