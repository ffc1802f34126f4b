/*
 * Checks an answer one byte at a time against the expected address and command, copying it into
 * the frame and response buffers as it goes. Each state handles one field and hands over to the
 * next; a mismatch goes through drop(), which returns to HUNT. A caller restarts the machine with
 * an expectation, feeds it bytes, and reads the buffers on FrameDone, before further bytes
 * overwrite them.
 */
#include "tvx/hart/wire/receive_machine.h"

namespace tvx::hart::wire {

namespace {
constexpr int kKeptPreambles = 20;
}  // namespace

const char* ReceiveStateName(ReceiveState state) {
    switch (state) {
    case ReceiveState::Hunt: return "HUNT";
    case ReceiveState::Delim: return "DELIM";
    case ReceiveState::Addr: return "ADDR";
    case ReceiveState::Cmd: return "CMD";
    case ReceiveState::Count: return "COUNT";
    case ReceiveState::Data: return "DATA";
    case ReceiveState::Check: return "CHECK";
    }
    return "?";
}

const char* DropReasonName(DropReason reason) {
    switch (reason) {
    case DropReason::None: return "none";
    case DropReason::BadDelimiter: return "bad delimiter";
    case DropReason::ShortAddress: return "other short address";
    case DropReason::LongAddress: return "other long address";
    case DropReason::WrongCommand: return "other command";
    case DropReason::ByteCountTooLarge: return "byte count over 27";
    case DropReason::ByteCountZero: return "byte count 0";
    case DropReason::BadChecksum: return "bad checksum";
    }
    return "?";
}

void ReceiveMachine::restart(const AnswerExpectation& expectation) {
    expect_ = expectation;
    restart();
}

// The response, the last frame and the last drop reason are left as they were.
void ReceiveMachine::restart() {
    state_ = ReceiveState::Hunt;
    preambles_ = 0;
    checksum_ = 0;
    addressIndex_ = 0;
    position_ = 0;
}

// The refused byte is not looked at again. The rest of its frame passes through HUNT like any
// other bytes.
FeedResult ReceiveMachine::drop(DropReason reason) {
    lastDrop_ = reason;
    state_ = ReceiveState::Hunt;
    preambles_ = 0;
    return FeedResult::Dropped;
}

FeedResult ReceiveMachine::feed(std::uint8_t byte) {
    switch (state_) {
    case ReceiveState::Hunt:
        if (byte == 0xFF) {
            ++preambles_;
            return FeedResult::Continue;
        }
        if (preambles_ < 2) return FeedResult::Continue;
        // The byte that ends the preambles is itself the delimiter, so it is judged in this same
        // call. DELIM is never the state between two feeds.
        state_ = ReceiveState::Delim;
        [[fallthrough]];
    case ReceiveState::Delim:
        if (byte != kSlaveShortDelimiter && byte != kSlaveLongDelimiter) return drop(DropReason::BadDelimiter);
        // The previous frame stays readable until an accepted delimiter starts a new one here. At
        // most 20 + 1 + 5 + 1 + 1 + 27 + 1 = 56 of the 64 bytes are used.
        frameLength_ = 0;
        for (int i = 0; i < preambles_ && i < kKeptPreambles; ++i) frame_[frameLength_++] = 0xFF;
        frame_[frameLength_++] = byte;
        longAnswer_ = byte == kSlaveLongDelimiter;
        checksum_ = byte;
        addressIndex_ = 0;
        state_ = ReceiveState::Addr;
        return FeedResult::Continue;
    case ReceiveState::Addr:
        if (!longAnswer_) {
            // The master and burst bits are not looked at.
            if (((byte ^ expect_.pollingAddress) & 0x0F) != 0) return drop(DropReason::ShortAddress);
            frame_[frameLength_++] = byte;
            checksum_ ^= byte;
            state_ = ReceiveState::Cmd;
            return FeedResult::Continue;
        }
        // The top two bits of the first byte are masked off, so the expected first byte must have
        // them clear: 0x85 matches 0x05.
        if (addressIndex_ == 0 ? (byte & 0x3F) != expect_.longAddress[0] : byte != expect_.longAddress[addressIndex_]) {
            return drop(DropReason::LongAddress);
        }
        frame_[frameLength_++] = byte;
        checksum_ ^= byte;
        if (++addressIndex_ == expect_.longAddress.size()) state_ = ReceiveState::Cmd;
        return FeedResult::Continue;
    case ReceiveState::Cmd:
        if (byte != expect_.command) return drop(DropReason::WrongCommand);
        frame_[frameLength_++] = byte;
        checksum_ ^= byte;
        state_ = ReceiveState::Count;
        return FeedResult::Continue;
    case ReceiveState::Count:
        // Checked before the count is stored: the DATA state relies on the stored count to stay
        // inside the buffers.
        if (byte > kMaxAnswerByteCount) return drop(DropReason::ByteCountTooLarge);
        // Without a response code there is nothing to judge the answer by.
        if (byte == 0) return drop(DropReason::ByteCountZero);
        response_.bytes[0] = byte;
        frame_[frameLength_++] = byte;
        checksum_ ^= byte;
        position_ = 1;
        state_ = ReceiveState::Data;
        return FeedResult::Continue;
    case ReceiveState::Data:
        // position_ runs from 1 to the byte count (at most 27): inside both buffers.
        response_.bytes[position_] = byte;
        if (position_ >= 3) responseData_[position_ - 3] = byte;
        frame_[frameLength_++] = byte;
        checksum_ ^= byte;
        // Compares the position just written, then advances. With count 4, positions 1 and 2 take
        // code and status, 3 and 4 the data; with count 1 the checksum follows the code at once.
        if (position_++ >= response_.bytes[0]) state_ = ReceiveState::Check;
        return FeedResult::Continue;
    case ReceiveState::Check:
        if (byte != checksum_) return drop(DropReason::BadChecksum);
        frame_[frameLength_++] = byte;
        state_ = ReceiveState::Hunt;
        preambles_ = 0;
        lastDrop_ = DropReason::None;
        return FeedResult::FrameDone;
    }
    return FeedResult::Continue;
}

}  // namespace tvx::hart::wire
