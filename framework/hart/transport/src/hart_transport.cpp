/*
 * Sends HART commands through the host's callbacks and decodes accepted answers into one device
 * record. Each thread fills its own request in exchanges_; RunHartCommand then sends it, judges
 * the response code, checks the answer against the request and marks the fields it brought as
 * known. The callbacks, decoders, policy, record and known marks are shared by the threads and
 * used under mutex_. Attach has to come before a command can go out, and the request is filled
 * anew for each command, because RunHartCommand clears it on every way out.
 */
#include "tvx/hart/hart_transport.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"

namespace tvx::hart {

namespace {
// The part of each buffer that ClearHartBuffers zeroes.
constexpr std::size_t kClearedBytes = 120;
}  // namespace

// Only the low byte of the command picks the rule, so 256 + 35 is judged as 35. Code 8 passes for
// 35 and 130 but fails for 34.
bool AcceptResponseCode(int command, std::uint8_t responseCode) {
    switch (command & 0xFF) {
    case 35:
        return true;
    case 130:
    case 131:
        return responseCode != 2 && responseCode != 5 && responseCode != 7 && responseCode != 9;
    default:
        return responseCode == 0;
    }
}

HartTransport::HartTransport(ResponseDecoder<DeviceRecord> decoder) : decoder_(std::move(decoder)) {}

void HartTransport::Attach(const HartCallbacks& callbacks) {
    // The plug-in is being started: its request keys are read now.
    LoadRequestKeys();
    // Taken after the keys are loaded, so that loading them does not hold up a command on another
    // thread.
    std::lock_guard lock(mutex_);
    callbacks_ = callbacks;
    // A new connection: no value of the record is of its answers yet.
    known_.ForgetAll();
}

// Waits for a running command, which holds the same lock; the record and its known marks stay.
void HartTransport::Detach() {
    std::lock_guard lock(mutex_);
    callbacks_ = {};
}

bool HartTransport::Attached() const {
    std::lock_guard lock(mutex_);
    return callbacks_.Complete();
}

void HartTransport::SetDecoder(ResponseDecoder<DeviceRecord> decoder) {
    std::lock_guard lock(mutex_);
    decoder_ = std::move(decoder);
}

void HartTransport::SetExtraDecoder(ExtraDecoder extra) {
    std::lock_guard lock(mutex_);
    extra_ = std::move(extra);
}

void HartTransport::SetPolicy(TransportPolicy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

// Keeps the low byte only, so 260 becomes 4. Writing request bytes does not move the length.
void HartTransport::SetRequestLength(unsigned n) {
    exchanges_.Local().requestLength = static_cast<std::uint8_t>(n & 0xFF);
}

int HartTransport::SetRequestByte(std::size_t index, std::uint8_t value) {
    return hart::SetRequestByte(exchanges_.Local().requestData, index, value);
}

int HartTransport::SetRequestFloat(std::size_t index, float value) {
    Exchange& x = exchanges_.Local();
    if (!std::isfinite(value)) {
        // Makes the next RunHartCommand on this thread fail before sending; the clearing there
        // lifts the mark again.
        x.requestRefused = true;
        return 0;
    }
    return hart::SetRequestFloat(x.requestData, index, value);
}

void HartTransport::SetRequestGuard() {
    Exchange& x = exchanges_.Local();
    const KeyPair guard = RequestGuard();
    x.requestData[0] = guard[0];
    x.requestData[1] = guard[1];
}

// Data longer than the buffer is cut, not refused, and the length follows what was copied.
void HartTransport::SetRequest(std::span<const std::uint8_t> data) {
    Exchange& x = exchanges_.Local();
    const std::size_t n = std::min(data.size(), x.requestData.size());
    std::copy_n(data.begin(), n, x.requestData.begin());
    x.requestLength = static_cast<std::uint8_t>(std::min<std::size_t>(n, 0xFF));
}

void HartTransport::ClearHartBuffers(Exchange& x) { ClearHartBuffers(x, TransportPolicy{}); }

// byteCount and responseData are left alone, which is why LastAnswerData still works after
// RunHartCommand has returned.
void HartTransport::ClearHartBuffers(Exchange& x, const TransportPolicy& policy) {
    x.requestLength = 0;
    x.requestRefused = false;
    std::fill_n(x.requestData.begin(), kClearedBytes, std::uint8_t{0});
    std::fill_n(x.rawResponse.begin(), kClearedBytes, std::uint8_t{0});
    if (policy.keepCodeOnClear) return;
    x.responseCode = 0;
    x.deviceStatus = 0;
    x.spare = 0;
}

void HartTransport::TakeResponse(Exchange& x, std::span<const std::uint8_t, kResponseBufferSize> raw) {
    std::copy(raw.begin(), raw.end(), x.rawResponse.begin());
    x.deviceStatus = x.rawResponse[2];
    x.responseCode = x.rawResponse[1];
    x.byteCount = x.rawResponse[0];
    // The count includes the code and status, so 6 means four data bytes. Below 3 the older data
    // stays, and a count of 0 or 1 would wrap in the subtraction.
    if (x.byteCount >= 3) {
        // Data bytes [3] .. [byteCount], never past the buffer.
        const std::size_t n = std::min<std::size_t>(x.byteCount - 2u, kResponseBufferSize - 3);
        std::copy_n(x.rawResponse.begin() + 3, n, x.responseData.begin());
    }
}

// Holds the lock for the whole exchange, host calls and extra decoder included, so transactions of
// two threads cannot mix.
int HartTransport::RunHartCommand(int command) {
    std::lock_guard lock(mutex_);
    Exchange& x = exchanges_.Local();
    if (!callbacks_.Complete() || x.requestRefused) {
        // Nothing went out, so no answer of this command can be kept.
        ClearHartBuffers(x);
        return 0;
    }
    // Inside a read a command's fields are taken back once, before sending, so that a failure
    // leaves them unknown; x.brought spares what this read already got.
    if (x.reading > 0 && !x.withdrawn[command & 0xFF]) {
        x.withdrawn[command & 0xFF] = true;
        decoder_.Withdraw(command, record_, known_, &x.brought);
    }
    // The request goes over for this command only.
    callbacks_.setHartRequest(x.requestLength, x.requestData.data());
    const bool sent = callbacks_.sendHartCommand(command & 0xFF) != 0;
    if (!sent && !policy_.fetchAfterFailure) {
        ClearHartBuffers(x, policy_);
        return 0;
    }
    std::array<std::uint8_t, kResponseBufferSize> raw{};
    callbacks_.getHartResponse(raw.data());
    TakeResponse(x, raw);
    // A failed send gets this far only with fetchAfterFailure; its code and status outlast the
    // clearing only with keepCodeOnClear.
    if (!sent || !AcceptResponseCode(command, x.responseCode)) {
        ClearHartBuffers(x, policy_);
        return 0;
    }
    const ByteReader data = AnswerData(x.rawResponse);
    // An answer to another index, or a short one (without a field its layout
    // needs), is a failed read: the record keeps what it held, no page shows
    // a value as read, and the main program logs it and ends its progress.
    const std::span<const std::uint8_t> request(x.requestData.data(),
                                                std::min<std::size_t>(x.requestLength, x.requestData.size()));
    if (!decoder_.Matches(command, request, data) ||
        !decoder_.Decode(command, data, record_, &known_, x.reading > 0 ? &x.brought : nullptr).Complete()) {
        // Only a mismatched or incomplete answer is signalled to the host; a failed send or a
        // rejected code just returns 0.
        ClearHartBuffers(x, policy_);
        if (callbacks_.setProgressSteps) callbacks_.setProgressSteps(kHartAnswerRefused);
        return 0;
    }
    if (extra_) extra_(command & 0xFF, data);
    ClearHartBuffers(x, policy_);
    return 1;
}

int HartTransport::Send(int command, const RequestWriter& request) {
    if (!request.Ok()) {
        // Also wipes request bytes set earlier on this thread, so none of them go out with the
        // next command.
        Exchange& x = exchanges_.Local();
        if (request.Unread()) ++x.unreadRefused;
        ClearHartBuffers(x);
        return 0;
    }
    SetRequest(request.Data());
    return RunHartCommand(command);
}

// Copies the pointer under the lock and calls it after release, so the host's function runs
// without holding up the transport.
void HartTransport::StartProgress(int n) {
    SetProgressStepsFn fn;
    {
        std::lock_guard lock(mutex_);
        fn = callbacks_.setProgressSteps;
    }
    if (fn) fn(n);
}

std::uint8_t HartTransport::QueryPollingAddress() {
    GetPollingAddressFn fn;
    {
        std::lock_guard lock(mutex_);
        fn = callbacks_.getPollingAddress;
    }
    return fn ? static_cast<std::uint8_t>(fn() & 0xFF) : 0;
}

const HartTransport::Exchange& HartTransport::LastExchange() { return exchanges_.Local(); }

std::uint8_t HartTransport::ByteCount() { return exchanges_.Local().byteCount; }

const std::array<std::uint8_t, kResponseBufferSize>& HartTransport::ResponseData() {
    return exchanges_.Local().responseData;
}

// Empty for an answer without data, even though responseData still holds older bytes.
ByteReader HartTransport::LastAnswerData() {
    const Exchange& x = exchanges_.Local();
    if (x.byteCount < 3) return {};
    const std::size_t n = std::min<std::size_t>(x.byteCount - 2u, kResponseBufferSize - 3);
    return ByteReader(x.responseData.data(), n);
}

DeviceRecord HartTransport::RecordSnapshot() const {
    std::lock_guard lock(mutex_);
    return record_;
}

bool HartTransport::Known(const void* at, std::size_t size) const {
    std::lock_guard lock(mutex_);
    return known_.Known(record_, at, size);
}

// Inside a read this also marks the commands as withdrawn, so RunHartCommand does not take their
// fields back a second time.
void HartTransport::Withdraw(std::span<const int> commands) {
    std::lock_guard lock(mutex_);
    Exchange& x = exchanges_.Local();
    for (int command : commands) {
        decoder_.Withdraw(command, record_, known_, x.reading > 0 ? &x.brought : nullptr);
        if (x.reading > 0) x.withdrawn[command & 0xFF] = true;
    }
}

void HartTransport::SetKnown(const void* at, std::size_t size, bool known) {
    std::lock_guard lock(mutex_);
    known_.Set(record_, at, size, known);
}

void HartTransport::ForgetKnown() {
    std::lock_guard lock(mutex_);
    known_.ForgetAll();
}

RecordProvenance<DeviceRecord> HartTransport::Provenance() const {
    std::lock_guard lock(mutex_);
    return known_;
}

// Reads nest per thread: only the outermost one starts with empty marks, and EndRead drops them
// when the count is back at 0.
void HartTransport::BeginRead() {
    Exchange& x = exchanges_.Local();
    if (x.reading++ == 0) {
        x.withdrawn.reset();
        x.brought.ForgetAll();
    }
}

void HartTransport::EndRead() {
    Exchange& x = exchanges_.Local();
    if (x.reading > 0 && --x.reading == 0) {
        x.withdrawn.reset();
        x.brought.ForgetAll();
    }
}

namespace {
std::atomic<HartTransport*> g_installed{nullptr};
}  // namespace

// Keeps the bare pointer, so the transport must be uninstalled with nullptr before it is
// destroyed.
void InstallPluginTransport(HartTransport* transport) { g_installed.store(transport); }

HartTransport& PluginTransport() {
    if (HartTransport* installed = g_installed.load()) return *installed;
    static HartTransport own;
    return own;
}

}  // namespace tvx::hart
