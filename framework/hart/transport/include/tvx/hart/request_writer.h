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

    bool Ok() const { return ok_; }
    std::size_t Size() const { return size_; }
    std::span<const std::uint8_t> Data() const { return {data_.data(), size_}; }
    std::vector<std::uint8_t> ToVector() const { return {data_.begin(), data_.begin() + size_}; }

private:
    // Room for n more bytes; spoils the request when there is none.
    bool Room(std::size_t n);

    std::array<std::uint8_t, kCapacity> data_{};
    std::size_t size_ = 0;
    bool ok_ = true;
};

}  // namespace tvx::hart
