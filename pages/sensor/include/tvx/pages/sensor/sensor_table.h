// The pressure sensors an instrument may carry: the four sensor types, the
// makers of types 1 and 2 with their range codes and limits (kPa, or psi for
// one maker), and the code byte the instrument keeps all three in (command
// 128 reads it, command 132 writes it):
//
//     high nibble   type, maker            low nibble
//     0x0           1 "其余"  (list 3)      the range code of the maker's row
//     0x1 / 2 / 3   1 "东岭/西川", "维恒", "赛拓" (list 0, 1, 2)
//     0x5           2 "其余"  (list 2)
//     0x6 / 7       2 "Halwin/Meris", "麦柯" (list 0, 1)
//     0xB           3, no maker
//     0xD           4, no maker
//
// The table is found by type and maker position: the page's maker lists are
// labelled from the language file, whose texts need not be the table's
// names, so the written byte does not depend on the language.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tvx::pages::sensor {

enum SensorType : int {
    kNoType = 0,
    kMetalCapacitance = 1,
    kDiffusedSilicon = 2,
    kCeramicCapacitance = 3,
    kOtherSensor = 4,
};

// The fixed names of the types ("金属电容", "扩散硅", "陶瓷电容", "其他"); "" for
// anything else.
std::string_view SensorTypeName(int type);

inline constexpr std::size_t kSensorRows = 20;
inline constexpr std::size_t kRangesPerRow = 20;

struct SensorRange {
    double code = 0;
    double lower = 0;
    double upper = 0;
};
// One row: the type and maker it stands for, its ranges and the texts of the
// page's range list (one per range, in list order).
struct SensorRow {
    std::string_view typeName;
    std::string_view makerName;
    int rangeCount = 0;
    std::array<SensorRange, kRangesPerRow> ranges{};
    std::array<std::string_view, kRangesPerRow> rangeTexts{};
};

// The 20 rows, searched in order; rows 8 to 20 are empty and match nothing.
const std::array<SensorRow, kSensorRows>& SensorTable();

// The table's maker names of a type in list order (none for types 3 and 4),
// and the row of maker `makerIndex` (null when there is none).
std::span<const std::string_view> MakerNames(int type);
const SensorRow* FindSensorRow(int type, int makerIndex);

// The range code of range `rangeIndex` of the maker's row, as a byte; 0 for
// no range (−1), a type other than 1 and 2, or no such row or range.
std::uint8_t RangeCodeFromTable(int type, int makerIndex, int rangeIndex);
// The range's lower and upper limit as the table gives them; nothing when
// there is no such row or range.
struct SensorLimits {
    float lower = 0;
    float upper = 0;
};
std::optional<SensorLimits> LookupSensorLimits(int type, int makerIndex, int rangeIndex);
// The limits a chosen range shows: the table's, with a lower limit of
// exactly 0 replaced by −0.1 × the upper limit (0..1 psi shows −0.1..1).
std::optional<SensorLimits> ChosenRangeLimits(int type, int makerIndex, int rangeIndex);

// The code byte to write: the high nibble of the type and maker, for types
// 1 and 2 OR the range code; 0xB0 and 0xD0 for types 3 and 4; 0 without a
// type.
std::uint8_t SensorCodeByte(int type, int makerIndex, int rangeIndex);

// A read-back code byte: the type of its high nibble (0..4 type 1, 5..10
// type 2, 11..12 type 3, 13..15 type 4), the maker's list position (−1 for
// types 3 and 4) and the range's list position (−1 when the byte names no
// range of that row).
struct SensorCode {
    int type = kNoType;
    int makerIndex = -1;
    int rangeIndex = -1;
    bool operator==(const SensorCode&) const = default;
};
SensorCode DecodeSensorCode(std::uint8_t code);

// The unit field's text once a maker is chosen: "KPa" for every metal
// capacitance maker, "psi" for diffused-silicon maker 0, "kPa" otherwise.
std::string_view MakerUnitText(int type, int makerIndex);
// Its text once a range is chosen: "psi" for diffused-silicon maker 0,
// "kPa" otherwise.
std::string_view RangeUnitText(int type, int makerIndex);

}  // namespace tvx::pages::sensor
