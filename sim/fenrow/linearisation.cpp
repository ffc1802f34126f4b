// Commands 135 and 221: the guided linearisation and the download of the
// 21-slot table.
#include <algorithm>

#include "fenrow/fenrow_commands.h"

namespace tvx::sim::fenrow {

namespace {

using pressure::reply::Code;
using pressure::reply::Echo;

constexpr std::size_t kPointRequest = 9;
// Guard, N, code and unit fill bytes 0 to 4, the ADC value 5 to 8, the second unit 9 and the
// pressure 10 to 13.
constexpr std::size_t kDownloadRequest = 14;
constexpr std::uint8_t kFewestPoints = 3;
constexpr std::uint8_t kMostPoints = 11;
bool IsPointCode(std::uint8_t code) { return code > kOpenCode && code < kCloseCode; }

Reply MeasurePoint(InstrumentState& s, Memory&, const Request& r) {
    const std::uint8_t points = r.data[2];
    const std::uint8_t code = r.data[3];
    const float pressureSent = wire::GetFloat(r.data, 5);
    if (points < kFewestPoints || points > kMostPoints || code > kCloseCode || !Finite({pressureSent}))
        return Code(rc::kInvalidSelection);
    Reply reply = Echo(r, kPointRequest);
    // Codes 0 and 22 skip this and so use up no scripted ADC value. A point answers 9 + 1 + 4 = 14
    // bytes.
    if (IsPointCode(code)) {
        reply.data.push_back(code::kUnitNone);
        wire::PutFloat(reply.data, AdcValue(s, pressure::PressureInKpa(pressureSent, r.data[4])));
    }
    return reply;
}

Reply DownloadPoint(InstrumentState&, Memory& mem, const Request& r) {
    const std::uint8_t code = r.data[3];
    const float adc = wire::GetFloat(r.data, 5);
    const float pressureSent = wire::GetFloat(r.data, 10);
    if (code > kCloseCode || !Finite({adc, pressureSent})) return Code(rc::kInvalidSelection);
    if (code == kOpenCode) {
        // The download is collected beside the table in use, which stays as it is until the close.
        // Opening again discards the points sent so far.
        mem.linDownloadOpen = true;
        mem.linDownload = {};
        mem.linDownloadWritten = {};
        return Echo(r, kDownloadRequest);
    }
    if (!mem.linDownloadOpen) return Code(rc::kInvalidSelection);
    if (code == kCloseCode) {
        const auto written = mem.linDownloadWritten.begin();
        // Counted by slot, not by the sign of the pressure, and the zero point counts as positive.
        // Codes 10 to 13 write slots 9 to 12: three positives, one negative, both bits set.
        const auto positives = std::count(written + kZeroSlot, mem.linDownloadWritten.end(), true);
        const auto negatives = std::count(written, written + kZeroSlot, true);
        // Slots that were not written become zeros; nothing of the old table is merged in.
        mem.linTable = mem.linDownload;
        mem.linPointCount = static_cast<std::uint8_t>(positives);
        mem.calState = static_cast<std::uint8_t>(mem.calState & ~(kPositiveLinearised | kNegativeLinearised));
        if (positives > 0) mem.calState |= kPositiveLinearised;
        if (negatives > 0) mem.calState |= kNegativeLinearised;
        mem.linDownloadOpen = false;
        return Echo(r, kDownloadRequest);
    }
    // Codes 0 and 22 have returned above, so the index is 0 to 20. A code sent twice keeps the
    // last values and counts once.
    mem.linDownload[code - 1] = {adc, pressure::PressureInKpa(pressureSent, r.data[9])};
    mem.linDownloadWritten[code - 1] = true;
    return Echo(r, kDownloadRequest);
}

}  // namespace

void AddLinearisationCommands(DeviceModel& m) {
    m.setCommand(135, MemoryWrite(kPointRequest, true, MeasurePoint));
    m.setCommand(221, MemoryWrite(kDownloadRequest, true, DownloadPoint));
}

}  // namespace tvx::sim::fenrow
