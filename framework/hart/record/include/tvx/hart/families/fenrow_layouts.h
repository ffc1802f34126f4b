// The answer layouts of the Fenrow pressure transmitter's own commands, for
// any record that has a FenrowRecord part (the plug-in's DeviceRecord).
// Guarded answers (137, 141, 163, 175) carry the Fenrow guard first and are
// read behind it. Where an answer's byte says which entry of a table it
// fills (135's point number, 220's kind, index and sub-index), the layout
// chooses the entry's own layout by that byte; a number outside the table
// chooses none and the answer changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "tvx/hart/command_layout.h"
#include "tvx/hart/families/fenrow_record.h"
#include "tvx/hart/response_decoders.h"

namespace tvx::hart {

namespace fenrow_layouts {

// Answer positions of command 220: kind, index, sub-index, a byte and two floats.
inline constexpr std::uint8_t kKindAt = 0;
inline constexpr std::uint8_t kIndexAt = 1;
inline constexpr std::uint8_t kSubAt = 2;
inline constexpr std::uint8_t kByteAt = 3;
inline constexpr std::uint8_t kFirstAt = 4;
inline constexpr std::uint8_t kSecondAt = 9;
// Command 135: the point number, the pressure sent and the ADC value.
inline constexpr std::uint8_t kPointAt = 3;
inline constexpr std::uint8_t kPointPressureAt = 5;
inline constexpr std::uint8_t kPointAdcAt = 10;
// Command 220 kind 6: the index of the calibration pressures.
inline constexpr std::uint8_t kCompPressuresIndex = 10;

// The choices of the entries I = 0 .. n-1 of a table: byte `At` of the
// answer equal to First + I takes Entry<R, I>'s layout.
template <class R, template <class, std::size_t> class Entry, std::uint8_t At, std::uint8_t First, std::size_t... I>
constexpr std::array<LayoutChoice<R>, sizeof...(I)> Choices(std::index_sequence<I...>) {
    return {{LayoutChoice<R>{At, static_cast<std::uint8_t>(First + I), &Entry<R, I>::kLayout}...}};
}

// 135, point number N + 1.
template <class R, std::size_t N>
struct LinPoint {
    static float& Pressure(R& r, std::size_t) { return r.linPressure[N]; }
    static float& Adc(R& r, std::size_t) { return r.linAdcValue[N]; }
    static constexpr Field<R> kFields[] = {
        FloatField<R>("linPressure", kPointPressureAt, &Pressure),
        FloatField<R>("linAdcValue", kPointAdcAt, &Adc),
    };
    static constexpr CommandLayout<R> kLayout{"linearisation point", kFields};
};

// 220 kind 1, slot I.
template <class R, std::size_t I>
struct LinSlot {
    static float& Adc(R& r, std::size_t) { return r.factoryLinTable[I].adcValue; }
    static float& Pressure(R& r, std::size_t) { return r.factoryLinTable[I].pressure; }
    static constexpr Field<R> kFields[] = {
        FloatField<R>("adcValue", kFirstAt, &Adc),
        FloatField<R>("pressure", kSecondAt, &Pressure),
    };
    static constexpr CommandLayout<R> kLayout{"linearisation slot", kFields};
};

// 220 kind 2, user point I.
template <class R, std::size_t I>
struct UserPoint {
    static float& Acquired(R& r, std::size_t) { return r.userCalPoints[I].acquired; }
    static float& Standard(R& r, std::size_t) { return r.userCalPoints[I].standard; }
    static constexpr Field<R> kFields[] = {
        FloatField<R>("acquired", kFirstAt, &Acquired),
        FloatField<R>("standard", kSecondAt, &Standard),
    };
    static constexpr CommandLayout<R> kLayout{"user calibration point", kFields};
};

// 220 kind 6, index 10, calibration pressure J.
template <class R, std::size_t J>
struct CompPressure {
    static float& Pressure(R& r, std::size_t) { return r.tempCompPressures[J]; }
    static constexpr Field<R> kFields[] = {FloatField<R>("tempCompPressure", kFirstAt, &Pressure)};
    static constexpr CommandLayout<R> kLayout{"compensation pressure", kFields};
};

// 220 kind 6, row I: its temperature, and with sub-index J of 0 to 2 its
// value J as well.
template <class R, std::size_t I>
struct CompRow {
    static float& Temperature(R& r, std::size_t) { return r.tempCompTable[I].temperature; }
    template <class R2, std::size_t J>
    struct Cell {
        static float& Value(R2& r, std::size_t) { return r.tempCompTable[I].value[J]; }
        static constexpr Field<R2> kFields[] = {
            FloatField<R2>("temperature", kFirstAt, &CompRow::Temperature),
            FloatField<R2>("value", kSecondAt, &Value),
        };
        static constexpr CommandLayout<R2> kLayout{"compensation cell", kFields};
    };
    static constexpr Field<R> kFields[] = {FloatField<R>("temperature", kFirstAt, &Temperature)};
    static constexpr auto kCells = Choices<R, Cell, kSubAt, 0>(std::make_index_sequence<kFenrowCompPressures>{});
    static constexpr CommandLayout<R> kLayout{"compensation row", kFields, nullptr, kCells};
};

}  // namespace fenrow_layouts

template <class R>
struct FenrowLayouts {
    using F = Field<R>;
    static constexpr TextTable kUnit = TextTable::Unit;

