// The answer layouts of the vibration transmitter's device-specific
// commands, for any record that has a VibrationRecord and a PressureRecord
// part (the plug-in's DeviceRecord):
//
//   148  data 0 kind: 0 the type (data 1); 1 with a type index t (data 1,
//        0 to 3) the working amplitude, alarm upper and upper-upper limit of
//        type t (floats at 3, 8, 13)
//   149  data 0-1 the guard echo, then kind (2), index (3), value (float at
//        5): kind 0 the type (the index), kinds 1, 2, 3 one of the three
//        values of type `index`
//   202  data 0 the block number, then by block: 0 the two state bytes;
//        1 the point count (1) of type (2); 2 the amplitude (float at 4) of
//        type (2); 4 point (1) of type (2), sensor and standard value
//        (floats at 4 and 9); 9 the zero trim (floats at 4 and 9); 10 the
//        cut-off byte (1) and percent (float at 4); any other block the
//        calibration block of the pressure family's layout
//   201  the guard echo, then the layout of 202 from data 2, with block 14
//        (float at 4) and without blocks 1, 2 and 4 (those take the
//        calibration block's layout)
//
// A kind, type or point outside its range stores nothing of the values it
// would choose; the block number is stored all the same. Every value is
// required, so a short answer stores nothing.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/hart/families/vibration_record.h"

namespace tvx::hart {

namespace vibration_detail {

// Element I of a member array, element P of element T of a two-level one.
template <class R, auto Array, std::size_t I>
std::uint8_t& ByteOf(R& r, std::size_t) { return (r.*Array)[I]; }
template <class R, auto Array, std::size_t I>
float& FloatOf(R& r, std::size_t) { return (r.*Array)[I]; }
template <class R, std::size_t T, std::size_t P, float AmplitudePoint::*Value>
float& PointValue(R& r, std::size_t) { return r.ampPoints[T][P].*Value; }

template <class R>
constexpr Field<R> BlockNumber() {
    return ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>);
}

// Block 4: point P of type T.
template <class R, std::size_t T, std::size_t P>
struct PointLayout {
    static constexpr Field<R> kFields[] = {
        BlockNumber<R>(),
        FloatField<R>("sensorValue", 4, PointValue<R, T, P, &AmplitudePoint::sensorValue>),
        FloatField<R>("standardValue", 9, PointValue<R, T, P, &AmplitudePoint::standardValue>),
    };
    static constexpr CommandLayout<R> kLayout{"amplitude point", kFields};
};

// The points of type T, chosen by the point byte 1.
template <class R, std::size_t T, std::size_t... P>
constexpr std::array<LayoutChoice<R>, sizeof...(P)> PointChoices(std::index_sequence<P...>) {
    return {{{1, static_cast<std::uint8_t>(P), &PointLayout<R, T, P>::kLayout}...}};
}

// The values of one measurement type T.
template <class R, std::size_t T>
struct TypeLayouts {
    // 148 kind 1: the three values.
    static constexpr Field<R> kLimitFields[] = {
        FloatField<R>("workAmplitude", 3, FloatOf<R, &R::workAmplitude, T>),
        FloatField<R>("alarmHi", 8, FloatOf<R, &R::alarmHi, T>),
        FloatField<R>("alarmHiHi", 13, FloatOf<R, &R::alarmHiHi, T>),
    };
    static constexpr CommandLayout<R> kLimits{"vibration limits", kLimitFields};
    // 149 kinds 1, 2 and 3: one of them (from the kind byte).
    static constexpr Field<R> kWorkFields[] = {FloatField<R>("workAmplitude", 3, FloatOf<R, &R::workAmplitude, T>)};
    static constexpr Field<R> kHiFields[] = {FloatField<R>("alarmHi", 3, FloatOf<R, &R::alarmHi, T>)};
    static constexpr Field<R> kHiHiFields[] = {FloatField<R>("alarmHiHi", 3, FloatOf<R, &R::alarmHiHi, T>)};
    static constexpr CommandLayout<R> kWork{"working amplitude", kWorkFields};
    static constexpr CommandLayout<R> kHi{"alarm upper limit", kHiFields};
    static constexpr CommandLayout<R> kHiHi{"alarm upper-upper limit", kHiHiFields};
    // Blocks 1 and 2: the type's point count and amplitude.
    static constexpr Field<R> kCountFields[] = {BlockNumber<R>(),
                                                ByteField<R>("ampPointCount", 1, ByteOf<R, &R::ampPointCount, T>)};
    static constexpr Field<R> kAmplitudeFields[] = {BlockNumber<R>(),
                                                    FloatField<R>("ampValue", 4, FloatOf<R, &R::ampValue, T>)};
    static constexpr CommandLayout<R> kCount{"amplitude point count", kCountFields};
    static constexpr CommandLayout<R> kAmplitude{"calibration amplitude", kAmplitudeFields};

