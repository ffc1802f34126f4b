// What the calibration pages share: the check that the PV unit can be
// calibrated, the checks of a table's columns, and the memory of the rule
// that a value the page read and the user left untouched goes back as read,
// not as its rounded text.
//
//     memory.Remember(19011, 1.234567f, "1.23457");   // at the read
//     memory.Take(19011, GetItemText(19011));          // before the write
//     memory.Value(19011);   // 1.234567f while the text is "1.23457"
#pragma once

#include <cmath>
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

// Per field: the value and the text shown at the last read, and the text
// taken just before the last write. A page reset leaves it alone; a read of
// a field replaces that field's value and text.
class PointMemory {
public:
    void Remember(int field, float value, std::string shown) { fields_[field].read = Read{value, std::move(shown)}; }
    void Take(int field, std::string text) { fields_[field].taken = std::move(text); }
    const std::string& Taken(int field) const { return Of(field).taken; }

    // The value to send for a field: the value read while the taken text is
    // the one the read showed, else the taken text as a number (nothing
    // when it is not one).
    std::optional<float> Value(int field) const {
        const Field& f = Of(field);
        if (f.read && f.read->shown == f.taken) return f.read->value;
        const std::optional<double> typed = ParseNumber(f.taken);
        if (!typed) return std::nullopt;
        const float value = static_cast<float>(*typed);
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    }

private:
    struct Read {
        float value;
        std::string shown;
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
