// The byte-fed receive machine that assembles an instrument's answer.
//
// It takes any chunking: its state and position survive between feeds. Each
// byte either moves the machine on, completes a frame, or drops the frame
// being assembled (back to HUNT with the preamble count 0) with a reason.
// It never writes past its 128-byte buffers, whatever it is fed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tvx/hart/wire/hart_frame.h"

namespace tvx::hart::wire {

enum class ReceiveState { Hunt, Delim, Addr, Cmd, Count, Data, Check };
const char* ReceiveStateName(ReceiveState state);

enum class DropReason {
    None,
    BadDelimiter,      // not 0x06 / 0x86 after the preambles
    ShortAddress,      // low four bits differ from the polling address
    LongAddress,       // a byte of the long address differs
    WrongCommand,      // another command than the one sent
    ByteCountTooLarge, // more than 27
    ByteCountZero,     // no response code: nothing to take
    BadChecksum,
};
const char* DropReasonName(DropReason reason);

enum class FeedResult { Continue, FrameDone, Dropped };

// What the answer must match: the address and command of the request.
struct AnswerExpectation {
    std::uint8_t pollingAddress = 0;
    LongAddress longAddress{};
    std::uint8_t command = 0;
};

class ReceiveMachine {
public:
    // HUNT with the preamble count 0. The expectation is kept until the next restart.
    void restart(const AnswerExpectation& expectation);
    // The same, keeping the expectation.
    void restart();

    FeedResult feed(std::uint8_t byte);

    ReceiveState state() const { return state_; }
    int preambleCount() const { return preambles_; }
    bool longAnswer() const { return longAnswer_; }
    DropReason lastDropReason() const { return lastDrop_; }

    // The answer buffer ([0] count, [1] code, [2] status, [3..] data) and the
    // data alone from index 0. Written only while a frame is assembled.
    const HartResponseBuffer& response() const { return response_; }
    const std::array<std::uint8_t, kResponseBufferSize>& responseData() const { return responseData_; }
    // The frame being assembled, or after FrameDone the complete one, as it
    // came: its preambles (up to 20), then delimiter to checksum.
    std::span<const std::uint8_t> lastFrame() const { return {frame_.data(), frameLength_}; }

private:
    FeedResult drop(DropReason reason);

    AnswerExpectation expect_{};
    ReceiveState state_ = ReceiveState::Hunt;
    int preambles_ = 0;
    std::uint8_t checksum_ = 0;
    bool longAnswer_ = false;
    std::size_t addressIndex_ = 0;
    std::size_t position_ = 0;
    DropReason lastDrop_ = DropReason::None;
    std::array<std::uint8_t, 64> frame_{};  // preambles (up to 20 kept), delimiter .. checksum (at most 36)
    std::size_t frameLength_ = 0;
    HartResponseBuffer response_{};
    std::array<std::uint8_t, kResponseBufferSize> responseData_{};
};

}  // namespace tvx::hart::wire
