// How pages show the record's common values, and the fill table a page
// declares: {control, format of a record field}.
//
//     const plugin::FieldFill kFills[] = {
//         {19007, plugin::RecordTextOf(&hart::DeviceRecord::message)},
//         {19008, plugin::UnitOf(&hart::DeviceRecord::sensorLimitUnit)},
//         {19009, plugin::FloatOf(&hart::DeviceRecord::sensorUpperLimit, 3)},
//         {19012, plugin::Id24Of(&hart::DeviceRecord::sensorSerial)},
//         {19017, plugin::TransferFunctionOf(&hart::DeviceRecord::transferFunction)},
//         {19018, plugin::ChoiceOf(&hart::DeviceRecord::alarmSelect, {0, 1})},
//     };
//
// A format that no helper gives is a lambda of the same signature.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/record_provenance.h"
#include "tvx/hart/units.h"

namespace tvx::plugin {

// `text` without trailing white space (blank, tab, CR, LF, VT, FF); leading
// white space stays.
std::string TrimTrailingSpace(std::string_view text);

// An entered text, or a value read from a file, as a number: the whole
// text must be one decimal number (ini::ParseDecimal: blanks, an optional
// sign, digits with an optional point and exponent, blanks). Nothing for an
// empty text, an inner NUL or line break, trailing text, hexadecimal, "inf"
// or "nan", a text as long as a cut one, and a number whose magnitude a
// float cannot hold: every number of this system reaches the instrument,
// or a calculation for it, as a float.
std::optional<double> ParseNumber(std::string_view text);

// A count read from a file as a whole decimal integer (blanks and a sign
// allowed around it) inside the range of an int; nothing for anything else.
std::optional<int> ParseCount(std::string_view text);

// A count or code read from a file as the usual conversion reads it: the
// leading decimal integer (blanks and a sign allowed before it), 0 without
// digits, held inside the range of an int.
int LeadingInteger(std::string_view text);

// The refusals of a file read for a download: a key the download needs that
// the file lacks, and one whose value is no whole number (cut, split by a
// line break, or not a number at all). Each names the file and the key.
std::string MissingKeyText(std::string_view file, std::string_view key);
std::string BrokenValueText(std::string_view file, std::string_view key);
// The same for a text: one holding a character no text of the system holds,
// or one a closed set does not have.
std::string BrokenTextText(std::string_view file, std::string_view key);
// The same for a whole number outside what the field takes (its range, its
// sign, its order among the others), as a typed one would be refused.
std::string OutOfRangeText(std::string_view file, std::string_view key);
// The same for a key the file holds twice.
std::string RepeatedKeyText(std::string_view file, std::string_view key);

// A text field of the record (message, tag, descriptor): up to its
// terminator, never past the field, trailing white space removed.
std::string RecordText(std::span<const char> field);

// A 24-bit identifier (device id, sensor serial number, final assembly
// number) as one unsigned decimal number, first byte most significant.
std::string Id24Text(const std::array<std::uint8_t, 3>& bytes);

// ---- The fill table ----

// What a fill reads: the record, the plug-in's unit-name table and where
// the record's values came from (none given: every value counts as read).
struct FillSource {
    const hart::DeviceRecord& record;
    const hart::UnitTable& units;
    const hart::RecordProvenance<hart::DeviceRecord>* provenance = nullptr;

