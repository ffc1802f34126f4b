// The plug-in side of the transport: request and response buffers, the
// one-transaction routine with the plug-in's own judgement of the response
// code, and the small calls a page makes for the request, the progress bar
// and the polling address.
//
// A page never touches the serial link:
//
//     auto& hart = PluginTransport();
//     hart.StartProgress(2);
//     if (!hart.Send(34, RequestWriter().Float(damping))) { ...failure text...; return; }
//     show(hart.Record().damping);
//
// Threads: every thread has its own request and response buffers, and one
// mutex covers each whole RunHartCommand (request handed over, transaction,
// answer fetched, judged and decoded), so a worker thread and a page never
// mix their requests or answers, and the record is written by one
// transaction at a time. The record itself is read by pages on the
// user-interface thread; a worker takes a copy with RecordSnapshot().
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "tvx/hart/byte_reader.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/hart_callbacks.h"
#include "tvx/hart/per_thread.h"
#include "tvx/hart/record_provenance.h"
#include "tvx/hart/request_writer.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/transport_policy.h"

namespace tvx::hart {

// The plug-in's rule on top of the host's (which has already failed codes
// 2..7, 9..16, 28, 32, 64 and every communication error): command 35 is
// always accepted, 130 and 131 unless the code is 2, 5, 7 or 9, every other
// command only with code 0. Takes the low byte of the command.
bool AcceptResponseCode(int command, std::uint8_t responseCode);

class HartTransport {
public:
    // One thread's buffers for its transactions.
    struct Exchange {
        std::uint8_t byteCount = 0;      // of the last answer: code, status and data bytes
        std::uint8_t requestLength = 0;  // request data bytes of the next command
        std::uint8_t responseCode = 0;
        std::uint8_t deviceStatus = 0;
        std::uint8_t spare = 0;
        bool requestRefused = false;     // a value that must not be sent was given
        int reading = 0;                 // page reads open (ReadScope), nested ones counted
        std::bitset<256> withdrawn;      // commands whose fields this read took back
        RecordProvenance<DeviceRecord> brought;   // what this read's answers brought
        unsigned unreadRefused = 0;      // requests refused for a record value no read brought
        std::array<std::uint8_t, kResponseBufferSize> rawResponse{};
        std::array<std::uint8_t, kResponseBufferSize> requestData{};
        std::array<std::uint8_t, kResponseBufferSize> responseData{};   // data bytes from 0
    };
    // Decodes a family's own fields after the standard decoder (under the
    // transport's lock; it must not send).
    using ExtraDecoder = std::function<void(int command, const ByteReader& data)>;

    // `decoder`: the commands this plug-in decodes (its profile).
    explicit HartTransport(ResponseDecoder<DeviceRecord> decoder = StandardDecoder());

    // GetHartHandle: keeps the host's five functions. Without all five every
    // command fails and nothing is sent.
    void Attach(const HartCallbacks& callbacks);
    void Detach();
    bool Attached() const;

    void SetDecoder(ResponseDecoder<DeviceRecord> decoder);
    void SetExtraDecoder(ExtraDecoder extra);
    void SetPolicy(TransportPolicy policy);

    // ---- The calling thread's request ----
    void SetRequestLength(unsigned n);            // low byte
    // request[index] = value; 1, or 0 (nothing written) outside the buffer.
    int SetRequestByte(std::size_t index, std::uint8_t value);
    // The float most significant byte first at index .. index + 3; 1, or 0
    // outside the buffer. A value that is not a finite number is refused
    // (0): the next RunHartCommand then fails without sending anything.
    int SetRequestFloat(std::size_t index, float value);
    // The guard bytes at 0 and 1.
    void SetRequestGuard();
    // Length and data at once (at most the buffer; the host sends at most 38).
    void SetRequest(std::span<const std::uint8_t> data);

    // ---- One command ----
    // 1 when the host ran the command, the plug-in accepted the response
    // code and the answer was decoded into the record; else 0. The request
    // buffers are cleared in every case.
    int RunHartCommand(int command);
    // The command with `request` as its data (the way pages and plug-ins
    // write requests); a spoilt request fails without anything being sent.
    int Send(int command, const RequestWriter& request);
    // How many requests of the calling thread were refused so far because
    // they would have carried a value of the record no read brought.
    unsigned UnreadRefusals() { return exchanges_.Local().unreadRefused; }

