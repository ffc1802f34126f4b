// The record answers of the density displacers (Vostrel), for any record
// that has the level family's, the target flowmeters' and a VostrelRecord
// part (the plug-in's DeviceRecord). Every other command is the level
// family's (level_layouts.h).
//
//   201 / 202  the record (201 behind the guard echo), read by its number:
//              record 2 the measurement type of the user calibration
//              (byte 1); record 4 the compensation point count (1); record
//              11 a point of the density compensation table (index 1,
//              temperature 4, heavy density 9, light density 14; the index
//              also as param1 of the general block, an index past the table
//              fills no entry); record 23 the calibration densities, light
//              first (4, 9); records 17, 18, 19 and 24 one value (4), 20 a
//              byte (1) and a value (14), 21 and 22 two values (4, 9), 25 a
//              byte (1). These leave the rest of the general block as it
//              was; every other number is the general block. The record
//              number is kept in every case.
//
// The compensation table is the target flowmeters' CompTable: its density
// column holds the heavy density, its third column the light density.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <cstdint>

#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/target_layouts.h"
#include "tvx/hart/families/vostrel_record.h"

namespace tvx::hart {

template <class R>
struct VostrelLayouts {
    using F = Field<R>;
    using L = LevelLayouts<R>;
    using T = TargetLayouts<R>;
    using P = PressureLayouts<R>;

    static constexpr std::uint8_t kCalMeasureTypeRecord = 2;
    static constexpr std::uint8_t kCompPointRecord = 11;

    // Record 2: the byte under both names, so that the level pages the
    // plug-in carries read what this answer brought.
    static constexpr F kCalMeasureTypeFields[] = {
        level_detail::BlockNumber<R>(),
        ByteField<R>("calMeasureType", 1, ByteAt<R, &R::calMeasureType>),
        ByteField<R>("calType", 1, ByteAt<R, &R::calType>),
    };
    static constexpr CommandLayout<R> kCalMeasureType{"calibration measurement type", kCalMeasureTypeFields};

    static constexpr LayoutChoice<R> kRecordChoices[] = {
        {0, kCalMeasureTypeRecord, &kCalMeasureType},
        {0, L::kCompPointBlock, &L::kCompPoints},
        {0, kCompPointRecord, &T::kCompPoint},
        {0, 17, &T::kValue17},
        {0, 18, &T::kValue18},
        {0, 19, &T::kValue19},
        {0, 20, &T::kRecord20},
        {0, 21, &T::kPair21},
        {0, 22, &T::kPair22},
        {0, L::kDensityBlock, &L::kDensities},
        {0, 24, &T::kValue24},
        {0, 25, &T::kByte25},
    };
    // The record of a write's echo and of a read: the same layout, behind
    // the echoed guard or from data byte 0.
    static constexpr CommandLayout<R> RecordWriteReplyDecoder{"record written", P::kCalBlockFields, nullptr,
                                                              kRecordChoices};
    static constexpr CommandLayout<R> RecordReadReplyDecoder{"record read", P::kCalBlockFields, nullptr,
                                                             kRecordChoices};

    // Replacing the level family's 201 and 202.
    static constexpr DecodedCommand<R> kCommands[] = {
        {201, &RecordWriteReplyDecoder, 2},
        {202, &RecordReadReplyDecoder, 0},
    };
};

}  // namespace tvx::hart