    // Whether a member of `record` holds a value an answer of this
    // connection brought and no read since took back.
    template <class T>
    bool Known(const T& member) const {
        return provenance == nullptr || provenance->Known(record, member);
    }
};

// A shown value: a text, or for a combo box, check box or radio button a
// selection (the item index, -1 none; the check state). `known` is false
// for a value no read brought: the control shows nothing, and a group
// holding it is written only once the user has entered it.
struct FilledValue {
    std::string text;
    int selection = -1;
    bool isSelection = false;
    bool known = true;
};

// What a control shows for a field no read brought: an empty text, or no
// selection.
inline FilledValue UnreadValue(bool isSelection = false) {
    FilledValue v;
    v.isSelection = isSelection;
    v.known = false;
    return v;
}

using FieldFormat = std::function<FilledValue(const FillSource&)>;

// A part of the device record (the universal record or a family's record):
// fills name their field by a member pointer of that part.
template <class Part>
concept RecordPart = std::is_base_of_v<Part, hart::DeviceRecord>;

struct FieldFill {
    int control;
    FieldFormat format;
};

// A text field of the record, trailing white space removed, then cut to
// `maxChars` characters when given.
template <RecordPart Part, std::size_t N>
FieldFormat RecordTextOf(std::array<char, N> Part::*field, std::size_t maxChars = N) {
    return [field, maxChars](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        std::string text = RecordText(s.record.*field);
        if (text.size() > maxChars) text.resize(maxChars);
        return FilledValue{std::move(text)};
    };
}
// A float with `decimals` decimals ("%.0<decimals>f").
template <RecordPart Part>
FieldFormat FloatOf(float Part::*field, int decimals) {
    return [field, decimals](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        return FilledValue{hart::FormatFloat(s.record.*field, decimals)};
    };
}
// A unit code by the plug-in's unit-name table.
template <RecordPart Part>
FieldFormat UnitOf(std::uint8_t Part::*field) {
    return [field](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        return FilledValue{std::string(hart::UnitName(s.record.*field, s.units))};
    };
}
// A 24-bit identifier, "%d".
template <RecordPart Part>
FieldFormat Id24Of(std::array<std::uint8_t, 3> Part::*field) {
    return [field](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        return FilledValue{Id24Text(s.record.*field)};
    };
}
// A transfer-function code by its name.
template <RecordPart Part>
FieldFormat TransferFunctionOf(std::uint8_t Part::*field) {
    return [field](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        return FilledValue{std::string(hart::TransferFunctionName(s.record.*field))};
    };
}
// A byte "%d".
template <RecordPart Part>
FieldFormat NumberOf(std::uint8_t Part::*field) {
    return [field](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        return FilledValue{std::to_string(s.record.*field)};
    };
}
// A code that selects a combo-box item: `codes[i]` is the code of item i; a
// code not in the list selects nothing.
template <RecordPart Part>
FieldFormat ChoiceOf(std::uint8_t Part::*field, std::vector<int> codes) {
    return [field, codes = std::move(codes)](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue(true);
        FilledValue v;
        v.isSelection = true;
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == s.record.*field) v.selection = static_cast<int>(i);
        return v;
    };
}

// A whole number of any width, "%d".
template <RecordPart Part, std::integral T>
FieldFormat IntegerOf(T Part::*field) {
    return [field](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue();
        return FilledValue{std::to_string(s.record.*field)};
    };
}

// A text worked out from fields of the record (a bit of a byte, a value
// converted or combined with another): `text(record)` gives it, shown only
// when every one of `fields` holds what an answer of this connection
// brought, else the control shows nothing.
//     {19012, TextFrom([](const DeviceRecord& r) { return Reciprocal(r.pulsesPerM3); },
//                      &DeviceRecord::pulsesPerM3)}
template <class F, class... Members>
FieldFormat TextFrom(F text, Members... fields) {
    static_assert(sizeof...(fields) > 0, "a derived fill names the fields it comes from");
    return [text, fields...](const FillSource& s) {
        if (!(s.Known(s.record.*fields) && ...)) return UnreadValue();
        return FilledValue{std::string(text(s.record))};
    };
}
// The same for a list's item or a box's state: `selection(record)` gives
// the index (-1 none) or the check state.
template <class F, class... Members>
FieldFormat SelectionFrom(F selection, Members... fields) {
    static_assert(sizeof...(fields) > 0, "a derived fill names the fields it comes from");
    return [selection, fields...](const FillSource& s) {
        if (!(s.Known(s.record.*fields) && ...)) return UnreadValue(true);
        FilledValue v;
        v.isSelection = true;
        v.selection = selection(s.record);
        return v;
    };
}

}  // namespace tvx::plugin
