// The Lumvar family's forms of the pressure family's device-specific
// answers: calibration block 10 (commands 201 and 202) carries the
// small-pressure cut-off in its own record fields, the output block of
// commands 238 and 239 has no flow cut-off, and command 244 gives three key
// bytes. The other layouts are the pressure family's (pressure_layouts.h).
#pragma once

#include "tvx/hart/response_decoders.h"

#include <iterator>
#include <span>
#include <string_view>

#include "tvx/hart/families/pressure_layouts.h"

namespace tvx::hart {

template <class R>
struct LumvarLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;

    static constexpr std::uint8_t kCutoffBlock = 10;

    // Block 10: its number, the cut-off mode, the cut-off value; nothing
    // else of the block is stored.
    static constexpr F kCutoffFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        ByteField<R>("cutoffMode", 1, ByteAt<R, &R::cutoffMode>),
        FloatField<R>("cutoffValue", 4, FloatAt<R, &R::cutoffValue>),
    };
    static constexpr CommandLayout<R> kCutoff{"small-pressure cut-off", kCutoffFields};
    static constexpr LayoutChoice<R> kCalBlockChoices[] = {{0, kCutoffBlock, &kCutoff}};
    static constexpr CommandLayout<R> kCalBlock{"calibration block", P::kCalBlockFields, nullptr, kCalBlockChoices};

    // The family's output block: the pressure family's fields without the
    // flow cut-off, its last.
    static_assert(std::size(P::kOutputBlockFields) == 5 &&
                  std::string_view(P::kOutputBlockFields[4].name) == "flowCutoff");
    static constexpr CommandLayout<R> kOutputBlock{"output block",
                                                   std::span<const F>(P::kOutputBlockFields).first(4)};

    static constexpr F kKeyStateFields[] = {
        BytesField<R>("keyStates", 0, 3, BytesAt<R, &R::keyStates>),
    };
    static constexpr CommandLayout<R> kKeyStates{"key states", kKeyStateFields};

    // Replacing the pressure family's 201, 202, 238, 239 and 244.
    static constexpr DecodedCommand<R> kCommands[] = {
        {201, &kCalBlock, 2, 2, 2},
        {202, &kCalBlock, 0, 2, 0},
        {238, &kOutputBlock, 2},
        {239, &kOutputBlock, 1},
        {244, &kKeyStates},
    };
};

}  // namespace tvx::hart
