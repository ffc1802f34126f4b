// The universal and common-practice commands in their standard layouts.
#include <cmath>

#include "device_model.h"

namespace tvx::sim {

namespace {

using Bytes = std::vector<std::uint8_t>;
// Sizes are in characters, not bytes: packed ASCII puts four characters into three bytes, so the
// tag takes 6 bytes, the descriptor 12 and the message 24. The offsets and minimum lengths of
// commands 11, 17 and 18 follow from these and must change with them.
constexpr std::size_t kTagChars = 8;
constexpr std::size_t kDescriptorChars = 16;
constexpr std::size_t kMessageChars = 32;
constexpr std::uint8_t kExpansionCode = 254;
constexpr std::uint8_t kMaxPollingAddress = 15;
constexpr float kLowestFixedCurrent = 3.5f;
constexpr float kHighestFixedCurrent = 23.0f;
// The instruments' own test current below the range, taken as it is.
constexpr float kSpecialTestCurrent = 0.5807f;
// Both bounds are accepted values: command 59 takes 5 and 20, and refuses 4 and 21.
constexpr std::uint8_t kMinPreambles = 5;
constexpr std::uint8_t kMaxPreambles = 20;

Reply Ok(Bytes data = {}) {
    Reply reply;
    reply.data = std::move(data);
    return reply;
}

// A code does not exclude data: command 35 uses both to store a range, answer it and still report
// that its span is too small.
Reply Code(std::uint8_t code, Bytes data = {}) {
    Reply reply;
    reply.responseCode = code;
    reply.data = std::move(data);
    return reply;
}

// Sets one bit and leaves the other status bits alone. It stays set through later commands until
// command 38 clears it.
void ConfigChanged(InstrumentState& s) { s.deviceStatus |= status::kConfigChanged; }

// The 12 bytes that commands 0 and 11 share; a master reads them by position, so the order is
// fixed. The fourth byte comes from the identity, not from responsePreambles, which command 59
// writes.
Bytes IdentityBytes(const InstrumentState& s) {
    const Identity& id = s.identity;
    return {kExpansionCode,     id.manufacturerId,  id.deviceType,       id.preambles,
            id.universalRevision, id.deviceRevision, id.softwareRevision, id.hardwareRevision,
            id.flags,           id.deviceId[0],     id.deviceId[1],      id.deviceId[2]};
}

// 6 bytes of tag, 12 of descriptor and 3 of date make 21, the same layout that command 18 takes
// in.
Bytes TagDescriptorDate(const InstrumentState& s) {
    Bytes out;
    wire::PutPacked(out, s.tag, kTagChars);
    wire::PutPacked(out, s.descriptor, kDescriptorChars);
    out.insert(out.end(), s.date.begin(), s.date.end());
    return out;
}

// The upper value goes before the lower one, as in the request of command 35: 1 + 4 + 4 = 9 bytes.
Bytes RangeBytes(const InstrumentState& s) {
    Bytes out{s.rangeUnit};
    wire::PutFloat(out, s.upperRange);
    wire::PutFloat(out, s.lowerRange);
    return out;
}

// Returns the first entry with this code, or nullptr if there is none. The pointer leads into the
// state's own list, so it must not be kept across a change of that list.
const DeviceVariable* FindVariable(const InstrumentState& s, std::uint8_t code) {
    for (const auto& v : s.transmitterVariables) {
        if (v.code == code) return &v;
    }
    return nullptr;
}

// Range checks against the sensor limits (in the sensor's unit; a range in
// another unit is taken as it is).
std::uint8_t CheckRange(const InstrumentState& s, std::uint8_t unit, float upper, float lower) {
    // Must come first: every comparison with NaN is false, so a NaN would pass all the limit
    // checks below and be accepted.
    if (!std::isfinite(upper) || !std::isfinite(lower)) return rc::kInvalidSelection;
    if (unit != s.sensorUnit) return rc::kSuccess;
    const bool lowerHigh = lower > s.sensorUpperLimit;
    const bool lowerLow = lower < s.sensorLowerLimit;
    const bool upperHigh = upper > s.sensorUpperLimit;
    const bool upperLow = upper < s.sensorLowerLimit;
    // Tested before the single ends, which would otherwise hide the second fault. With limits 0 to
    // 100, a range of -5 to 120 gives kBothOutOfLimits and not kLowerRangeTooLow.
    if ((lowerHigh || lowerLow) && (upperHigh || upperLow)) return rc::kBothOutOfLimits;
    if (lowerHigh) return rc::kLowerRangeTooHigh;
    if (lowerLow) return rc::kLowerRangeTooLow;
    if (upperHigh) return rc::kUpperRangeTooHigh;
    if (upperLow) return rc::kUpperRangeTooLow;
    // The absolute value lets a reversed range through, with upper below lower. With a minimum
    // span of 10, both 45 to 50 and 50 to 45 are too small. This check is last because callers
    // treat its code as a warning and store the range anyway, so the limits must have passed by
    // then.
    if (std::fabs(upper - lower) < s.sensorMinSpan) return rc::kSpanTooSmall;
    return rc::kSuccess;
}

// The request must hold at least n bytes, as nothing is checked here. Each handler that calls this
// is registered with a minimum equal to its n, and the two numbers must stay equal. Bytes beyond n
// are not echoed.
Bytes Echo(const Request& r, std::size_t n) { return Bytes(r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(n)); }

}  // namespace

// Derives percent and loop current from the PV, the range and the current mode. Handlers call it
// before they answer with these values and after they change what the values depend on. With a PV
// of 25 in a range of 0 to 100, it gives 25 percent and 4 + 16 * 0.25 = 8 mA.
void RefreshProcessValues(InstrumentState& s) {
    const float span = s.upperRange - s.lowerRange;
    // A zero or non-finite span, or a non-finite PV, keeps the last percentage, so there is no
    // division by zero and no NaN spreads into the loop current.
    if (std::isfinite(span) && span != 0.0f && std::isfinite(s.pv)) {
        s.percentOfRange = (s.pv - s.lowerRange) / span * 100.0f;
    }
    // Fixed current mode is tested first and so wins over multidrop: an instrument with a nonzero
    // address still gives the fixed current.
    if (s.currentFixed) {
        s.loopCurrent = s.fixedCurrent;
    } else if (s.pollingAddress != 0) {
        s.loopCurrent = 4.0f;  // multidrop: the loop current stays at its minimum
    } else {
        // Not limited to 4 to 20 mA: 110 percent gives 21.6 mA.
        s.loopCurrent = 4.0f + 16.0f * s.percentOfRange / 100.0f;
    }
}

// Registers the handlers on the model. The three helpers hold a reference to m and live only
// during this call; the handlers themselves capture nothing and work on the state passed to them,
// so they do not depend on m staying in place.
void AddStandardCommands(DeviceModel& m) {
    auto read = [&m](std::uint8_t command, CommandHandler handler) { m.setCommand(command, {std::move(handler), 0, false}); };
    auto write = [&m](std::uint8_t command, std::size_t minBytes, CommandHandler handler) {
        m.setCommand(command, {std::move(handler), minBytes, true});
    };
    // Like write, but with the last flag false: for commands that are registered with a minimum
    // length yet not as writes, even where they change the state, as 38 and 40 do.
    auto action = [&m](std::uint8_t command, std::size_t minBytes, CommandHandler handler) {
        m.setCommand(command, {std::move(handler), minBytes, false});
    };

    // 0: unique identifier.
    read(0, [](InstrumentState& s, const Request&) { return Ok(IdentityBytes(s)); });
    // 1: primary variable.
    read(1, [](InstrumentState& s, const Request&) {
        RefreshProcessValues(s);
        Bytes out{s.pvUnit};
        wire::PutFloat(out, s.pv);
        return Ok(out);
    });
    // 2: loop current and percent of range.
    read(2, [](InstrumentState& s, const Request&) {
        RefreshProcessValues(s);
        Bytes out;
        wire::PutFloat(out, s.loopCurrent);
        wire::PutFloat(out, s.percentOfRange);
        return Ok(out);
    });
    // 3: loop current and the dynamic variables (PV first).
    read(3, [](InstrumentState& s, const Request&) {
        RefreshProcessValues(s);
        Bytes out;
        wire::PutFloat(out, s.loopCurrent);
        out.push_back(s.pvUnit);
        wire::PutFloat(out, s.pv);
        // At most three variables follow the PV, so the answer runs from 9 bytes with an empty
        // list to 9 + 3 * 5 = 24.
        for (std::size_t i = 0; i < s.dynamicVariables.size() && i < 3; ++i) {
            out.push_back(s.dynamicVariables[i].unit);
            wire::PutFloat(out, s.dynamicVariables[i].value);
        }
        return Ok(out);
    });
    // 6: polling address.
    write(6, 1, [](InstrumentState& s, const Request& r) {
        // Refused before anything is stored, so a request for address 16 leaves the old address in
        // force.
        if (r.data[0] > kMaxPollingAddress) return Code(rc::kInvalidSelection);
        s.pollingAddress = r.data[0];
        // The address decides the loop current: leaving 0 pins it to 4 mA, and going back to 0
        // lets it follow the percentage again, unless the current is fixed.
        RefreshProcessValues(s);
        ConfigChanged(s);
        return Ok(Echo(r, 1));
    });
    // 11: unique identifier by tag; silent unless the tag is ours.
    action(11, 6, [](InstrumentState& s, const Request& r) {
        Bytes tag;
        wire::PutPacked(tag, s.tag, kTagChars);
        // Compares the packed forms, so our tag goes through the same packing as the one on the
        // wire. The length comes from our 6 bytes; the request must have as many, hence the
        // minimum of 6.
        if (!std::equal(tag.begin(), tag.end(), r.data.begin())) {
            Reply reply;
            reply.silent = true;
            return reply;
        }
        return Ok(IdentityBytes(s));
    });
    // 12: message.
    read(12, [](InstrumentState& s, const Request&) {
        Bytes out;
        wire::PutPacked(out, s.message, kMessageChars);
        return Ok(out);
    });
    // 13: tag, descriptor, date.
    read(13, [](InstrumentState& s, const Request&) { return Ok(TagDescriptorDate(s)); });
    // 14: sensor information.
    read(14, [](InstrumentState& s, const Request&) {
        Bytes out;
        wire::PutU24(out, s.sensorSerial);
        out.push_back(s.sensorUnit);
        wire::PutFloat(out, s.sensorUpperLimit);
        wire::PutFloat(out, s.sensorLowerLimit);
        wire::PutFloat(out, s.sensorMinSpan);
        return Ok(out);
    });
    // 15: output information.
    read(15, [](InstrumentState& s, const Request&) {
        Bytes out{s.alarmSelect, s.transferFunction, s.rangeUnit};
        wire::PutFloat(out, s.upperRange);
        wire::PutFloat(out, s.lowerRange);
        wire::PutFloat(out, s.damping);
        out.push_back(s.writeProtect);
        out.push_back(s.privateLabel);
        return Ok(out);
    });
    // 16: final assembly number.
    read(16, [](InstrumentState& s, const Request&) {
        Bytes out;
        wire::PutU24(out, s.finalAssembly);
        return Ok(out);
    });
    // 17: write message.
    write(17, 24, [](InstrumentState& s, const Request& r) {
        s.message = wire::GetPacked(r.data, 0, kMessageChars);
        ConfigChanged(s);
        return Ok(Echo(r, 24));
    });
    // 18: write tag, descriptor, date.
    write(18, 21, [](InstrumentState& s, const Request& r) {
        s.tag = wire::GetPacked(r.data, 0, kTagChars);
        // The descriptor starts after the 6 packed bytes of the tag and takes 12, which puts the
        // date at bytes 18 to 20.
        s.descriptor = wire::GetPacked(r.data, 6, kDescriptorChars);
        s.date = {r.data[18], r.data[19], r.data[20]};
        ConfigChanged(s);
        return Ok(Echo(r, 21));
    });
    // 19: write final assembly number.
    write(19, 3, [](InstrumentState& s, const Request& r) {
        s.finalAssembly = wire::GetU24(r.data, 0);
        ConfigChanged(s);
        return Ok(Echo(r, 3));
    });
    // 33: transmitter variables by code (1 to 4 codes).
    read(33, [](InstrumentState& s, const Request& r) {
        // The helper read registers a minimum of 0, so the empty request has to be caught here.
        if (r.data.empty()) return Code(rc::kTooFewDataBytes);
        RefreshProcessValues(s);
        Bytes out;
        // Codes after the fourth are ignored, not refused.
        for (std::size_t i = 0; i < r.data.size() && i < 4; ++i) {
            const DeviceVariable* v = FindVariable(s, r.data[i]);
            // One unknown code fails the whole request; the variables already collected are
            // dropped.
            if (!v) return Code(rc::kInvalidSelection);
            out.push_back(v->code);
            out.push_back(v->unit);
            // Variable 0 is the PV, whose current value is in s.pv; the value in its list entry is
            // not used, though its unit is.
            wire::PutFloat(out, v->code == 0 ? s.pv : v->value);
        }
        return Ok(out);
    });
    // 34: damping.
    write(34, 4, [](InstrumentState& s, const Request& r) {
        const float damping = wire::GetFloat(r.data, 0);
        // Comes before the sign check because NaN < 0 is false, and a NaN would be stored.
        if (!std::isfinite(damping)) return Code(rc::kInvalidSelection);
        if (damping < 0.0f) return Code(rc::kTooSmall);
        s.damping = damping;
        ConfigChanged(s);
        Bytes out;
        wire::PutFloat(out, s.damping);
        return Ok(out);
    });
    // 35: range values.
    write(35, 9, [](InstrumentState& s, const Request& r) {
        const std::uint8_t unit = r.data[0];
        const float upper = wire::GetFloat(r.data, 1);
        const float lower = wire::GetFloat(r.data, 5);
        const std::uint8_t check = CheckRange(s, unit, upper, lower);
        // A span that is too small is only a warning: the range is stored and the code goes out
        // with the data. The other codes leave the state untouched.
        if (check != rc::kSuccess && check != rc::kSpanTooSmall) return Code(check);
        s.rangeUnit = unit;
        s.pvUnit = unit;
        s.upperRange = upper;
        s.lowerRange = lower;
        RefreshProcessValues(s);
        ConfigChanged(s);
        return Code(check, RangeBytes(s));
    });
    // 36: upper range value from the present value.
    write(36, 0, [](InstrumentState& s, const Request&) {
        // The check runs on the range as it would become, before it is stored. A non-finite PV is
        // refused by it as well.
        const std::uint8_t check = CheckRange(s, s.rangeUnit, s.pv, s.lowerRange);
        if (check != rc::kSuccess && check != rc::kSpanTooSmall) return Code(check);
        s.upperRange = s.pv;
        RefreshProcessValues(s);
        ConfigChanged(s);
        return Code(check);
    });
    // 37: lower range value from the present value; the span is kept.
    write(37, 0, [](InstrumentState& s, const Request&) {
        // Taken before either end is overwritten. With a range of 0 to 100 and a PV of 10, the new
        // range is 10 to 110, and the percentage becomes 0.
        const float span = s.upperRange - s.lowerRange;
        const std::uint8_t check = CheckRange(s, s.rangeUnit, s.pv + span, s.pv);
        if (check != rc::kSuccess && check != rc::kSpanTooSmall) return Code(check);
        s.lowerRange = s.pv;
        s.upperRange = s.pv + span;
        RefreshProcessValues(s);
        ConfigChanged(s);
        return Code(check);
    });
    // 38: reset the configuration-changed flag.
    action(38, 0, [](InstrumentState& s, const Request&) {
        // The operator ~ works on int, so the mask is cast back to one byte; only this bit is
        // cleared.
        s.deviceStatus &= static_cast<std::uint8_t>(~status::kConfigChanged);
        return Ok();
    });
    // 40: enter (value in mA) or leave (0) fixed current mode.
    action(40, 4, [](InstrumentState& s, const Request& r) {
        const float current = wire::GetFloat(r.data, 0);
        if (!std::isfinite(current)) return Code(rc::kInvalidSelection);
        // Zero means leave the mode, so it has to be caught before the lower limit, which would
        // refuse it as too small.
        if (current == 0.0f) {
            s.currentFixed = false;
            s.deviceStatus &= static_cast<std::uint8_t>(~status::kCurrentFixed);
        } else {
            if (current > kHighestFixedCurrent) return Code(rc::kTooLarge);
            // The test current passes only on exact equality with the float constant; 3.5 and 23.0
            // themselves are allowed, while 2.0 is too small.
            if (current < kLowestFixedCurrent && current != kSpecialTestCurrent) return Code(rc::kTooSmall);
            s.currentFixed = true;
            s.fixedCurrent = current;
            s.deviceStatus |= status::kCurrentFixed;
        }
        // Brings loopCurrent in line at once: to the fixed value on entry, and on leaving back to
        // the percentage or the multidrop 4 mA.
        RefreshProcessValues(s);
        Bytes out;
        wire::PutFloat(out, current);
        return Ok(out);
    });
    // 41: self test.
    action(41, 0, [](InstrumentState& s, const Request&) {
        ++s.selfTests;
        return Ok();
    });
    // 42: device reset.
    action(42, 0, [](InstrumentState& s, const Request&) {
        ++s.resets;
        return Ok();
    });
    // 43: the present value becomes zero.
    write(43, 0, [](InstrumentState& s, const Request&) {
        // Only the PV changes. The range stays, so with 0 to 100 the output goes to 0 percent and
        // 4 mA.
        s.pv = 0.0f;
        RefreshProcessValues(s);
        ConfigChanged(s);
        return Ok();
    });
    // 44: PV unit.
    write(44, 1, [](InstrumentState& s, const Request& r) {
        // Only the unit codes change, not the numbers. From then on CheckRange applies the sensor
        // limits only if the new unit is the sensor's.
        s.pvUnit = r.data[0];
        s.rangeUnit = r.data[0];
        ConfigChanged(s);
        return Ok(Echo(r, 1));
    });
    // 45, 46: loop-current zero and gain trim; only in fixed current mode.
    for (std::uint8_t command : {std::uint8_t{45}, std::uint8_t{46}}) {
        write(command, 4, [](InstrumentState& s, const Request& r) {
            const float measured = wire::GetFloat(r.data, 0);
            // The number is checked before the mode, so a NaN gives kInvalidSelection even outside
            // fixed current mode. A valid value is echoed and not stored.
            if (!std::isfinite(measured)) return Code(rc::kInvalidSelection);
            if (!s.currentFixed) return Code(rc::kNotInFixedCurrent);
            Bytes out;
            wire::PutFloat(out, measured);
            return Ok(out);
        });
    }
    // 47: transfer function.
    write(47, 1, [](InstrumentState& s, const Request& r) {
        if (r.data[0] > 1) return Code(rc::kInvalidSelection);
        s.transferFunction = r.data[0];
        ConfigChanged(s);
        return Ok(Echo(r, 1));
    });
    // 48: additional device status.
    read(48, [](InstrumentState& s, const Request&) {
        return Ok(Bytes(s.additionalStatus.begin(), s.additionalStatus.end()));
    });
    // 49: sensor serial number.
    write(49, 3, [](InstrumentState& s, const Request& r) {
        s.sensorSerial = wire::GetU24(r.data, 0);
        ConfigChanged(s);
        return Ok(Echo(r, 3));
    });
    // 59: number of response preambles.
    write(59, 1, [](InstrumentState& s, const Request& r) {
        if (r.data[0] < kMinPreambles) return Code(rc::kTooSmall);
        if (r.data[0] > kMaxPreambles) return Code(rc::kTooLarge);
        s.responsePreambles = r.data[0];
        ConfigChanged(s);
        return Ok(Echo(r, 1));
    });
}

}  // namespace tvx::sim
