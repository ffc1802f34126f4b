// The answer layouts of the level family's device-specific commands, for
// any record that has a LevelRecord part beside the pressure family's and
// the alarm limits (the plug-in's DeviceRecord):
//
//   138 / 139  the alarm limits (alarm_limit_layouts.h)
//   144        data 0 height unit, 1-4 height, 5 density A unit, 6-9 density A,
//              10 density B unit, 11-14 density B, 15 measure type
//   145        the guard echo, then the layout of 144 from data 2
//   172 / 173  data 0-7 inspector, 8-10 manufacture date, 11-13 install
//              date, 14-21 displacer number
//   200        the pressure family's calibration mode
//   201 / 202  the calibration block (201 behind the guard echo), read by
//              its number: block 2 the calibration type (byte 1), block 4
//              the point count (byte 1), blocks 17, 18, 19 and 24 one value
//              (byte 4), block 20 a byte (1) and a value (14), blocks 21 and
//              22 two values (4, 9), block 23 the two calibration densities
//              (4, 9), block 25 a byte (1); the rest of the calibration
//              block keeps what the last general block left. Every other
//              number is the pressure family's general block.
//   238 / 239  the output block without the sensitivity and the cut-off:
//              the user unit's characters, factor and flag
//   244        three key bytes (the Lumvar family's)
//
// Positions are counted from the layout's start.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/families/level_record.h"
#include "tvx/hart/families/lumvar_layouts.h"
#include "tvx/hart/families/pressure_layouts.h"

namespace tvx::hart {

namespace level_detail {

// The eight characters of a nameplate text as raw bytes; its terminator
// stays.
template <class R, std::array<char, kNameplateTextLength + 1> Nameplate::*Text>
std::span<std::uint8_t> NameplateText(R& r, std::size_t) {
    auto& text = r.nameplate.*Text;
    return {reinterpret_cast<std::uint8_t*>(text.data()), kNameplateTextLength};
}

template <class R, std::uint8_t Block>
std::uint8_t& SlotByte(R& r, std::size_t) {
    static_assert(Block >= kFirstSlotBlock && Block <= kLastSlotBlock);
    return r.blockSlots[Block - kFirstSlotBlock].byte;
}
template <class R, std::uint8_t Block>
float& SlotValue(R& r, std::size_t k) {
    static_assert(Block >= kFirstSlotBlock && Block <= kLastSlotBlock);
    return r.blockSlots[Block - kFirstSlotBlock].values[k];
}

template <class R>
constexpr Field<R> BlockNumber() {
    return ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>);
}

// The forms of the blocks kept apart, one layout per block number.
template <class R, std::uint8_t Block>
struct OneValueBlock {   // 17, 18, 19, 24
    static constexpr Field<R> kFields[] = {BlockNumber<R>(), FloatField<R>("value", 4, &SlotValue<R, Block>)};
    static constexpr CommandLayout<R> kLayout{"block value", kFields};
};
template <class R, std::uint8_t Block>
struct ByteAndValueBlock {   // 20
    static constexpr Field<R> kFields[] = {BlockNumber<R>(), ByteField<R>("byte", 1, &SlotByte<R, Block>),
                                           FloatField<R>("value", 14, &SlotValue<R, Block>)};
    static constexpr CommandLayout<R> kLayout{"block byte and value", kFields};
};
template <class R, std::uint8_t Block>
struct TwoValueBlock {   // 21, 22
    static constexpr Field<R> kFields[] = {BlockNumber<R>(),
                                           Repeated(FloatField<R>("values", 4, &SlotValue<R, Block>), 2, 5)};
    static constexpr CommandLayout<R> kLayout{"block values", kFields};
};
template <class R, std::uint8_t Block>
struct ByteBlock {   // 25
    static constexpr Field<R> kFields[] = {BlockNumber<R>(), ByteField<R>("byte", 1, &SlotByte<R, Block>)};
    static constexpr CommandLayout<R> kLayout{"block byte", kFields};
};

}  // namespace level_detail

