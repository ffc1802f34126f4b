// HART frames on the wire: the master's request frame, the answer buffer,
// the checksum, and the one text rendering of a frame used by the debug
// output, the simulator's trace and test messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tvx::hart::wire {

inline constexpr std::size_t kPreambleCount = 5;          // always sent, whatever the instrument asks
inline constexpr std::size_t kFrameBufferSize = 52;
inline constexpr std::size_t kMaxRequestData = 38;        // 14 + 38 = 52
inline constexpr std::size_t kResponseBufferSize = 128;
inline constexpr std::size_t kMaxAnswerByteCount = 27;    // response code + status + 25 data bytes

inline constexpr std::uint8_t kMasterShortDelimiter = 0x02;
inline constexpr std::uint8_t kMasterLongDelimiter = 0x82;
inline constexpr std::uint8_t kSlaveShortDelimiter = 0x06;
inline constexpr std::uint8_t kSlaveLongDelimiter = 0x86;
inline constexpr std::uint8_t kPrimaryMasterBit = 0x80;

using LongAddress = std::array<std::uint8_t, 5>;  // manufacturer id & 0x3F, device type, device id (3)

// XOR of the bytes.
std::uint8_t HartChecksum(std::span<const std::uint8_t> bytes);

// A request frame: 5 preambles, delimiter, address (short: 0x80 + polling
// address; long: the long address with 0x80 set in its first byte), command,
// byte count (low byte of the request length), data, checksum.
struct HartFrame {
    std::array<std::uint8_t, kFrameBufferSize> bytes{};
    std::size_t length = 0;
    std::span<const std::uint8_t> view() const { return {bytes.data(), length}; }
};

struct FrameRequest {
    bool longFrame = false;
    std::uint8_t pollingAddress = 0;
    LongAddress longAddress{};
    std::uint8_t command = 0;
    std::span<const std::uint8_t> data;  // at most kMaxRequestData bytes are sent
};

// Builds the frame into `frame` and returns its length (10 + n short, 14 + n long).
std::size_t BuildHartFrame(const FrameRequest& request, HartFrame& frame);

// The 128-byte answer buffer: [0] byte count n (response code, device status
// and data together, at most 27), [1] response code, [2] device status,
// [3] to [n] data. Bytes past n keep what an earlier answer left there.
struct HartResponseBuffer {
    std::array<std::uint8_t, kResponseBufferSize> bytes{};

    std::uint8_t byteCount() const { return bytes[0]; }
    std::uint8_t responseCode() const { return bytes[1]; }
    std::uint8_t deviceStatus() const { return bytes[2]; }
    // Bit 7 of the response code: the instrument reports a communication error.
    bool commError() const { return (bytes[1] & 0x80) != 0; }
    // The data bytes of the last answer (byte count − 2 of them, none when
    // the count is 2 or less).
    std::span<const std::uint8_t> data() const {
        const std::size_t n = bytes[0] > 2 ? bytes[0] - 2u : 0u;
        return {bytes.data() + 3, n};
    }
};

enum class FrameDirection { ToInstrument, FromInstrument };

// One line for a frame: "TX " or "RX ", the bytes in upper-case hex separated
// by blanks, the checksum byte in brackets ("[81]"), a wrong one marked with
// what it should have been ("[80!=81]"). A frame that ends early gets " ..."
// and bytes after the checksum follow it after " | ".
//   TX FF FF FF FF FF 02 83 00 00 [81]
std::string FormatHartFrame(FrameDirection direction, std::span<const std::uint8_t> bytes);

}  // namespace tvx::hart::wire