    static constexpr auto kPointChoices = PointChoices<R, T>(std::make_index_sequence<kAmplitudePointCount>{});
    // Block 4 of the type: the block number alone when the point is none of
    // the five.
    static constexpr Field<R> kBlockNumberFields[] = {BlockNumber<R>()};
    static constexpr CommandLayout<R> kPoints{"amplitude point", kBlockNumberFields, nullptr, kPointChoices};
};

// Which of a type's layouts a choice by type takes.
enum class Of { Limits, Work, Hi, HiHi, Count, Amplitude, Points };

template <class R, std::size_t T>
constexpr const CommandLayout<R>* Pick(Of which) {
    switch (which) {
    case Of::Limits: return &TypeLayouts<R, T>::kLimits;
    case Of::Work: return &TypeLayouts<R, T>::kWork;
    case Of::Hi: return &TypeLayouts<R, T>::kHi;
    case Of::HiHi: return &TypeLayouts<R, T>::kHiHi;
    case Of::Count: return &TypeLayouts<R, T>::kCount;
    case Of::Amplitude: return &TypeLayouts<R, T>::kAmplitude;
    case Of::Points: break;
    }
    return &TypeLayouts<R, T>::kPoints;
}

// One layout of each measurement type, chosen by the type byte `at`.
template <class R, std::size_t... T>
constexpr std::array<LayoutChoice<R>, sizeof...(T)> ByType(std::uint8_t at, Of which, std::index_sequence<T...>) {
    return {{{at, static_cast<std::uint8_t>(T), Pick<R, T>(which)}...}};
}
inline constexpr auto kTypes = std::make_index_sequence<kVibrationTypeCount>{};

}  // namespace vibration_detail

template <class R>
struct VibrationLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    using Of = vibration_detail::Of;

    static constexpr int kReadSettingsCommand = 148;
    static constexpr int kWriteSettingCommand = 149;
    static constexpr std::uint8_t kKindType = 0;
    static constexpr std::uint8_t kKindLimits = 1;
    static constexpr std::uint8_t kKindWorkAmplitude = 1;
    static constexpr std::uint8_t kKindAlarmHi = 2;
    static constexpr std::uint8_t kKindAlarmHiHi = 3;
    static constexpr std::uint8_t kStateBlock = 0;
    static constexpr std::uint8_t kPointCountBlock = 1;
    static constexpr std::uint8_t kAmplitudeBlock = 2;
    static constexpr std::uint8_t kPointBlock = 4;
    static constexpr std::uint8_t kZeroTrimBlock = 9;
    static constexpr std::uint8_t kCutoffBlock = 10;
    static constexpr std::uint8_t kBlock14 = 14;

