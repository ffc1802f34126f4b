// Unpacks arbitrary bytes and checks the packed-ASCII round trip.
#include "tvx/hart/byte_reader.h"
#include "tvx/hart/codecs.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx::hart;
    const std::span<const std::uint8_t> src(data, size);

    // Exact-size destination: the unbounded form must stay inside it.
    std::vector<char> exact(size / 3 * 4);
    const std::size_t n = UnpackAscii(data, exact.data(), size);
    if (n != exact.size()) std::abort();

    // A small destination limits the bounded form.
    char small[9];
    if (UnpackAscii(src, std::span<char>(small, sizeof small)) > sizeof small) std::abort();

    // Every unpacked character has a code, so packing gives the bytes back.
    const std::string text = UnpackAsciiText(src);
    for (std::size_t at = 0; at < text.size(); at += kMaxPackChars) {
        const std::string part = text.substr(at, kMaxPackChars);
        std::vector<std::uint8_t> packed(part.size() / 4 * 3);
        if (PackAscii(part, packed) != packed.size()) std::abort();
        for (std::size_t i = 0; i < packed.size(); ++i) {
            if (packed[i] != data[at / 4 * 3 + i]) std::abort();
        }
    }

    ByteReader reader(src);
    if (size > 0) {
        const std::size_t offset = data[0] % (size + 2);
        (void)reader.PackedAscii(offset, size > 1 ? data[1] : 0);
        (void)reader.FloatBE(offset);
    }
    return 0;
}
