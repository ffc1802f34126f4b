/*
 * Plays the link and the user from scripted data, recording what is asked of them. A port opens
 * only after its object has been created, and a command succeeds only on an open port with an
 * instrument at the current address. Request bytes are staged first and used up by the next
 * command, whose answer updates the shared record. Prompts take queued answers, then fall back to
 * defaults.
 */
#include "fakes.h"

#include <algorithm>

#include "tvx/hart/response_decoders.h"

namespace tvx::host::testing {

namespace {

int FakeSend(int) { return 0; }
void FakeResponse(uint8_t*) {}
uint32_t FakeRequest(uint32_t length, const uint8_t*) { return length; }
int FakePollingAddress() { return 0; }
void FakeProgress(int) {}

}  // namespace

int FakeLink::CloseCommPort() {
    calls.push_back("close");
    const bool had = object_;
    object_ = false;
    open_ = false;
    return had ? 1 : 0;
}

// A failed creation is still logged and leaves any existing object as it was.
int FakeLink::CreateCommPort() {
    calls.push_back("create");
    if (createFails) return -1;
    object_ = true;
    return 1;
}

void FakeLink::ResetLinkState() {
    calls.push_back("reset");
    address_ = 0;
}

void FakeLink::ClearOpenPortMarker() { open_ = false; }

// A failed open also clears the open flag and name left by an earlier success.
int FakeLink::OpenCommPort(const std::string& name) {
    calls.push_back("open " + name);
    const bool ok = object_ && std::find(openable.begin(), openable.end(), name) != openable.end();
    open_ = ok;
    openName_ = ok ? name : std::string();
    return ok ? 1 : 0;
}

void FakeLink::SetPollingAddress(std::uint8_t address) {
    address_ = address;
    record_.pollingAddress = address;
}

void FakeLink::SetProgressSteps(int steps) { calls.push_back("progress " + std::to_string(steps)); }

uint32_t FakeLink::SetHartRequest(std::span<const std::uint8_t> data) {
    request_.assign(data.begin(), data.end());
    return static_cast<uint32_t>(data.size());
}

void FakeLink::ForgetIdentity() { hart::ForgetIdentity(record_); }

bool FakeLink::SendHartCommand(int command) {
    // Stored before the outcome is known, so failed commands count too; clearing keeps these bytes
    // out of the next command's entry.
    requests.push_back(request_);
    request_.clear();
    const auto it = instruments.find(address_);
    bool ok = false;
    if (open_ && it != instruments.end()) {
        const FakeInstrument& in = it->second;
        if (command == 0) {
            ok = true;
            record_.manufacturerId = in.manufacturerId;
            record_.deviceType = in.deviceType;
            record_.softwareRevision = in.softwareRevision;
        } else if (command == 202 && in.answer202) {
            ok = true;
            record_.cmd202FirstByte = in.answer202->first;
            // With (0xFF, 0x50) the subtype becomes 0x50; with (0x00, 0x50) the command still
            // succeeds but the earlier subtype stays.
            if (in.answer202->first == 0xFF) record_.subType = in.answer202->second;
        }
    }
    // Command 0 answered at address 2 logs "cmd 0 @2 ok".
    calls.push_back("cmd " + std::to_string(command) + " @" + std::to_string(address_) + (ok ? " ok" : " fail"));
    return ok;
}

HostCallbacks FakeLink::Callbacks() const {
    return {FakeSend, FakeResponse, FakeRequest, FakePollingAddress, FakeProgress};
}

int FakePrompts::AskLanguage() {
    ++languageAsked;
    if (languages.empty()) return 0;
    const int answer = languages.front();
    languages.pop_front();
    return answer;
}

int FakePrompts::HostMessage(const std::string& text, const std::string& caption, int kind) {
    shown.push_back({text, caption, kind});
    // The notice is already recorded, so an unscripted one still shows up in the list.
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakePrompts::StandardMessage(const std::string& text) { shown.push_back({text, "Tavrix", 0}); }

std::vector<std::string> FakePrompts::Texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown) out.push_back(s.text);
    return out;
}

}  // namespace tvx::host::testing