public:
    // ---- 148 and 149 ----
    static constexpr F kTypeFields[] = {ByteField<R>("measurementType", 1, ByteAt<R, &R::measurementType>)};
    static constexpr CommandLayout<R> kType{"measurement type", kTypeFields};
    // Kind 1 of 148, the three values of the type in byte 1.
    static constexpr auto kLimitChoices = vibration_detail::ByType<R>(1, Of::Limits, vibration_detail::kTypes);
    static constexpr CommandLayout<R> kLimitsByType{"vibration limits", {}, nullptr, kLimitChoices};
    // Kinds 1, 2 and 3 of 149, one value of the type in byte 1.
    static constexpr auto kWorkChoices = vibration_detail::ByType<R>(1, Of::Work, vibration_detail::kTypes);
    static constexpr auto kHiChoices = vibration_detail::ByType<R>(1, Of::Hi, vibration_detail::kTypes);
    static constexpr auto kHiHiChoices = vibration_detail::ByType<R>(1, Of::HiHi, vibration_detail::kTypes);
    static constexpr CommandLayout<R> kWorkByType{"working amplitude", {}, nullptr, kWorkChoices};
    static constexpr CommandLayout<R> kHiByType{"alarm upper limit", {}, nullptr, kHiChoices};
    static constexpr CommandLayout<R> kHiHiByType{"alarm upper-upper limit", {}, nullptr, kHiHiChoices};

    static constexpr LayoutChoice<R> kReadChoices[] = {
        {0, kKindType, &kType},
        {0, kKindLimits, &kLimitsByType},
    };
    static constexpr LayoutChoice<R> kWriteChoices[] = {
        {0, kKindType, &kType},
        {0, kKindWorkAmplitude, &kWorkByType},
        {0, kKindAlarmHi, &kHiByType},
        {0, kKindAlarmHiHi, &kHiHiByType},
    };
    // Another kind stores nothing.
    static constexpr CommandLayout<R> DecodeResponse148{"vibration settings", {}, nullptr, kReadChoices};
    static constexpr CommandLayout<R> DecodeResponse149{"vibration setting", {}, nullptr, kWriteChoices};

    // ---- The blocks of 201 and 202 ----
    static constexpr F kStateFields[] = {
        vibration_detail::BlockNumber<R>(),
        ByteField<R>("calState", 1, ByteAt<R, &R::calState>),
        ByteField<R>("calFlags", 2, ByteAt<R, &R::calFlags>),
    };
    static constexpr F kZeroTrimFields[] = {
        vibration_detail::BlockNumber<R>(),
        FloatField<R>("zeroTrimValue", 4, FloatAt<R, &R::zeroTrimValue>),
        FloatField<R>("zeroTrimExtra", 9, FloatAt<R, &R::zeroTrimExtra>),
    };
    static constexpr F kCutoffFields[] = {
        vibration_detail::BlockNumber<R>(),
        ByteField<R>("cutoffCode", 1, ByteAt<R, &R::cutoffCode>),
        FloatField<R>("cutoffPercent", 4, FloatAt<R, &R::cutoffPercent>),
    };
    static constexpr F kBlock14Fields[] = {
        vibration_detail::BlockNumber<R>(),
        FloatField<R>("block14Value", 4, FloatAt<R, &R::block14Value>),
    };
    static constexpr F kBlockNumberFields[] = {vibration_detail::BlockNumber<R>()};
    static constexpr CommandLayout<R> kState{"calibration state", kStateFields};
    static constexpr CommandLayout<R> kZeroTrim{"zero trim", kZeroTrimFields};
    static constexpr CommandLayout<R> kCutoff{"small-signal cut-off", kCutoffFields};
    static constexpr CommandLayout<R> kBlock14Value{"block 14", kBlock14Fields};
    // Blocks 1, 2 and 4 by the type in byte 2; the block number alone for
    // a type that is none of the four.
    static constexpr auto kCountChoices = vibration_detail::ByType<R>(2, Of::Count, vibration_detail::kTypes);
    static constexpr auto kAmplitudeChoices = vibration_detail::ByType<R>(2, Of::Amplitude, vibration_detail::kTypes);
    static constexpr auto kPointChoices = vibration_detail::ByType<R>(2, Of::Points, vibration_detail::kTypes);
    static constexpr CommandLayout<R> kCounts{"amplitude point count", kBlockNumberFields, nullptr, kCountChoices};
    static constexpr CommandLayout<R> kAmplitudes{"calibration amplitude", kBlockNumberFields, nullptr,
                                                  kAmplitudeChoices};
    static constexpr CommandLayout<R> kPoints{"amplitude point", kBlockNumberFields, nullptr, kPointChoices};

    static constexpr LayoutChoice<R> kReadBlockChoices[] = {
        {0, kStateBlock, &kState},          {0, kPointCountBlock, &kCounts}, {0, kAmplitudeBlock, &kAmplitudes},
        {0, kPointBlock, &kPoints},         {0, kZeroTrimBlock, &kZeroTrim}, {0, kCutoffBlock, &kCutoff},
    };
    static constexpr LayoutChoice<R> kWriteBlockChoices[] = {
        {0, kStateBlock, &kState},
        {0, kZeroTrimBlock, &kZeroTrim},
        {0, kCutoffBlock, &kCutoff},
        {0, kBlock14, &kBlock14Value},
    };
    static constexpr CommandLayout<R> DecodeResponse201{"calibration block", P::kCalBlockFields, nullptr,
                                                        kWriteBlockChoices};
    static constexpr CommandLayout<R> DecodeResponse202{"calibration block", P::kCalBlockFields, nullptr,
                                                        kReadBlockChoices};

    // Replacing the Lumvar family's 201 and 202, with 148 and 149.
    static constexpr DecodedCommand<R> kCommands[] = {
        {kReadSettingsCommand, &DecodeResponse148, 0},
        {kWriteSettingCommand, &DecodeResponse149, 2},
        {201, &DecodeResponse201, 2},
        {202, &DecodeResponse202, 0},
    };
};

}  // namespace tvx::hart
