// Options of the calibrate pages on their entries (PageEntry::options), and
// the refusal the trim and bias pages share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages {

// A calibration cannot be made in the special PV unit (IsPvUnitSpecial).
inline constexpr const char* kSpecialUnitRefusal = "校准单位不能是Specal,建议更改主变量单位为kPa";

// Where the plug-in's decoder leaves block 0's two state bytes (the
// calibrated bits and the further state bits) and block 9's zero-trim value:
// the calibration block as read (the standard layouts), or fields of the
// plug-in's own record (`VibrationCalFields`). Each names the record's own
// field, so that a page can ask whether a read brought it.
struct CalFields {
    using Byte = const std::uint8_t& (*)(const hart::DeviceRecord&);
    using Value = const float& (*)(const hart::DeviceRecord&);
    Byte state = [](const hart::DeviceRecord& r) -> const std::uint8_t& { return r.calBlock.param1; };
    Byte flags = [](const hart::DeviceRecord& r) -> const std::uint8_t& { return r.calBlock.param2; };
    Value zeroTrim = [](const hart::DeviceRecord& r) -> const float& { return r.calBlock.value1; };
};
// The vibration transmitter's: calState, and calFlags and zeroTrimValue of
// its part of the record.
inline CalFields VibrationCalFields() {
    return {[](const hart::DeviceRecord& r) -> const std::uint8_t& { return r.calState; },
            [](const hart::DeviceRecord& r) -> const std::uint8_t& {
                return static_cast<const hart::VibrationRecord&>(r).calFlags;
            },
            [](const hart::DeviceRecord& r) -> const float& {
                return static_cast<const hart::VibrationRecord&>(r).zeroTrimValue;
            }};
}

// Page 4.2: the plain box that refuses an empty or non-numeric trim value.
struct SensorTrimOptions {
    std::string emptyValueText = "数据不合理 !";
    // The trim blocks' values (kept in kPa) into the PV unit.
    plugin::ValueConversion conversion{};
};

// Page 4.3 of the Lumvar family (the zero trim).
struct ZeroTrimOptions {
    // Block 9's value between its stored unit (kPa) and the PV unit.
    plugin::ValueConversion conversion{};
    // The special PV unit refuses command 43 and the download, and the unit
    // label reads "kPa" for it.
    bool specialUnitRule = true;
    // Written after block 0 at the end of the download, in order.
    std::vector<std::uint8_t> closingBlocks = {254, 255};
    // What the page reads on showing (one progress step each, no request data).
    std::vector<int> readCommands = {1};
    // The special PV unit refuses command 43 as well (with `specialUnitRule`).
    bool specialUnitRefusesZero = true;
    // Showing reads blocks 0 and 9 in place of `readCommands` (two progress
    // steps, the read-failure box) and fills the state and the value; a
    // state or value no read brought shows empty, and the download then
    // needs the state read and, left empty, the value: else the read-failure
    // box and nothing is sent.
    bool readTrimOnShow = false;
    // What a download skips: an unchanged value (an emptied one is refused),
    // or only an empty one (an unchanged one is written again).
    enum class Skip { Unchanged, Empty };
    Skip skipDownload = Skip::Unchanged;
    // The unit label's text from the record; empty: the PV unit.
    std::function<std::string(const hart::DeviceRecord&)> unitLabel{};
    // Where block 0's state and block 9's value land.
    CalFields fields{};
    // What showing reads in place of `readCommands`, with its own progress
    // and box: 1 on success (empty: `readCommands`).
    std::function<int()> readOnShow{};
    // The refusal of a typed number the conversion leaves without a value
    // (none: the text of an unreasonable number).
    const char* unconvertedText = nullptr;
};

// Page 4.3: where its template keeps the bias and its unit, whether it
// carries the hidden zero-trim controls (the standard template does), and
// whether the bias unit reads "kPa" for the special PV unit (the standard
// page leaves it as it was then).
struct ZeroBiasOptions {
    int biasEdit = 19009;
    int biasUnit = 19028;
    bool zeroTrimControls = true;
    bool specialUnitAsKpa = false;
};

// Page 4.4: one calibration row of the page: its state text, its box, its
// bit in block 0's calibration state and the mask its cancelling applies.
struct CancelTrimRow {
    int stateText;
    int box;
    std::uint8_t bit;
    std::uint8_t cancelMask;
    bool operator==(const CancelTrimRow&) const = default;
};

// Page 4.4: a box that a click on others ticks too while a calibration bit
// is set (the click that unticks one of them leaves it ticked).
struct CancelTrimLinkedTick {
    std::vector<int> clicked;
    int box = 0;
    std::uint8_t whileBit = 0;
};

// Page 4.4: the block that closes the send, and what write protection
// disables.
struct CancelTrimOptions {
    // Written after block 0: 255, or `userCloseBlock` when the user
    // calibration is cancelled (0: 255 then too).
    std::uint8_t userCloseBlock = 0;
    // Write protection disables every box (the standard page), or only the
    // user-calibration box, leaving the instrument to judge the others.
    bool protectUserBoxOnly = false;
    // The rows the page carries, by their boxes (user 19098, upper 19099,
    // lower 19100, zero 19101); the others' controls are not touched.
    std::vector<int> rowBoxes = {19098, 19099, 19100, 19101};
    // The progress of the send (read, write and close: 2 on the standard page).
    int sendSteps = 2;
    // Where block 0's state lands.
    CalFields fields{};
    // The family's rows, in place of the standard page's (empty: those).
    std::vector<CancelTrimRow> rows{};
    // The send button (on a family's template that has a read button at 19000).
    int sendButton = 19000;
    // The read-back of block 0 after the close belongs to the send: its
    // failure is the send's; the page is refilled after every press of the
    // send, ticked boxes or not; a fill unticks every box.
    bool readBackInSend = false;
    // The system's boxes for a failed read of block 0 and a failed send;
    // unset: the read-failure box.
    std::optional<plugin::PageBox> readFailure{};
    std::optional<plugin::PageBox> sendFailure{};
    // A box that clicks on others tick too; unset: none.
    std::optional<CancelTrimLinkedTick> linkedTick{};
    // Boxes that write protection leaves following their bit (with the
    // standard rule of `protectUserBoxOnly` off): the instrument refuses the
    // write and the page reports it.
    std::vector<int> unprotectedBoxes{};
    // A fill after a failed step shows the last block-0 answer the page had
    // (its read or the echo of its own write), not the block that answered
    // last; off: whatever `fields` read from the record.
    bool fillFromStateBlock = false;
    // The boxes follow write protection alone: all enabled without it,
    // whatever their bits say, all disabled with it (the send button
    // follows it in every form).
    bool boxesFollowProtection = false;
};

}  // namespace tvx::pages
