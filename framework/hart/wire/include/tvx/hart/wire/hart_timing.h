// Every wait of the HART link in one place.
//
// The constants are the ones the modem and the instruments need and are not
// changed anywhere. Tests run faster by setting TAVRIX_TIME_SCALE (a factor,
// default 1) in the environment; TimeScale() is the only reader of it and
// every duration below is multiplied by it. The two time-outs, the waits
// for the first character and for the whole answer, scale down no further
// than kShortestTimeoutMs (their own figures, 380 and 800 ms, are longer):
// they end at once when the answer comes, and a computer under load may take
// that long to hand a byte from one program to another (a pseudo-terminal's
// bytes pass through an ordinary kernel worker), which the instrument's
// timing does not shrink with.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace tvx::hart::wire {

// The factor from TAVRIX_TIME_SCALE, read once per process. 1 when the
// setting is absent, empty, not a number or not in (0, 100].
double TimeScale();

using Duration = std::chrono::steady_clock::duration;

struct HartTiming {
    // Quiet line before a send: at start and after a send that saw nothing,
    // once carrier was seen, after an answer time-out.
    static constexpr int kQuietGapStartMs = 380;
    static constexpr int kQuietGapCarrierMs = 310;
    static constexpr int kQuietGapAfterTimeoutMs = 75;
    // RTS stays raised for (n + 1) byte times from the start of the write.
    static constexpr double kRtsHoldPerByteMs = 9.16;
    static constexpr int kFirstCharWaitMs = 380;
    static constexpr int kPauseMs = 500;
    static constexpr int kAnswerWaitMs = 800;
    static constexpr int kAttempts = 3;
    // The shortest a scaled time-out gets (see above).
    static constexpr int kShortestTimeoutMs = 200;
    // A carrier that never drops: the quiet-line wait gives up after this
    // long and the attempt fails. Five times the longest answer's carrier.
    static constexpr int kCarrierWaitLimitMs = 2000;
    // How often the carrier is looked at while waiting for a quiet line.
    static constexpr int kCarrierPollMs = 2;
    // One byte on the line: 11 bit times (start, 8 data, parity, stop) at 1200 baud.
    static constexpr double kByteTimeMs = 11.0 * 1000.0 / 1200.0;

    double scale = 1.0;

    static HartTiming Standard() { return HartTiming{}; }
    static HartTiming FromEnvironment() { return HartTiming{TimeScale()}; }

    // Any of the millisecond figures above, scaled.
    Duration ms(double milliseconds) const;
    Duration quietGap(int gapMs) const { return ms(gapMs); }
    Duration rtsHold(std::size_t bytesWritten) const {
        return ms((static_cast<double>(bytesWritten) + 1.0) * kRtsHoldPerByteMs);
    }
    // A time-out, scaled but not below kShortestTimeoutMs nor above its own figure.
    Duration timeout(int milliseconds) const;
    // How long a loaded computer may hold a byte on its way from one program
    // to another: kShortestTimeoutMs, scaled up but never down.
    Duration deliveryAllowance() const {
        return std::max(ms(kShortestTimeoutMs), HartTiming{1.0}.ms(kShortestTimeoutMs));
    }
    Duration firstCharWait() const { return timeout(kFirstCharWaitMs); }
    Duration pause() const { return ms(kPauseMs); }
    Duration answerWait() const { return timeout(kAnswerWaitMs); }
    Duration carrierWaitLimit() const { return ms(kCarrierWaitLimitMs); }
    Duration carrierPoll() const { return ms(kCarrierPollMs); }
    Duration byteTime() const { return ms(kByteTimeMs); }
    Duration lineTime(std::size_t bytes) const { return ms(static_cast<double>(bytes) * kByteTimeMs); }
};

}  // namespace tvx::hart::wire
