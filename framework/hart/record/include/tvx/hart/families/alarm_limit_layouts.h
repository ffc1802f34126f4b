// The answer layouts of the alarm limits (alarm_limits.h) for any record
// that has an AlarmLimitsRecord part: 138 from data 0, 139 with the guard
// echo first. A family's decoder adds kCommands to its set.
#pragma once

#include "tvx/hart/command_layout.h"
#include "tvx/hart/families/alarm_limits.h"
#include "tvx/hart/response_decoders.h"

namespace tvx::hart {

template <class R>
struct AlarmLimitLayouts {
    using F = Field<R>;
    static constexpr TextTable kUnit = TextTable::Unit;
    static constexpr int kReadCommand = 138;
    static constexpr int kWriteCommand = 139;

    static constexpr F kLimitFields[] = {
        ByteField<R>("upperUnit", 0, ByteAt<R, &R::alarmLimits, &AlarmLimits::upperUnit>, kUnit),
        FloatField<R>("upper", 1, FloatAt<R, &R::alarmLimits, &AlarmLimits::upper>),
        ByteField<R>("lowerUnit", 5, ByteAt<R, &R::alarmLimits, &AlarmLimits::lowerUnit>, kUnit),
        FloatField<R>("lower", 6, FloatAt<R, &R::alarmLimits, &AlarmLimits::lower>),
    };
    static constexpr F kEchoedLimitFields[] = {
        BytesField<R>("guardEcho", 0, 2, BytesAt<R, &R::alarmLimits, &AlarmLimits::guardEcho>),
        ByteField<R>("upperUnit", 2, ByteAt<R, &R::alarmLimits, &AlarmLimits::upperUnit>, kUnit),
        FloatField<R>("upper", 3, FloatAt<R, &R::alarmLimits, &AlarmLimits::upper>),
        ByteField<R>("lowerUnit", 7, ByteAt<R, &R::alarmLimits, &AlarmLimits::lowerUnit>, kUnit),
        FloatField<R>("lower", 8, FloatAt<R, &R::alarmLimits, &AlarmLimits::lower>),
    };
    static constexpr CommandLayout<R> kLimits{"alarm limits", kLimitFields};
    static constexpr CommandLayout<R> kEchoedLimits{"alarm limits", kEchoedLimitFields};

    // For a family's decoder.
    static constexpr DecodedCommand<R> kCommands[] = {
        {kReadCommand, &kLimits, 0},
        {kWriteCommand, &kEchoedLimits, 0},
    };
};

}  // namespace tvx::hart
