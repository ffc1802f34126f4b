/*
 * Plays the main program to a plug-in under test: it supplies the HART callbacks and answers them
 * from a simulated instrument. A command takes two or three calls: Request stores the data bytes,
 * Send uses them up and builds the answer, and Response copies that answer out. The callbacks are
 * plain functions, so they reach the host through one file-wide pointer. One mutex guards the
 * records, the pending request and the answer, and a condition variable wakes tests that wait for
 * a worker thread or hold its command.
 */
#include "tvx/plugin/testing/model_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tvx/hart/wire/response_code.h"

namespace tvx::plugin::testing {

namespace {

// Set by the constructor, so the host made last gets the calls. While it is null the callbacks
// return 0 and leave the caller's buffer as it was.
ModelHost* g_host = nullptr;

int SendFn(int command) { return g_host ? g_host->Send(command) : 0; }
void ResponseFn(std::uint8_t* buffer) {
    if (g_host) g_host->Response(buffer);
}
std::uint32_t RequestFn(std::uint32_t length, const std::uint8_t* data) {
    return g_host ? g_host->Request(length, data) : 0;
}
int PollFn() { return g_host ? g_host->PollingAddress() : 0; }
void ProgressFn(int n) {
    if (g_host) g_host->Progress(n);
}

sim::DeviceModel MakeModel(const std::string& name) {
    auto model = sim::ModelRegistry::Builtin().make(name);
    if (!model) throw std::runtime_error("no simulated instrument model named " + name);
    return std::move(*model);
}

}  // namespace

bool HostAcceptsResponseCode(int /*command*/, std::uint8_t code) { return !hart::wire::ResponseCodeFails(code); }

ModelHost::ModelHost(const std::string& modelName, std::uint8_t pollingAddress)
    : ModelHost(MakeModel(modelName), pollingAddress) {}

// The thread that constructs the host becomes the owner; calls from any other thread are recorded
// as worker calls, and only those can be held.
ModelHost::ModelHost(sim::DeviceModel model, std::uint8_t pollingAddress)
    : owner_(std::this_thread::get_id()), model_(std::move(model)), pollingAddress_(pollingAddress) {
    model_.state.pollingAddress = pollingAddress;
    g_host = this;
}

ModelHost::~ModelHost() {
    // A newer host may have taken the pointer over already; it must keep it when the older one
    // goes.
    if (g_host == this) g_host = nullptr;
}

hart::HartCallbacks ModelHost::Callbacks() {
    return hart::HartCallbacks{&SendFn, &ResponseFn, &RequestFn, &PollFn, &ProgressFn};
}

// The change runs under the mutex, so no command sees it half done. It must not call the host's
// locking methods, which would deadlock. A held command has let the lock go, so it is answered
// from the changed model.
void ModelHost::Between(const std::function<void(sim::DeviceModel&)>& change) {
    std::lock_guard lock(mutex_);
    change(model_);
}

void ModelHost::SetSilent(std::set<int> commands) {
    std::lock_guard lock(mutex_);
    silent_ = std::move(commands);
}

std::vector<int> ModelHost::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<int> ModelHost::ProgressSteps() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::vector<std::vector<std::uint8_t>> ModelHost::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ModelHost::ClearRecords() {
    std::lock_guard lock(mutex_);
    commands_.clear();
    progress_.clear();
    requests_.clear();
    calls_.clear();
}

std::vector<ModelHost::Call> ModelHost::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// The caller holds the mutex. Each call is announced because WaitForWorkerCommand tests this
// record.
void ModelHost::Note(CallKind kind, int command) {
    calls_.push_back({kind, command, std::this_thread::get_id() != owner_});
    changed_.notify_all();
}

// Looks at the whole record since the last ClearRecords, so a worker command sent earlier
// satisfies it at once. False means the bound ran out.
bool ModelHost::WaitForWorkerCommand(std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] {
        return std::any_of(calls_.begin(), calls_.end(),
                           [](const Call& c) { return c.worker && c.kind == CallKind::SendStart; });
    });
}

