// The answer layouts of the flow family's device-specific commands, for any
// record that has a FlowRecord part beside the level family's and the
// pressure family's (the plug-in's DeviceRecord):
//
//   138 / 139  the alarm limits (alarm_limit_layouts.h)
//   144        data 0 first byte, 1 medium type, 2 unit 1, 3-6 value 1,
//              7 unit 2, 8-11 value 2, 12 unit 3, 13-16 value 3; the
//              answer does not echo the record asked for (request byte 0,
//              1 gas, 0 liquid) but its first unit names it: 92 (kg/m3)
//              the gas record, 91 (g/cm3) the liquid record. An answer
//              with the other record's unit is no answer to the request.
//   145        the guard echo, then the layout of 144 without its first
//              byte from data 2 (the first byte stays as 144 left it)
//   172 / 173  the level family's nameplate
//   200        the pressure family's calibration mode
//   201 / 202  the pressure family's calibration block (201 behind the
//              guard echo), without the level family's kept blocks
//   238 / 239  the level family's reduced output block
//   244        three key bytes (the Lumvar family's)
#pragma once

#include "tvx/hart/response_decoders.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/families/flow_record.h"
#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/lumvar_layouts.h"
#include "tvx/hart/families/pressure_layouts.h"

namespace tvx::hart {

template <class R>
struct FlowLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    using L = LevelLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;
    static constexpr int kReadMedium = 144;
    static constexpr int kWriteMedium = 145;

    // The medium type and the three pairs, from the layout's start.
    static constexpr F kMediumFields[] = {
        ByteField<R>("mediumType", 0, ByteAt<R, &R::mediumRecord, &MediumRecord::mediumType>),
        ByteField<R>("unit1", 1, ByteAt<R, &R::mediumRecord, &MediumRecord::unit1>, kUnit),
        FloatField<R>("value1", 2, FloatAt<R, &R::mediumRecord, &MediumRecord::value1>),
        ByteField<R>("unit2", 6, ByteAt<R, &R::mediumRecord, &MediumRecord::unit2>, kUnit),
        FloatField<R>("value2", 7, FloatAt<R, &R::mediumRecord, &MediumRecord::value2>),
        ByteField<R>("unit3", 11, ByteAt<R, &R::mediumRecord, &MediumRecord::unit3>, kUnit),
        FloatField<R>("value3", 12, FloatAt<R, &R::mediumRecord, &MediumRecord::value3>),
    };
    static constexpr F kMediumReadFields[] = {
        ByteField<R>("firstByte", 0, ByteAt<R, &R::mediumRecord, &MediumRecord::firstByte>),
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumRecord, &MediumRecord::mediumType>),
        ByteField<R>("unit1", 2, ByteAt<R, &R::mediumRecord, &MediumRecord::unit1>, kUnit),
        FloatField<R>("value1", 3, FloatAt<R, &R::mediumRecord, &MediumRecord::value1>),
        ByteField<R>("unit2", 7, ByteAt<R, &R::mediumRecord, &MediumRecord::unit2>, kUnit),
        FloatField<R>("value2", 8, FloatAt<R, &R::mediumRecord, &MediumRecord::value2>),
        ByteField<R>("unit3", 12, ByteAt<R, &R::mediumRecord, &MediumRecord::unit3>, kUnit),
        FloatField<R>("value3", 13, FloatAt<R, &R::mediumRecord, &MediumRecord::value3>),
    };
    // The first unit of each medium record.
    static constexpr std::uint8_t kGasDensityUnit = 92, kLiquidDensityUnit = 91;
    static constexpr std::size_t kFirstUnitAt = 2;
    // Whether a 144 answer is of the record the request asks for; a short
    // answer is the layout's to refuse.
    static bool AnswersMediumRequest(std::span<const std::uint8_t> request, const ByteReader& data) {
        if (request.empty()) return true;
        const std::optional<std::uint8_t> unit = data.U8(kFirstUnitAt);
        if (!unit) return true;
        if (request[0] == kMediumGas) return *unit == kGasDensityUnit;
        if (request[0] == kMediumLiquid) return *unit == kLiquidDensityUnit;
        return true;
    }

    static constexpr CommandLayout<R> kMedium{"medium record", kMediumFields};
    static constexpr CommandLayout<R> kMediumRead{"medium record", kMediumReadFields};

    // Added to, or replacing, the standard set's commands.
    static constexpr DecodedCommand<R> kCommands[] = {
        {AlarmLimitLayouts<R>::kReadCommand, &AlarmLimitLayouts<R>::kLimits, 0},
        {AlarmLimitLayouts<R>::kWriteCommand, &AlarmLimitLayouts<R>::kEchoedLimits, 0},
        {kReadMedium, &kMediumRead, 0, -1, 0, &AnswersMediumRequest},
        {kWriteMedium, &kMedium, 2},
        {172, &L::kNameplate, 0},
        {173, &L::kNameplate, 0},
        {200, &P::kCalMode, 0},
        {201, &P::kCalBlock, 2, 2, 2},
        {202, &P::kCalBlock, 0, 2, 0},
        {238, &L::kOutputBlock, 2},
        {239, &L::kOutputBlock, 1},
        {244, &LumvarLayouts<R>::kKeyStates, 0},
    };
};

}  // namespace tvx::hart
