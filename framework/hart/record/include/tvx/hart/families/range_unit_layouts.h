// The answers of commands 15 and 35 with the range unit kept apart
// (range_unit_record.h), for any record with the universal part and a
// RangeUnitRecord part (the plug-in's DeviceRecord):
//
//   15  data 0 alarm selection, 1 transfer function, 2 range unit, 3-6
//       upper range, 7-10 lower range, 11-14 damping, 15 write protection,
//       16 private label (optional)
//   35  data 0 range unit, 1-4 upper range, 5-8 lower range
//
// Added in place of the standard layouts of 15 and 35; pvUnit stays as the
// answers of 1 and 44 left it.
#pragma once

#include "tvx/hart/command_layout.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/families/range_unit_record.h"

namespace tvx::hart {

template <class R>
struct RangeUnitLayouts {
    using F = Field<R>;

    static constexpr F kOutputInfoFields[] = {
        ByteField<R>("alarmSelect", 0, ByteAt<R, &R::alarmSelect>, TextTable::AlarmSelect),
        ByteField<R>("transferFunction", 1, ByteAt<R, &R::transferFunction>, TextTable::TransferFunction),
        ByteField<R>("rangeUnit", 2, ByteAt<R, &R::rangeUnit>, TextTable::Unit),
        FloatField<R>("upperRange", 3, FloatAt<R, &R::upperRange>),
        FloatField<R>("lowerRange", 7, FloatAt<R, &R::lowerRange>),
        FloatField<R>("damping", 11, FloatAt<R, &R::damping>),
        ByteField<R>("writeProtect", 15, ByteAt<R, &R::writeProtect>, TextTable::WriteProtect),
        // No page shows it: an answer may end before it.
        Optional(ByteField<R>("privateLabel", 16, ByteAt<R, &R::privateLabel>)),
    };
    static constexpr F kRangeFields[] = {
        ByteField<R>("rangeUnit", 0, ByteAt<R, &R::rangeUnit>, TextTable::Unit),
        FloatField<R>("upperRange", 1, FloatAt<R, &R::upperRange>),
        FloatField<R>("lowerRange", 5, FloatAt<R, &R::lowerRange>),
    };
    static constexpr CommandLayout<R> kOutputInfo{"output information", kOutputInfoFields};
    static constexpr CommandLayout<R> kRange{"range", kRangeFields};

    static constexpr DecodedCommand<R> kCommands[] = {
        {15, &kOutputInfo, 0},
        {35, &kRange, 0},
    };
};

}  // namespace tvx::hart
