/*
 * Keeps the measuring ranges of each sensor type and maker as compile-time rows, and converts
 * between a list choice (type, maker index, range index) and a one-byte sensor code. Lookups go
 * through FindSensorRow, which turns the two indices into names and searches the table; code and
 * limits are then taken from the row by range index. In the byte the high nibble carries type and
 * maker, the low nibble the range. The maker lists, the nibble lists and the decoder's index list
 * depend on one shared maker order, so they have to change together.
 */
#include "tvx/pages/sensor/sensor_table.h"

#include <cmath>

namespace tvx::pages::sensor {

namespace {

constexpr std::string_view kMetal = "金属电容";
constexpr std::string_view kSilicon = "扩散硅";

// The catch-all entry has to stay last in both maker lists, because SensorCodeByte falls back to
// the last nibble for an index it does not know.
constexpr std::array<std::string_view, 4> kMetalMakers{"东岭/西川", "维恒", "赛拓", "其余"};
constexpr std::array<std::string_view, 3> kSiliconMakers{"Halwin/Meris", "麦柯", "其余"};

// The nine metal-capacitance ranges of a maker: list index i is code i + 2
// with the limits −x..x kPa.
struct SymmetricRanges {
    // limits[i] and texts[i] belong to the same range. The code comes from the position, so an
    // entry inserted in the middle would renumber those after it.
    std::array<double, 9> limits;
    std::array<std::string_view, 9> texts;
};

constexpr SymmetricRanges kDonglingRanges{
    {1.6, 7.0, 37.4, 186.8, 690, 2068, 6890, 20680, 41370},
    {"2E (±1.6)kPa", "3E (±7.0)kPa", "4E (±37.4)kPa", "5E (±186.8)kPa", "6E (±690)kPa", "7E (±2068)kPa",
     "8E (±6890)kPa", "9E (±20680)kPa", "0E (±41370)kPa"}};
constexpr SymmetricRanges kWeihengRanges{
    {1.6, 6, 40, 200, 700, 2000, 7000, 20000, 42000},
    {"2E (±1.6)kPa", "3E (±6.0)kPa", "4E (±40)kPa", "5E (±200)kPa", "6E (±700)kPa", "7E (±2000)kPa",
     "8E (±7000)kPa", "9E (±20000)kPa", "0E (±42000)kPa"}};
constexpr SymmetricRanges kSaituoRanges{
    {1.6, 6, 40, 250, 1000, 2500, 10000, 25000, 32000},
    {"2E (±1.6)kPa", "3E (±6)kPa", "4E (±40)kPa", "5E (±250)kPa", "6E (±1000)kPa", "7E (±2500)kPa",
     "8E (±10000)kPa", "9E (±25000)kPa", "0E (±32000)kPa"}};
constexpr SymmetricRanges kOtherRanges{
    {1.6, 10, 40, 250, 1000, 2500, 10000, 25000, 60000},
    {"2E (±1.6)kPa", "3E (±10)kPa", "4E (±40)kPa", "5E (±250)kPa", "6E (±1000)kPa", "7E (±2500)kPa",
     "8E (±10000)kPa", "9E (±25000)kPa", "0E (±60000)kPa"}};

// Ranges from 0: list index i is code i with the limits 0..x.
template <std::size_t N>
struct ZeroBasedRanges {
    // The position gives the code, not the prefix of the text: "10 (0～1000)kPa" stands at index 7
    // and so has code 7.
    std::array<double, N> limits;
    std::array<std::string_view, N> texts;
};

constexpr ZeroBasedRanges<15> kPsiRanges{
    {1, 3, 5, 10, 15, 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000},
    {"001P (0～1)psi", "003P (0～3)psi", "005P (0～5)psi", "010P (0～10)psi", "015P (0～15)psi",
     "030P (0～30)psi", "050P (0～50)psi", "100P (0～100)psi", "200P (0～200)psi", "300P (0～300)psi",
     "500P (0～500)psi", "1000P (0～1000)psi", "2000P (0～2000)psi", "3000P (0～3000)psi", "5000P (0～5000)psi"}};
constexpr ZeroBasedRanges<16> kMaikeRanges{
    {20, 35, 70, 100, 200, 350, 700, 1000, 2000, 3500, 7000, 10000, 20000, 35000, 70000, 100000},
    {"0B (0～20)kPa", "0A (0～35)kPa", "02 (0～70)kPa", "03 (0～100)kPa", "07 (0～200)kPa", "08 (0～350)kPa",
     "09 (0～700)kPa", "10 (0～1000)kPa", "12 (0～2000)kPa", "13 (0～3500)kPa", "14 (0～7000)kPa",
     "15 (0～10000)kPa", "17 (0～20000)kPa", "18 (0～35000)kPa", "19 (0～70000)kPa", "20 (0～100000)kPa"}};

constexpr SensorRow Symmetric(std::string_view type, std::string_view maker, const SymmetricRanges& r) {
    // Entries past the count stay empty, which is why indices are checked against rangeCount and
    // not against the size of the arrays.
    SensorRow row{type, maker, static_cast<int>(r.limits.size()), {}, {}};
    for (std::size_t i = 0; i < r.limits.size(); ++i) {
        // For the first maker index 2 gives code 4 with the limits −37.4 to 37.4.
        row.ranges[i] = {static_cast<double>(i + 2), -r.limits[i], r.limits[i]};
        row.rangeTexts[i] = r.texts[i];
    }
    return row;
}

// N may be 16 at most, since the code is the index and has to fit the low nibble of the sensor
// code.
template <std::size_t N>
constexpr SensorRow ZeroBased(std::string_view type, std::string_view maker, const ZeroBasedRanges<N>& r) {
    SensorRow row{type, maker, static_cast<int>(N), {}, {}};
    for (std::size_t i = 0; i < N; ++i) {
        row.ranges[i] = {static_cast<double>(i), 0, r.limits[i]};
        row.rangeTexts[i] = r.texts[i];
    }
    return row;
}

// FindSensorRow matches by name, so the order of the rows does not matter to it, but SensorTable
// hands them out in this order.
constexpr std::array<SensorRow, kSensorRows> kTable{
    Symmetric(kMetal, kMetalMakers[0], kDonglingRanges),
    Symmetric(kMetal, kMetalMakers[1], kWeihengRanges),
    Symmetric(kMetal, kMetalMakers[2], kSaituoRanges),
    Symmetric(kMetal, kMetalMakers[3], kOtherRanges),
    ZeroBased(kSilicon, kSiliconMakers[0], kPsiRanges),
    ZeroBased(kSilicon, kSiliconMakers[1], kMaikeRanges),
    Symmetric(kSilicon, kSiliconMakers[2], kOtherRanges),
};

// The high nibble of each maker in list order.
constexpr std::array<std::uint8_t, 4> kMetalNibbles{0x1, 0x2, 0x3, 0x0};
// These values do not overlap those of the metal list, so the high nibble alone tells the type
// when a code is decoded.
constexpr std::array<std::uint8_t, 3> kSiliconNibbles{0x6, 0x7, 0x5};

bool ValidRange(const SensorRow& row, int rangeIndex) { return rangeIndex >= 0 && rangeIndex < row.rangeCount; }

}  // namespace

std::string_view SensorTypeName(int type) {
    switch (type) {
        case kMetalCapacitance: return kMetal;
        case kDiffusedSilicon: return kSilicon;
        case kCeramicCapacitance: return "陶瓷电容";
        case kOtherSensor: return "其他";
        default: return {};
    }
}

const std::array<SensorRow, kSensorRows>& SensorTable() { return kTable; }

// The types without a maker list get an empty span, which makes FindSensorRow refuse whatever
// maker index comes with them.
std::span<const std::string_view> MakerNames(int type) {
    if (type == kMetalCapacitance) return kMetalMakers;
    if (type == kDiffusedSilicon) return kSiliconMakers;
    return {};
}

// Returns a pointer into the constant table, or null for a type without makers or an index outside
// its list. The type name has to be compared too, because both maker lists end with the same
// catch-all name.
const SensorRow* FindSensorRow(int type, int makerIndex) {
    const std::span<const std::string_view> makers = MakerNames(type);
    if (makerIndex < 0 || static_cast<std::size_t>(makerIndex) >= makers.size()) return nullptr;
    const std::string_view typeName = SensorTypeName(type);
    const std::string_view makerName = makers[static_cast<std::size_t>(makerIndex)];
    for (const SensorRow& row : kTable)
        if (row.rangeCount > 0 && row.typeName == typeName && row.makerName == makerName) return &row;
    return nullptr;
}

// Gives 0 when there is no such row or range. In a row that counts from 0 this is also the code of
// its first range.
std::uint8_t RangeCodeFromTable(int type, int makerIndex, int rangeIndex) {
    const SensorRow* row = FindSensorRow(type, makerIndex);
    if (!row || !ValidRange(*row, rangeIndex)) return 0;
    return static_cast<std::uint8_t>(static_cast<int>(row->ranges[static_cast<std::size_t>(rangeIndex)].code));
}

std::optional<SensorLimits> LookupSensorLimits(int type, int makerIndex, int rangeIndex) {
    const SensorRow* row = FindSensorRow(type, makerIndex);
    if (!row || !ValidRange(*row, rangeIndex)) return std::nullopt;
    const SensorRange& r = row->ranges[static_cast<std::size_t>(rangeIndex)];
    return SensorLimits{static_cast<float>(r.lower), static_cast<float>(r.upper)};
}

std::optional<SensorLimits> ChosenRangeLimits(int type, int makerIndex, int rangeIndex) {
    std::optional<SensorLimits> limits = LookupSensorLimits(type, makerIndex, rangeIndex);
    // A range that starts at 0 is widened downwards by a tenth of its upper limit: 0 to 100
    // becomes −10 to 100. The symmetric ranges have a negative lower limit and pass unchanged.
    if (limits && limits->lower == 0.0f) limits->lower = -0.1f * limits->upper;
    return limits;
}

std::uint8_t SensorCodeByte(int type, int makerIndex, int rangeIndex) {
    const auto nibble = [makerIndex](std::span<const std::uint8_t> nibbles) {
        // The last index is left out on purpose: it and any index outside the list both end at
        // nibbles.back().
        const bool listed = makerIndex >= 0 && static_cast<std::size_t>(makerIndex) < nibbles.size() - 1;
        return listed ? nibbles[static_cast<std::size_t>(makerIndex)] : nibbles.back();
    };
    switch (type) {
        case kMetalCapacitance:
            // Maker 0 with range index 2 gives nibble 1 and range code 4, hence 0x14.
            // DecodeSensorCode turns that back into maker 0, range index 2.
            return static_cast<std::uint8_t>(nibble(kMetalNibbles) << 4 | RangeCodeFromTable(type, makerIndex, rangeIndex));
        case kDiffusedSilicon:
            return static_cast<std::uint8_t>(nibble(kSiliconNibbles) << 4 |
                                             RangeCodeFromTable(type, makerIndex, rangeIndex));
        case kCeramicCapacitance: return 0xB0;
        case kOtherSensor: return 0xD0;
        default: return 0;
    }
}

SensorCode DecodeSensorCode(std::uint8_t code) {
    const int high = code >> 4;
    const int low = code & 0x0F;
    SensorCode c;
    if (high <= 4) {
        c.type = kMetalCapacitance;
        // Indexed by the high nibble, this undoes kMetalNibbles: 0 is the catch-all at index 3,
        // and 1 to 3 are indices 0 to 2. Nibble 4 is read as maker 1 too, but gets no range below.
        constexpr std::array<int, 5> makers{3, 0, 1, 2, 1};
        c.makerIndex = makers[static_cast<std::size_t>(high)];
    } else if (high <= 10) {
        c.type = kDiffusedSilicon;
        c.makerIndex = high == 6 ? 0 : high == 7 ? 1 : 2;
    } else {
        c.type = high <= 12 ? kCeramicCapacitance : kOtherSensor;
        return c;
    }
    // Stays −1, which ValidRange refuses, for the nibbles that carry no range: 4 and 8 to 10.
    int range = -1;
    // Undoes the i + 2 of the symmetric ranges, so low nibbles 2 to 10 become indices 0 to 8.
    // Nibbles 6 and 7 belong to the rows from 0, where code and index are equal.
    if ((high <= 3 || high == 5) && low >= 2 && low <= 10) range = low - 2;
    else if (high == 6 || high == 7) range = low;
    const SensorRow* row = FindSensorRow(c.type, c.makerIndex);
    // Code 0x6F would be index 15 of a row with 15 ranges; it fails here and c keeps the range
    // index it was created with.
    if (row && ValidRange(*row, range)) c.rangeIndex = range;
    return c;
}

// Differs from RangeUnitText only for metal capacitance, where the unit is spelled with a capital
// K.
std::string_view MakerUnitText(int type, int makerIndex) {
    if (type == kMetalCapacitance) return "KPa";
    return type == kDiffusedSilicon && makerIndex == 0 ? "psi" : "kPa";
}

std::string_view RangeUnitText(int type, int makerIndex) {
    return type == kDiffusedSilicon && makerIndex == 0 ? "psi" : "kPa";
}

}  // namespace tvx::pages::sensor
