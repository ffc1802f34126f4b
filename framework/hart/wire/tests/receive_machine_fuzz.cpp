// Random bytes into the receive machine: it must never write outside its
// buffers, and every frame it completes must be a well-formed answer.
#include <cstddef>
#include <cstdint>

#include "tvx/hart/wire/hart_frame.h"
#include "tvx/hart/wire/receive_machine.h"

// Uses the first seven input bytes as the expectation (polling address, five long address bytes,
// command) and feeds the rest to one machine. A broken rule traps, which the fuzzer reports as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx::hart::wire;
    if (size < 7) return 0;
    AnswerExpectation expect;
    expect.pollingAddress = data[0] & 0x0F;
    for (std::size_t i = 0; i < expect.longAddress.size(); ++i) expect.longAddress[i] = data[1 + i];
    // The machine masks the received byte the same way; with these bits set no long answer could
    // ever match.
    expect.longAddress[0] &= 0x3F;
    expect.command = data[6];
    ReceiveMachine machine;
    machine.restart(expect);
    for (std::size_t i = 7; i < size; ++i) {
        const FeedResult result = machine.feed(data[i]);
        // Checked after every byte, since the count is stored before the frame is complete.
        if (machine.response().byteCount() > kMaxAnswerByteCount) __builtin_trap();
        if (result == FeedResult::FrameDone) {
            const auto frame = machine.lastFrame();
            std::size_t start = 0;
            while (start < frame.size() && frame[start] == 0xFF) ++start;
            if (start < 2) __builtin_trap();
            // The checksum is included, so a correct frame XORs to 0.
            if (HartChecksum(frame.subspan(start)) != 0) __builtin_trap();
            if (machine.response().byteCount() == 0) __builtin_trap();
        }
    }
    return 0;
}