template <class R>
struct LevelLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;

    static constexpr std::uint8_t kCalTypeBlock = 2;
    static constexpr std::uint8_t kCompPointBlock = 4;
    static constexpr std::uint8_t kDensityBlock = 23;

    static constexpr F kDisplacerFields[] = {
        ByteField<R>("heightUnit", 0, ByteAt<R, &R::displacer, &DisplacerParams::heightUnit>, kUnit),
        FloatField<R>("height", 1, FloatAt<R, &R::displacer, &DisplacerParams::height>),
        ByteField<R>("densityAUnit", 5, ByteAt<R, &R::displacer, &DisplacerParams::densityAUnit>, kUnit),
        FloatField<R>("densityA", 6, FloatAt<R, &R::displacer, &DisplacerParams::densityA>),
        ByteField<R>("densityBUnit", 10, ByteAt<R, &R::displacer, &DisplacerParams::densityBUnit>, kUnit),
        FloatField<R>("densityB", 11, FloatAt<R, &R::displacer, &DisplacerParams::densityB>),
        ByteField<R>("measureType", 15, ByteAt<R, &R::displacer, &DisplacerParams::measureType>),
    };
    static constexpr F kNameplateFields[] = {
        BytesField<R>("inspector", 0, kNameplateTextLength, &level_detail::NameplateText<R, &Nameplate::inspector>),
        BytesField<R>("manufactureDate", 8, 3, BytesAt<R, &R::nameplate, &Nameplate::manufactureDate>),
        BytesField<R>("installDate", 11, 3, BytesAt<R, &R::nameplate, &Nameplate::installDate>),
        BytesField<R>("displacerNo", 14, kNameplateTextLength,
                      &level_detail::NameplateText<R, &Nameplate::displacerNo>),
    };
    static constexpr CommandLayout<R> kDisplacer{"displacer parameters", kDisplacerFields};
    static constexpr CommandLayout<R> kNameplate{"nameplate", kNameplateFields};

    // The calibration block, by its number.
    static constexpr F kCalTypeFields[] = {
        level_detail::BlockNumber<R>(),
        ByteField<R>("calType", 1, ByteAt<R, &R::calType>),
    };
    static constexpr F kCompPointFields[] = {
        level_detail::BlockNumber<R>(),
        ByteField<R>("compPointCount", 1, ByteAt<R, &R::compPointCount>),
    };
    static constexpr F kDensityFields[] = {
        level_detail::BlockNumber<R>(),
        Repeated(FloatField<R>("calDensities", 4, FloatAtIndex<R, &R::calDensities>), 2, 5),
    };
    static constexpr CommandLayout<R> kCalType{"calibration type", kCalTypeFields};
    static constexpr CommandLayout<R> kCompPoints{"compensation points", kCompPointFields};
    static constexpr CommandLayout<R> kDensities{"calibration densities", kDensityFields};
    static constexpr LayoutChoice<R> kBlockChoices[] = {
        {0, kCalTypeBlock, &kCalType},
        {0, kCompPointBlock, &kCompPoints},
        {0, 17, &level_detail::OneValueBlock<R, 17>::kLayout},
        {0, 18, &level_detail::OneValueBlock<R, 18>::kLayout},
        {0, 19, &level_detail::OneValueBlock<R, 19>::kLayout},
        {0, 20, &level_detail::ByteAndValueBlock<R, 20>::kLayout},
        {0, 21, &level_detail::TwoValueBlock<R, 21>::kLayout},
        {0, 22, &level_detail::TwoValueBlock<R, 22>::kLayout},
        {0, kDensityBlock, &kDensities},
        {0, 24, &level_detail::OneValueBlock<R, 24>::kLayout},
        {0, 25, &level_detail::ByteBlock<R, 25>::kLayout},
    };
    static constexpr CommandLayout<R> kCalBlock{"calibration block", P::kCalBlockFields, nullptr, kBlockChoices};

    // The family's output block: the pressure family's first three fields.
    static_assert(std::size(P::kOutputBlockFields) > 3 &&
                  std::string_view(P::kOutputBlockFields[3].name) == "sensitivity");
    static constexpr CommandLayout<R> kOutputBlock{"output block",
                                                   std::span<const F>(P::kOutputBlockFields).first(3)};

    // Added to, or replacing, the standard set's commands.
    static constexpr DecodedCommand<R> kCommands[] = {
        {AlarmLimitLayouts<R>::kReadCommand, &AlarmLimitLayouts<R>::kLimits, 0},
        {AlarmLimitLayouts<R>::kWriteCommand, &AlarmLimitLayouts<R>::kEchoedLimits, 0},
        {144, &kDisplacer, 0},
        {145, &kDisplacer, 2},
        {172, &kNameplate, 0},
        {173, &kNameplate, 0},
        {200, &P::kCalMode, 0},
        {201, &kCalBlock, 2, 2, 2},
        {202, &kCalBlock, 0, 2, 0},
        {238, &kOutputBlock, 2},
        {239, &kOutputBlock, 1},
        {244, &LumvarLayouts<R>::kKeyStates, 0},
    };
};

}  // namespace tvx::hart