    static constexpr F kAdRangeFields[] = {ByteField<R>("adRangeCode", 0, ByteAt<R, &R::adRangeCode>)};
    static constexpr F kExcitationCurrentFields[] = {
        ByteField<R>("excitationCurrentCode", 0, ByteAt<R, &R::excitationCurrentCode>),
    };
    static constexpr F kExcitationFields[] = {
        ByteField<R>("excitationMode", 0, ByteAt<R, &R::excitationMode>),
        ByteField<R>("excitationCurrentCode", 1, ByteAt<R, &R::excitationCurrentCode>),
    };
    static constexpr F kFailSafeFields[] = {ByteField<R>("alarmCurrentSelect", 0, ByteAt<R, &R::alarmCurrentSelect>)};
    // 175's echo: unit, upper limit, unit, lower limit.
    static constexpr F kSensorLimitFields[] = {
        FloatField<R>("sensorUpperLimit", 1, FloatAt<R, &R::sensorUpperLimit>),
        FloatField<R>("sensorLowerLimit", 6, FloatAt<R, &R::sensorLowerLimit>),
    };
    static constexpr F kLiveValueFields[] = {
        Repeated(FloatField<R>("compLiveValues", 0, FloatAtIndex<R, &R::compLiveValues>), kFenrowLiveValues, 4),
    };

    static constexpr CommandLayout<R> kAdRange{"AD range", kAdRangeFields};
    static constexpr CommandLayout<R> kExcitationCurrent{"excitation current", kExcitationCurrentFields};
    static constexpr CommandLayout<R> kExcitation{"excitation", kExcitationFields};
    static constexpr CommandLayout<R> kFailSafe{"fail-safe selection", kFailSafeFields};
    static constexpr CommandLayout<R> kSensorLimits{"sensor limits", kSensorLimitFields};
    static constexpr CommandLayout<R> kLiveValues{"present readings", kLiveValueFields};

    // 135: the point number at byte 3 chooses the entry; 0, 22 and any other
    // number change nothing.
    static constexpr auto kLinPointChoices = fenrow_layouts::Choices<R, fenrow_layouts::LinPoint, fenrow_layouts::kPointAt, 1>(
        std::make_index_sequence<kFenrowLinSlots>{});
    static constexpr CommandLayout<R> kLinPoint{"linearisation point", {}, nullptr, kLinPointChoices};

    // 220 by kind (byte 0).
    static constexpr F kCalStateFields[] = {ByteField<R>("calState", fenrow_layouts::kByteAt, ByteAt<R, &R::calState>)};
    static constexpr F kUpperTrimFields[] = {
        FloatField<R>("value1", fenrow_layouts::kFirstAt, FloatAt<R, &R::upperTrimPoint, &FenrowTrimPoint::value1>),
        FloatField<R>("value2", fenrow_layouts::kSecondAt, FloatAt<R, &R::upperTrimPoint, &FenrowTrimPoint::value2>),
    };
    static constexpr F kLowerTrimFields[] = {
        FloatField<R>("value1", fenrow_layouts::kFirstAt, FloatAt<R, &R::lowerTrimPoint, &FenrowTrimPoint::value1>),
        FloatField<R>("value2", fenrow_layouts::kSecondAt, FloatAt<R, &R::lowerTrimPoint, &FenrowTrimPoint::value2>),
    };
    static constexpr F kPointCountFields[] = {
        ByteField<R>("linPointCount", fenrow_layouts::kByteAt, ByteAt<R, &R::linPointCount>),
    };
    static constexpr F kCompCountFields[] = {
        ByteField<R>("countA", fenrow_layouts::kIndexAt, ByteAt<R, &R::countA>),
        ByteField<R>("countB", fenrow_layouts::kSubAt, ByteAt<R, &R::countB>),
    };
    static constexpr F kUserCountFields[] = {ByteField<R>("countA", fenrow_layouts::kByteAt, ByteAt<R, &R::countA>)};