    // ---- Host services ----
    void StartProgress(int n);                    // the host's SetProgressSteps
    std::uint8_t QueryPollingAddress();           // the host's GetPollingAddress, a byte

    // ---- The calling thread's last answer ----
    // byteCount and responseData keep the last answer until the next answer
    // with data; the code and status are cleared after every command unless
    // the policy keeps them (then they are the last answer's, 0 when the
    // last command got no answer or was never sent).
    const Exchange& LastExchange();
    std::uint8_t ByteCount();
    const std::array<std::uint8_t, kResponseBufferSize>& ResponseData();
    // The data bytes of the last answer, its own count only.
    ByteReader LastAnswerData();

    // ---- The record ----
    // For pages on the user-interface thread (workers use RecordSnapshot).
    DeviceRecord& Record() { return record_; }
    DeviceRecord RecordSnapshot() const;

    // ---- Where the record's values came from ----
    // A field is known once a complete answer of this connection brought
    // it. A page's read (ReadScope) takes back the fields of each command
    // it sends before sending it the first time; Withdraw does it for a
    // read sequence as a whole before its first command, so the fields of
    // commands a failed sequence never reached are unknown too. A value a
    // page sets in the record itself is unknown unless the page says so
    // (SetKnown).
    bool Known(const void* at, std::size_t size) const;
    template <class T>
    bool Known(const T& member) const { return Known(&member, ValueBytes(member)); }
    void Withdraw(std::span<const int> commands);
    void SetKnown(const void* at, std::size_t size, bool known);
    template <class T>
    void SetKnown(const T& member) { SetKnown(&member, ValueBytes(member), true); }
    // Nothing known: the record's values are of no answer of this connection.
    void ForgetKnown();
    RecordProvenance<DeviceRecord> Provenance() const;
    // The calling thread's page read begins or ends.
    void BeginRead();
    void EndRead();
    // Runs fn(record) under the transport's lock.
    template <class Fn>
    decltype(auto) WithRecord(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return fn(record_);
    }
    // Drops the calling thread's buffers (an ending worker may call it).
    void ForgetThread() { exchanges_.ForgetLocal(); }

    // ---- The steps of RunHartCommand, on the calling thread's buffers ----
    static void ClearHartBuffers(Exchange& x);
    // The same under a policy that may keep the response code and status.
    static void ClearHartBuffers(Exchange& x, const TransportPolicy& policy);
    // Copies a 128-byte response buffer in and splits it.
    static void TakeResponse(Exchange& x, std::span<const std::uint8_t, kResponseBufferSize> raw);

private:
    mutable std::mutex mutex_;   // one transaction (and its decode) at a time
    HartCallbacks callbacks_;
    ResponseDecoder<DeviceRecord> decoder_;
    ExtraDecoder extra_;
    TransportPolicy policy_;
    DeviceRecord record_;
    RecordProvenance<DeviceRecord> known_;
    PerThread<Exchange> exchanges_;
};

// A page's read on the calling thread, for as long as the object lives.
class ReadScope {
public:
    explicit ReadScope(HartTransport& transport) : transport_(transport) { transport_.BeginRead(); }
    ~ReadScope() { transport_.EndRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    HartTransport& transport_;
};

// This plug-in's transport: the one its plug-in object installed (each
// plug-in object owns its transport, so a new plug-in starts with an empty
// record and no host), or, outside a plug-in's lifetime, one of the library
// copy's own.
HartTransport& PluginTransport();
// Makes `transport` the plug-in's transport (null: back to the library's own).
void InstallPluginTransport(HartTransport* transport);

// The page calls by their names, on PluginTransport().
inline int RunHartCommand(int command) { return PluginTransport().RunHartCommand(command); }
inline void SetRequestLength(unsigned n) { PluginTransport().SetRequestLength(n); }
inline int SetRequestByte(std::size_t index, std::uint8_t value) {
    return PluginTransport().SetRequestByte(index, value);
}
inline int SetRequestFloat(std::size_t index, float value) {
    return PluginTransport().SetRequestFloat(index, value);
}
inline int SendRequest(int command, const RequestWriter& request) {
    return PluginTransport().Send(command, request);
}
inline void StartProgress(int n) { PluginTransport().StartProgress(n); }
inline std::uint8_t QueryPollingAddress() { return PluginTransport().QueryPollingAddress(); }

}  // namespace tvx::hart