// Arms the hold for a single command and wipes the outcome of an earlier hold.
void ModelHost::HoldNextWorkerCommand(std::chrono::milliseconds bound) {
    std::lock_guard lock(mutex_);
    holdArmed_ = true;
    holding_ = released_ = releasedByBound_ = false;
    holdBound_ = bound;
}

bool ModelHost::WaitUntilHeld(std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return holding_; });
}

void ModelHost::Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool ModelHost::ReleasedByBound() const {
    std::lock_guard lock(mutex_);
    return releasedByBound_;
}

void ModelHost::HoldIfAsked(std::unique_lock<std::mutex>& lock) {
    if (!holdArmed_ || std::this_thread::get_id() == owner_) return;
    // Disarmed before the wait, so a second worker command passes while this one is held. A
    // Release made after arming but before the command also counts: the wait then ends at once.
    holdArmed_ = false;
    holding_ = true;
    changed_.notify_all();
    // The other threads' calls go on meanwhile: the lock is let go while held.
    if (!changed_.wait_for(lock, holdBound_, [this] { return released_; })) releasedByBound_ = true;
    holding_ = false;
}

int ModelHost::Send(int command) {
    std::unique_lock lock(mutex_);
    // Noted before the hold, so a waiting test sees the command start; Commands() lists it only
    // after the release, when Answer runs.
    Note(CallKind::SendStart, command);
    HoldIfAsked(lock);
    const int result = Answer(command);
    Note(CallKind::SendEnd, command);
    return result;
}

int ModelHost::Answer(int command) {
    commands_.push_back(command);
    // Pushed together with the command, also for a silent one, so that index i of both lists
    // belongs to one exchange.
    requests_.push_back(request_);
    const std::vector<std::uint8_t> data = std::move(request_);
    // The bytes serve one command only; the next one without a Request call goes out with no data.
    request_.clear();
    // Cleared first, so that after a silent command Response yields zeros and not the previous
    // answer.
    std::memset(response_, 0, sizeof response_);
    if (silent_.count(command)) return 0;

    sim::Request request;
    request.command = static_cast<std::uint8_t>(command & 0xFF);
    request.data = data;
    request.longFrame = command != 0;
    const sim::Reply reply = model_.handle(request);
    if (reply.silent) return 0;

    // A HART answer carries at most 25 data bytes behind the two status bytes.
    const std::size_t count = std::min<std::size_t>(reply.data.size(), 25);
    // The length counts the two status bytes: 4 data bytes give 6, with the data in response_[3]
    // to response_[6].
    response_[0] = static_cast<std::uint8_t>(count + 2);
    response_[1] = reply.responseCode;
    response_[2] = reply.deviceStatus.value_or(model_.state.deviceStatus);
    std::copy_n(reply.data.begin(), count, response_ + 3);
    // With a refused response code the result is 0, yet the answer stays in the buffer for
    // Response to fetch.
    return HostAcceptsResponseCode(command, reply.responseCode) ? 1 : 0;
}

void ModelHost::Response(std::uint8_t* buffer) {
    std::lock_guard lock(mutex_);
    Note(CallKind::Response);
    // Copies the full array whatever the answer's length, so the caller's buffer must have room
    // for all of it.
    std::memcpy(buffer, response_, sizeof response_);
}

std::uint32_t ModelHost::Request(std::uint32_t length, const std::uint8_t* data) {
    std::lock_guard lock(mutex_);
    Note(CallKind::Request);
    // Longer requests are cut to the maximum, and the return value tells how many bytes were kept.
    // Null data stores an empty request, whatever the length says.
    const std::uint32_t n = std::min<std::uint32_t>(length, kHartMaxRequestData);
    request_.assign(data, data + (data ? n : 0));
    return static_cast<std::uint32_t>(request_.size());
}

int ModelHost::PollingAddress() {
    std::lock_guard lock(mutex_);
    Note(CallKind::PollingAddress);
    return pollingAddress_;
}

void ModelHost::Progress(int n) {
    std::lock_guard lock(mutex_);
    Note(CallKind::Progress);
    progress_.push_back(n);
}

}  // namespace tvx::plugin::testing