    static constexpr CommandLayout<R> kCalState{"calibration state", kCalStateFields};
    static constexpr auto kLinSlotChoices = fenrow_layouts::Choices<R, fenrow_layouts::LinSlot, fenrow_layouts::kIndexAt, 0>(
        std::make_index_sequence<kFenrowLinSlots>{});
    static constexpr CommandLayout<R> kLinSlot{"linearisation slot", {}, nullptr, kLinSlotChoices};
    static constexpr auto kUserPointChoices =
        fenrow_layouts::Choices<R, fenrow_layouts::UserPoint, fenrow_layouts::kIndexAt, 0>(
            std::make_index_sequence<kFenrowUserPoints>{});
    static constexpr CommandLayout<R> kUserPoint{"user calibration point", {}, nullptr, kUserPointChoices};
    static constexpr CommandLayout<R> kUpperTrim{"upper trim point", kUpperTrimFields};
    static constexpr CommandLayout<R> kLowerTrim{"lower trim point", kLowerTrimFields};
    static constexpr auto kCompPressureChoices =
        fenrow_layouts::Choices<R, fenrow_layouts::CompPressure, fenrow_layouts::kSubAt, 0>(
            std::make_index_sequence<kFenrowCompPressures>{});
    static constexpr CommandLayout<R> kCompPressures{"compensation pressures", {}, nullptr, kCompPressureChoices};
    // Rows 0 to 9 by the index, then the calibration pressures at index 10.
    static constexpr auto kCompRowChoices = [] {
        const auto rows = fenrow_layouts::Choices<R, fenrow_layouts::CompRow, fenrow_layouts::kIndexAt, 0>(
            std::make_index_sequence<kFenrowCompRows>{});
        std::array<LayoutChoice<R>, kFenrowCompRows + 1> all{};
        for (std::size_t i = 0; i < rows.size(); ++i) all[i] = rows[i];
        all[kFenrowCompRows] = {fenrow_layouts::kIndexAt, fenrow_layouts::kCompPressuresIndex, &kCompPressures};
        return all;
    }();
    static constexpr CommandLayout<R> kCompensation{"compensation table", {}, nullptr, kCompRowChoices};
    static constexpr CommandLayout<R> kPointCount{"linearisation point count", kPointCountFields};
    static constexpr CommandLayout<R> kCompCounts{"compensation counts", kCompCountFields};
    static constexpr CommandLayout<R> kUserCount{"user calibration count", kUserCountFields};

    static constexpr LayoutChoice<R> kKinds[] = {
        {fenrow_layouts::kKindAt, 0, &kCalState},   {fenrow_layouts::kKindAt, 1, &kLinSlot},
        {fenrow_layouts::kKindAt, 2, &kUserPoint},  {fenrow_layouts::kKindAt, 3, &kUpperTrim},
        {fenrow_layouts::kKindAt, 4, &kLowerTrim},  {fenrow_layouts::kKindAt, 6, &kCompensation},
        {fenrow_layouts::kKindAt, 9, &kPointCount}, {fenrow_layouts::kKindAt, 10, &kCompCounts},
        {fenrow_layouts::kKindAt, 11, &kUserCount},
    };
    static constexpr CommandLayout<R> kReadBack{"calibration memory", {}, nullptr, kKinds};

    // Fenrow's own decoded commands; with them the standard layouts of its
    // other commands (tvx::pages::fenrow::DecodedCommands, pages/fenrow).
    static constexpr DecodedCommand<R> kCommands[] = {
        {135, &kLinPoint, 0},
        {137, &kAdRange, 2},
        {138, &kAdRange, 0},
        {141, &kExcitationCurrent, 2},
        {142, &kExcitation, 0},
        {162, &kFailSafe, 0},
        {163, &kFailSafe, 2},
        {175, &kSensorLimits, 2},
        {220, &kReadBack, 0},
        {240, &kLiveValues, 0},
    };
};

}  // namespace tvx::hart
