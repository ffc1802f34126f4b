/*
 * Builds the request data for Fenrow's own commands and supplies the decoder for the answers. The
 * builders send nothing: each returns a writer that its caller hands to the transport. Most start
 * from Guarded, which puts the key bytes first; the user calibration step and the read-back go
 * without them. The order of the chained calls is the byte order on the wire, so they can't be
 * rearranged.
 */
#include "tvx/pages/fenrow/fenrow_commands.h"

#include <array>
#include <iterator>

#include "tvx/hart/families/fenrow_layouts.h"
#include "tvx/hart/request_keys.h"

namespace tvx::pages::fenrow {

namespace {

using R = hart::DeviceRecord;
using hart::RequestWriter;

// The standard layouts Fenrow's answers share.
constexpr std::uint8_t kStandardCommands[] = {0,  1,  2,  6,   11,  12,  13,  14,  15,  16,  17,  18,  19,  33,
                                              34, 35, 47, 48,  49,  128, 129, 132, 164, 165, 169, 181, 200, 201,
                                              202, 238, 239, 244};
// The HART unit code for degrees Celsius, fixed between the first and second float of command 222.
constexpr std::uint8_t kDegC = 32;

// 222: guard, step, T, P, i, j, unit, f32, 32, f32, f32.
RequestWriter Comp(std::uint8_t step, std::uint8_t temperatures, std::uint8_t pressures, std::uint8_t row,
                   std::uint8_t column, std::uint8_t unit, float a, float b, float c) {
    // Behind the guard come 19 bytes: six single ones, a float, the temperature unit and two more
    // floats. CompCounts and CompSave pad to the same length, so a field added here changes their
    // padding too.
    RequestWriter r = Guarded();
    r.Byte(step).Byte(temperatures).Byte(pressures).Byte(row).Byte(column).Byte(unit).Float(a).Byte(kDegC).Float(b).Float(c);
    return r;
}

}  // namespace

RequestWriter Guarded() {
    const hart::KeyPair guard = hart::FenrowGuard();
    RequestWriter r;
    r.Bytes(guard);
    return r;
}

RequestWriter UserCalibrationStep(std::uint8_t step, std::uint8_t unit, float value) {
    RequestWriter r;
    r.Byte(step).Byte(unit).Float(value);
    return r;
}

RequestWriter LinPoint(std::uint8_t points, std::uint8_t code, std::uint8_t unit, float pressure) {
    RequestWriter r = Guarded();
    r.Byte(points).Byte(code).Byte(unit).Float(pressure);
    return r;
}

RequestWriter AdRange(std::uint8_t code) {
    RequestWriter r = Guarded();
    r.Byte(code);
    return r;
}

RequestWriter ExcitationCurrent(std::uint8_t code) {
    RequestWriter r = Guarded();
    r.Byte(kExcitationMarker).Byte(code);
    return r;
}

RequestWriter FailSafe(std::uint8_t selection) {
    RequestWriter r = Guarded();
    r.Byte(selection);
    return r;
}

RequestWriter SensorLimits(std::uint8_t unit, float upper, float lower) {
    RequestWriter r = Guarded();
    // The unit is written twice because each limit carries its own unit byte; the upper limit goes
    // first.
    r.Byte(unit).Float(upper).Byte(unit).Float(lower);
    return r;
}

RequestWriter ReadBack(ReadBackKind kind, std::uint8_t index, std::uint8_t sub) {
    RequestWriter r;
    r.Byte(static_cast<std::uint8_t>(kind)).Byte(index).Byte(sub);
    return r;
}

RequestWriter LinDownload(std::uint8_t points, std::uint8_t code, std::uint8_t unit, float adc, float pressure) {
    RequestWriter r = Guarded();
    r.Byte(points).Byte(code).Byte(unit).Float(adc).Byte(unit).Float(pressure);
    return r;
}

RequestWriter CompCounts(std::uint8_t temperatures, std::uint8_t pressures) {
    RequestWriter r = Guarded();
    // Three bytes and 16 zeros make the 19 bytes that Comp writes.
    r.Byte(kCompCountsStep).Byte(temperatures).Byte(pressures).Bytes(std::array<std::uint8_t, 16>{});
    return r;
}

RequestWriter CompPressures(std::uint8_t temperatures, std::uint8_t pressures, std::uint8_t unit,
                            std::span<const float, 3> kpa) {
    return Comp(kCompPressuresStep, temperatures, pressures, 0, 0, unit, kpa[0], kpa[1], kpa[2]);
}

RequestWriter CompCell(std::uint8_t temperatures, std::uint8_t pressures, std::uint8_t row, std::uint8_t column,
                       std::uint8_t unit, float value, float temperature) {
    // The value takes the first float and the temperature the one behind the Celsius code; the
    // last float is unused and goes out as 0.
    return Comp(kCompCellStep, temperatures, pressures, row, column, unit, value, temperature, 0.0f);
}

RequestWriter CompSave() {
    RequestWriter r = Guarded();
    // One step byte and 18 zeros: 19 bytes again.
    r.Byte(kCompSaveStep).Bytes(std::array<std::uint8_t, 18>{});
    return r;
}

RequestWriter Backup() { return Guarded(); }

const hart::ResponseDecoder<R>& Decoder() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d = hart::StandardDecoderFor(kStandardCommands);
        d.Add(hart::FenrowLayouts<R>::kCommands);
        return d;
    }();
    return decoder;
}

}  // namespace tvx::pages::fenrow
