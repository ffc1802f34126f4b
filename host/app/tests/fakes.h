// Scripted stand-ins for the link and the user, for the roads' logic tests.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/host_services.h"

namespace tvx::host::testing {

// One instrument on the fake line.
struct FakeInstrument {
    std::uint8_t manufacturerId = 0x26;
    std::uint8_t deviceType = 0x05;
    std::uint8_t softwareRevision = 0x1A;
    // Answer of command 202: nullopt = no answer; else (byte 0, byte 1).
    std::optional<std::pair<std::uint8_t, std::uint8_t>> answer202;
};

class FakeLink : public HostLink {
public:
    std::map<std::uint8_t, FakeInstrument> instruments;  // by polling address
    std::vector<std::string> openable;                   // names that open
    bool createFails = false;
    std::vector<std::string> calls;                      // what the roads did
    std::vector<std::vector<std::uint8_t>> requests;     // request data by command sent
    // Each CountIdleTowardQuietGap: the number of calls made before it.
    std::vector<std::size_t> idleCounted;

    int CloseCommPort() override;
    int CreateCommPort() override;
    void ResetLinkState() override;
    void ClearOpenPortMarker() override;
    int OpenCommPort(const std::string& name) override;
    bool PortOpen() const override { return open_; }
    void SetPollingAddress(std::uint8_t address) override;
    void ForgetIdentity() override;
    void SetProgressSteps(int steps) override;
    uint32_t SetHartRequest(std::span<const std::uint8_t> data) override;
    bool SendHartCommand(int command) override;
    void CountIdleTowardQuietGap() override { idleCounted.push_back(calls.size()); }
    hart::HostDeviceRecord Record() const override { return record_; }
    HostCallbacks Callbacks() const override;

    void SetOpen(bool open) { open_ = open; }
    const std::string& OpenName() const { return openName_; }

private:
    bool open_ = false;
    bool object_ = false;
    std::string openName_;
    std::uint8_t address_ = 0;
    std::vector<std::uint8_t> request_;
    hart::HostDeviceRecord record_;
};

// Answers in order; records every question and notice.
class FakePrompts : public HostPrompts {
public:
    struct Shown {
        std::string text;
        std::string caption;
        int kind = 0;  // 0 for a standard box
    };
    std::deque<int> answers;     // host-message answers, in order (default 1)
    std::deque<int> languages;   // AskLanguage answers (default 0)
    std::vector<Shown> shown;
    int languageAsked = 0;

    int AskLanguage() override;
    int HostMessage(const std::string& text, const std::string& caption, int kind) override;
    void StandardMessage(const std::string& text) override;
    std::vector<std::string> Texts() const;
};

}  // namespace tvx::host::testing
