// The per-command response decoders: which command's answer fills which
// fields of the plug-in's DeviceRecord and of the main program's
// HostDeviceRecord.
//
// A ResponseDecoder is a set of (command, layout, base offset); which
// commands a plug-in decodes is part of its profile, so a plug-in builds its
// set from the standard layouts by command number (StandardDecoderFor) or
// takes Kestrin_RP's whole list (StandardDecoder); a room or plug-in that
// derives from another copies that one's decoder and adds its own commands
// (Add). A command outside the set changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tvx/hart/byte_reader.h"
#include "tvx/hart/command_layout.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/record_provenance.h"

namespace tvx::hart {

template <class Record>
struct DecodedCommand {
    std::uint8_t command = 0;
    const CommandLayout<Record>* layout = nullptr;
    std::uint8_t base = 0;   // data byte where the layout starts
    // The answer names what it answers: data byte `echoAt` of the answer
    // equals data byte `echoed` of the request (a parameter index, say);
    // -1: the command echoes nothing.
    std::int16_t echoed = -1;
    std::uint8_t echoAt = 0;
    // For an answer that names what it answers in a form of its own (a unit
    // only the asked record carries): whether it answers `request`. Null:
    // the echoed byte alone decides.
    bool (*answers)(std::span<const std::uint8_t> request, const ByteReader& data) = nullptr;
};

template <class Record>
class ResponseDecoder {
public:
    ResponseDecoder() = default;
    explicit ResponseDecoder(std::span<const DecodedCommand<Record>> commands) { Add(commands); }

    // Adds or replaces the layout of a command. A room derives its decoder
    // from its base's by copying that one and adding its own commands:
    //     ResponseDecoder<R> d = level::Decoder();
    //     d.Add(TargetLayouts<R>::kCommands);
    //     d.Add({202, &kOwnBlock, 0});
    void Add(const DecodedCommand<Record>& c) { table_[c.command] = c; }
    // Adds or replaces each, in order (a later one of the same command wins).
    void Add(std::span<const DecodedCommand<Record>> commands) {
        for (const auto& c : commands) Add(c);
    }
    void Remove(int command) { table_[command & 0xFF] = {}; }

    // The entry of the low byte of `command`, or null when it is not decoded.
    const DecodedCommand<Record>* Find(int command) const {
        const auto& e = table_[command & 0xFF];
        return e.layout ? &e : nullptr;
    }

    // Decodes the answer's data bytes (the count of this answer only) into
    // `record`. A command outside the set changes nothing; nor does a short
    // answer (one without a required field of its layout: the outcome is
    // not Complete), so no value a failed read did not bring is kept.
    // With `provenance` (and `also`), what a complete answer stored becomes
    // known.
    DecodeOutcome Decode(int command, const ByteReader& data, Record& record,
                         RecordProvenance<Record>* provenance = nullptr,
                         RecordProvenance<Record>* also = nullptr) const {
        const auto* e = Find(command);
        if (!e) return {};
        Record decoded = record;
        std::vector<std::pair<std::size_t, std::size_t>> stored;
        const auto* begin = reinterpret_cast<const unsigned char*>(&decoded);
        const DecodeOutcome out = ApplyLayout(*e->layout, e->base, data, decoded, [&](const void* at, std::size_t n) {
            if (provenance) stored.emplace_back(static_cast<std::size_t>(static_cast<const unsigned char*>(at) - begin), n);
        });
        if (!out.Complete()) return out;
        record = std::move(decoded);
        if (provenance) {
            const auto* base = reinterpret_cast<const unsigned char*>(&record);
            for (const auto& [offset, n] : stored) {
                provenance->Set(record, base + offset, n, true);
                if (also) also->Set(record, base + offset, n, true);
            }
        }
        return out;
    }

    // Whether the answer is the one the request asked for: the byte the
    // command echoes is there and equal to the request's (always true for a
    // command that echoes nothing, or a request without that byte), and the
    // command's own test, where it has one, takes it.
    bool Matches(int command, std::span<const std::uint8_t> request, const ByteReader& data) const {
        const auto* e = Find(command);
        if (e && e->answers && !e->answers(request, data)) return false;
        if (!e || e->echoed < 0 || static_cast<std::size_t>(e->echoed) >= request.size()) return true;
        const std::optional<std::uint8_t> answered = data.U8(e->echoAt);
        return answered && *answered == request[static_cast<std::size_t>(e->echoed)];
    }

    // Takes back what any answer of `command` may have brought: those
    // fields are unknown until an answer brings them again. A command
    // outside the set withdraws nothing. What `keep` knows stays known.
    void Withdraw(int command, const Record& record, RecordProvenance<Record>& provenance,
                  const RecordProvenance<Record>* keep = nullptr) const {
        const auto* e = Find(command);
        if (!e) return;
        // The targets hand out references into a non-const record; nothing is written.
        auto& target = const_cast<Record&>(record);
        ForEachTarget(*e->layout, target,
                      [&](const void* at, std::size_t n) { provenance.Withdraw(record, at, n, keep); });
    }

    // The debug rendering of an answer, or "" for a command outside the set.
    std::string Describe(int command, const ByteReader& data, CodeTextFn codeText = nullptr) const {
        const auto* e = Find(command);
        return e ? DescribeAnswer(*e->layout, e->base, data, codeText) : std::string();
    }

private:
    std::array<DecodedCommand<Record>, 256> table_{};
};

// ---- The plug-in's decoders ----

// Kestrin_RP's decoded commands: 0, 1, 2, 6, 11, 12, 13, 14, 15, 16, 17, 18,
// 19, 33, 34, 35, 47, 48, 49, 128, 129, 132, 141, 142, 162, 163, 164, 165,
// 169, 181, 200, 201, 202, 238, 239, 244.
std::span<const DecodedCommand<DeviceRecord>> StandardDecodedCommands();
const ResponseDecoder<DeviceRecord>& StandardDecoder();
// A set of the standard layouts for just these commands (a plug-in's
// profile); a number without a standard layout is left out.
ResponseDecoder<DeviceRecord> StandardDecoderFor(std::span<const std::uint8_t> commands);
// The Lumvar family's set: the standard one with the family's forms of
// 201, 202, 238, 239 and 244 (families/lumvar_layouts.h).
const ResponseDecoder<DeviceRecord>& LumvarDecoder();

// ---- The main program's decoders ----

// Commands 0, 1, 6, 12, 13, 14, 15, 16, 17, 18, 19, 128 and 202.
std::span<const DecodedCommand<HostDeviceRecord>> HostDecodedCommands();
const ResponseDecoder<HostDeviceRecord>& HostDecoder();
// Clears what command 0 told of an instrument (identity and long address,
// all zero as before the first search): after a search that found nobody
// no command goes to the instrument found before.
void ForgetIdentity(HostDeviceRecord& record);
inline DecodeOutcome DecodeHostResponse(int command, const ByteReader& data,
                                        HostDeviceRecord& record) {
    return HostDecoder().Decode(command, data, record);
}

// The data bytes of an answer in a response buffer ([0] byte count including
// the two status bytes, [1] response code, [2] device status, [3..] data):
// byte count - 2 bytes from [3], none when the count is below 3, never past
// the buffer.
ByteReader AnswerData(std::span<const std::uint8_t> responseBuffer);

}  // namespace tvx::hart
