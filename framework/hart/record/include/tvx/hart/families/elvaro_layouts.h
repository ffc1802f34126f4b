// The answer layouts of the two-float level transmitters (Elvaro), for any
// record with an ElvaroRecord part beside the level family's (the plug-in's
// DeviceRecord):
//
//   144 / 145  data 0 the probe parameter's number, 1 its unit code (not
//              kept), 2-5 its value; numbers 0 to 10 fill their parameter,
//              any other changes nothing. The write's answer carries no
//              guard echo: it is read as the read's.
//   201 / 202  the calibration block (201 behind the guard echo) by its
//              number: blocks 17 to 25 the level family's slots; block 0
//              the general block, after which the connection flags follow
//              bits 0x80 (temperature sensor) and 0x40 (second float) of
//              its second parameter; block 255 of a 202 answer only the
//              version byte (its first parameter), of a 201 answer the
//              general block; every other number the general block.
//
// Positions are counted from the layout's start.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tvx/hart/families/elvaro_record.h"
#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/pressure_layouts.h"

namespace tvx::hart {

namespace elvaro_detail {

template <class R, std::uint8_t Number>
float& ProbeParam(R& r, std::size_t) {
    static_assert(Number < kProbeParamCount);
    return r.probeParams[Number];
}

// One parameter's answer: its number and its value.
template <class R, std::uint8_t Number>
struct ProbeParamAnswer {
    static constexpr Field<R> kFields[] = {FloatField<R>("value", 2, &ProbeParam<R, Number>)};
    static constexpr CommandLayout<R> kLayout{"probe parameter", kFields};
};

// After block 0: both flags from its second parameter, cleared first.
template <class R>
void TakeConnectionFlags(R& r, const ByteReader&) {
    r.secondFloatConnected = (r.calBlock.param2 & kSecondFloatConnectedBit) != 0 ? 1 : 0;
    r.tempSensorConnected = (r.calBlock.param2 & kTempSensorConnectedBit) != 0 ? 1 : 0;
}

}  // namespace elvaro_detail

template <class R>
struct ElvaroLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    using L = LevelLayouts<R>;

    static constexpr std::uint8_t kFlagBlock = 0;
    static constexpr std::uint8_t kVersionBlock = 255;

    template <std::uint8_t N>
    static constexpr LayoutChoice<R> Param() {
        return {0, N, &elvaro_detail::ProbeParamAnswer<R, N>::kLayout};
    }
    static constexpr LayoutChoice<R> kParamChoices[] = {
        Param<0>(), Param<1>(), Param<2>(), Param<3>(), Param<4>(),  Param<5>(),
        Param<6>(), Param<7>(), Param<8>(), Param<9>(), Param<10>(),
    };
    static_assert(std::size(kParamChoices) == kProbeParamCount);
    // Any other number: no field.
    static constexpr CommandLayout<R> kProbeParam{"probe parameter", {}, nullptr, kParamChoices};

    static constexpr CommandLayout<R> kFlagCalBlock{"calibration block with the connection flags",
                                                    P::kCalBlockFields, &elvaro_detail::TakeConnectionFlags<R>};
    static constexpr F kVersionFields[] = {
        level_detail::BlockNumber<R>(),
        ByteField<R>("versionByte", 1, ByteAt<R, &R::versionByte>),
    };
    static constexpr CommandLayout<R> kVersion{"version", kVersionFields};

    // The level family's slot blocks 17 to 25, after its calibration type
    // and point count, which here are general blocks.
    static_assert(L::kBlockChoices[0].value == L::kCalTypeBlock && L::kBlockChoices[1].value == L::kCompPointBlock &&
                  L::kBlockChoices[2].value == kFirstSlotBlock && std::size(L::kBlockChoices) == 11);
    static constexpr LayoutChoice<R> kWriteChoices[] = {
        {0, kFlagBlock, &kFlagCalBlock}, L::kBlockChoices[2], L::kBlockChoices[3], L::kBlockChoices[4],
        L::kBlockChoices[5],             L::kBlockChoices[6], L::kBlockChoices[7], L::kBlockChoices[8],
        L::kBlockChoices[9],             L::kBlockChoices[10],
    };
    static constexpr LayoutChoice<R> kReadChoices[] = {
        {0, kVersionBlock, &kVersion}, {0, kFlagBlock, &kFlagCalBlock}, L::kBlockChoices[2], L::kBlockChoices[3],
        L::kBlockChoices[4],           L::kBlockChoices[5],             L::kBlockChoices[6], L::kBlockChoices[7],
        L::kBlockChoices[8],           L::kBlockChoices[9],             L::kBlockChoices[10],
    };
    static constexpr CommandLayout<R> kWriteCalBlock{"calibration block", P::kCalBlockFields, nullptr, kWriteChoices};
    static constexpr CommandLayout<R> kReadCalBlock{"calibration block", P::kCalBlockFields, nullptr, kReadChoices};

    // Replacing the torque-tube room's 144, 145, 201 and 202.
    static constexpr DecodedCommand<R> kCommands[] = {
        {144, &kProbeParam, 0},
        {145, &kProbeParam, 0},
        {201, &kWriteCalBlock, 2},
        {202, &kReadCalBlock, 0},
    };
};

}  // namespace tvx::hart
