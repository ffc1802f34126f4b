// What the calibration pages share: the check that the PV unit can be
// calibrated, the checks of a table's columns, and the memory of the rule
// that a value the page read and the user left untouched goes back as read,
// not as its rounded text.
//
//     memory.Remember(19011, 1.234567f, "1.23457");   // at the read
//     memory.Take(19011, GetItemText(19011));          // before the write
//     memory.Value(19011);   // 1.234567f while the text is "1.23457"
//
// A page whose read value goes through a conversion keeps the value as the
// instrument held it, with the key of that conversion (the unit, the medium
// and the instrument it was read under): it goes back as held only while its
// text and its key are those of the read; a page forgets every field at each
// reset and read.
//
//     memory.Remember(19016, 123.45678f, "12.346", key);   // mm, shown in cm
//     memory.Untouched(19016, key);     // 123.45678f
//     memory.Untouched(19016, otherKey);  // nothing: a typed "12.346" in m
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/plugin/field_text.h"
#include "ui/dialog.h"

namespace tvx::plugin {

// The code of a special PV unit: a calibration cannot be made in it.
inline constexpr std::uint8_t kSpecialUnit = 253;
inline bool IsPvUnitSpecial(const hart::DeviceRecord& record) { return record.pvUnit == kSpecialUnit; }

// The numbers in the first n fields of a table's column, in order; nothing
// when one of them is empty or not a number (such a point has no value and
// is never sent as 0).
inline std::optional<std::vector<double>> ColumnNumbers(const ui::Dialog& page, std::span<const int> fields, int n) {
    std::vector<double> out;
    for (int i = 0; i < n && i < static_cast<int>(fields.size()); ++i) {
        const std::optional<double> v = ParseNumber(page.GetItemText(fields[static_cast<std::size_t>(i)]));
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// How a column runs from its first value to its last: strictly rising,
// strictly falling (equal neighbours are neither), or neither. Fewer than
// two values count as rising.
enum class ColumnRun { Rising, Falling, Neither };
inline ColumnRun StrictRun(std::span<const double> values) {
    bool rising = true, falling = true;
    for (std::size_t i = 1; i < values.size(); ++i) {
        rising = rising && values[i] > values[i - 1];
        falling = falling && values[i] < values[i - 1];
    }
    return rising ? ColumnRun::Rising : falling ? ColumnRun::Falling : ColumnRun::Neither;
}

// What the conversion between a held value and its shown text depends on:
// the unit, the medium's inputs (none for a page without a medium) and the
// instrument (manufacturer, device type and device id).
struct ConversionKey {
    std::uint8_t unit = 0;
    std::vector<double> medium;
    std::array<std::uint8_t, 5> instrument{};

    bool operator==(const ConversionKey&) const = default;
};

// The key of a record's PV unit and identity, with the medium's inputs.
inline ConversionKey KeyOf(const hart::DeviceRecord& record, std::vector<double> medium = {}) {
    return {record.pvUnit, std::move(medium),
            {record.manufacturerId, record.deviceType, record.deviceId[0], record.deviceId[1], record.deviceId[2]}};
}

// Per field: the value and the text shown at the last read, and the text
// taken just before the last write. A read of a field replaces that field's
// value and text; Forget drops every field's.
class PointMemory {
public:
    void Remember(int field, float value, std::string shown) { fields_[field].read = Read{value, std::move(shown)}; }
    // A held value read under `key`, shown as `shown`.
    void Remember(int field, float held, std::string shown, ConversionKey key) {
        fields_[field].read = Read{held, std::move(shown), std::move(key)};
    }
    void Take(int field, std::string text) { fields_[field].taken = std::move(text); }
    const std::string& Taken(int field) const { return Of(field).taken; }
    void Forget() { fields_.clear(); }

    // The held value of a field while its taken text is the one its read
    // showed and `key` the one it was read under; else nothing (the taken
    // text is then what the user typed, see Typed).
    std::optional<float> Untouched(int field, const ConversionKey& key) const {
        const Field& f = Of(field);
        if (f.read && f.read->key && *f.read->key == key && f.read->shown == f.taken) return f.read->value;
        return std::nullopt;
    }
    // The taken text as a single-precision number (nothing when it is none).
    std::optional<float> Typed(int field) const {
        const std::optional<double> typed = ParseNumber(Of(field).taken);
        if (!typed) return std::nullopt;
        const float value = static_cast<float>(*typed);
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    }

    // The value to send for a field: the value read while the taken text is
    // the one the read showed, else the taken text as a number (nothing
    // when it is not one).
    std::optional<float> Value(int field) const {
        const Field& f = Of(field);
        if (f.read && f.read->shown == f.taken) return f.read->value;
        return Typed(field);
    }

private:
    struct Read {
        float value;
        std::string shown;
        std::optional<ConversionKey> key = std::nullopt;
    };
    struct Field {
        std::optional<Read> read;
        std::string taken;
    };
    const Field& Of(int field) const {
        static const Field none;
        const auto it = fields_.find(field);
        return it != fields_.end() ? it->second : none;
    }
    std::map<int, Field> fields_;
};

}  // namespace tvx::plugin
