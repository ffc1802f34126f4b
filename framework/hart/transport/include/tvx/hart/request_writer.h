// The one way request bytes are written: a request of at most the host's 38
// data bytes, appended value by value and bounds-checked, sent with its
// command on the plug-in's transport.
//
//     hart::RequestWriter request;
//     request.Byte(unit).Float(upper).Float(lower);
//     if (!hart::SendRequest(35, request)) { ...failure... }
//
// A value that does not fit (past the 38 bytes) or must not be sent (a
// float that is not a finite number) spoils the request: Ok() is false and
// sending it fails without anything reaching the host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tvx/hart/hart_callbacks.h"
#include "tvx/hart/record_provenance.h"

namespace tvx::hart {

class RequestWriter {
public:
    static constexpr std::size_t kCapacity = kMaxRequestData;

    RequestWriter& Byte(std::uint8_t value);
    RequestWriter& Bytes(std::span<const std::uint8_t> values);
    // A 24-bit number (device id, serial number, final assembly number):
    // its low 24 bits, most significant byte first.
    RequestWriter& U24(std::uint32_t value);
    // A 16-bit number, most significant byte first: a signed value from
    // -32768 or an unsigned one up to 65535; any other spoils the request.
    RequestWriter& Word(std::int32_t value);
    // An IEEE single float, most significant byte first; a value that is not
    // a finite number spoils the request.
    RequestWriter& Float(float value);
    // `text` blank-padded or cut to `chars` characters (a multiple of 4, at
    // most 32) and packed: chars / 4 * 3 bytes.
    RequestWriter& Packed(std::string_view text, std::size_t chars);
    // The two guard bytes of a guarded device-specific request.
    RequestWriter& Guard();

    // Values of the plug-in's record (PluginTransport().Record()): each goes
    // in only while it is known (an answer of this connection brought it and
    // no read since took it back); an unknown one spoils the request as
    // unread (Unread()). A value outside the record (a copy) is not known
    // and spoils the request the same way.
    RequestWriter& RecordByte(const std::uint8_t& field);
    RequestWriter& RecordFloat(const float& field);
    RequestWriter& RecordWord(const std::int16_t& field);
    RequestWriter& RecordBytes(std::span<const std::uint8_t> field);
    RequestWriter& RecordU24(const std::array<std::uint8_t, 3>& field);
    // A text field of the record up to its terminator, as Packed.
    RequestWriter& RecordPacked(std::span<const char> field, std::size_t chars);
    // A value of the record the request carries in a form of its own (a
    // part of a byte composed from it): spoils the request as unread when
    // it is unknown, appends nothing.
    template <class T>
    RequestWriter& Requires(const T& field) {
        Held(&field, ValueBytes(field));
        return *this;
    }

    bool Ok() const { return ok_; }
    // A record value that no answer of this connection brought was given.
    bool Unread() const { return unread_; }
    std::size_t Size() const { return size_; }
    std::span<const std::uint8_t> Data() const { return {data_.data(), size_}; }
    std::vector<std::uint8_t> ToVector() const { return {data_.begin(), data_.begin() + size_}; }

private:
    // Room for n more bytes; spoils the request when there is none.
    bool Room(std::size_t n);
    // Whether the record's bytes at `at` are known; spoils the request as unread when not.
    bool Held(const void* at, std::size_t size);

    std::array<std::uint8_t, kCapacity> data_{};
    std::size_t size_ = 0;
    bool ok_ = true;
    bool unread_ = false;
};

}  // namespace tvx::hart
