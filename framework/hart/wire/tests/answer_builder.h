// Builds instrument answers byte by byte for the link tests.
#pragma once

#include <cstdint>
#include <vector>

#include "tvx/hart/wire/hart_frame.h"

namespace tvx::hart::wire::testing {

// Describes an answer and turns it into bytes, well-formed by default. A test changes single
// fields to get a wrong count, address or checksum while the rest stays consistent.
struct AnswerSpec {
    int preambles = 5;
    bool longForm = false;
    std::vector<std::uint8_t> address{0x83};  // short: one byte, long: five
    std::uint8_t command = 0;
    int byteCount = -1;  // -1: 2 + data size
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    std::vector<std::uint8_t> data;
    int checksumDelta = 0;  // XORed into the checksum
};

inline std::vector<std::uint8_t> BuildAnswer(const AnswerSpec& a) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(a.preambles), 0xFF);
    const std::size_t start = out.size();
    out.push_back(a.longForm ? kSlaveLongDelimiter : kSlaveShortDelimiter);
    out.insert(out.end(), a.address.begin(), a.address.end());
    out.push_back(a.command);
    // A count set by hand also decides how many bytes follow: 0 leaves out code and status, a
    // larger one pads the data with zeros, a smaller one cuts them.
    const int count = a.byteCount >= 0 ? a.byteCount : static_cast<int>(a.data.size()) + 2;
    out.push_back(static_cast<std::uint8_t>(count));
    if (count >= 1) out.push_back(a.responseCode);
    if (count >= 2) out.push_back(a.deviceStatus);
    for (int i = 0; i + 2 < count; ++i) out.push_back(i < static_cast<int>(a.data.size()) ? a.data[i] : 0);
    // The delta is applied last, so any nonzero low byte spoils an otherwise correct checksum.
    out.push_back(static_cast<std::uint8_t>(HartChecksum({out.data() + start, out.size() - start}) ^ a.checksumDelta));
    return out;
}

}  // namespace tvx::hart::wire::testing
