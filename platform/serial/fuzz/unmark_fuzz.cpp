// Feeds arbitrary bytes, in arbitrary chunks, to the un-marking of a port's
// input and checks it against a one-pass reading of the whole stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "serial_port.h"

namespace {

// The whole stream at once: what the chunked reads must add up to, and how
// many bytes stay pending at the end.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& in, std::size_t& left) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] != 0xFF) {
            out.push_back(in[i++]);
        } else if (i + 1 >= in.size()) {
            break;
        } else if (in[i + 1] == 0xFF) {
            out.push_back(0xFF);
            i += 2;
        } else if (i + 2 >= in.size()) {
            break;
        } else {
            out.push_back(tvx::serial::MarkedInput::kErrorReplacement);
            i += 3;
        }
    }
    left = in.size() - i;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the chunk and buffer sizes; the rest is the stream.
    const std::size_t chunk = 1 + (data[0] & 0x0F);
    const std::size_t buffer = 1 + (data[0] >> 4);
    const std::vector<std::uint8_t> stream(data + 1, data + size);

    tvx::serial::MarkedInput input;
    std::vector<std::uint8_t> got;
    std::vector<std::uint8_t> out(buffer);
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - at);
        input.append(std::span(stream).subspan(at, n));
        while (input.hasComplete()) {
            const std::size_t taken = input.take(out);
            if (taken == 0 || taken > out.size()) std::abort();
            got.insert(got.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken));
        }
    }
    std::size_t left = 0;
    if (got != Reference(stream, left) || input.size() != left) std::abort();
    return 0;
}
