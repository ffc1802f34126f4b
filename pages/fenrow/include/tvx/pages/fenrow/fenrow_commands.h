// The Fenrow pressure transmitter's own command set as its pages send it,
// and the decoders of its answers.
//
// Requests go through hart::RequestWriter; the guarded ones (135, 137, 141,
// 163, 175, 221, 222, 223) begin with the Fenrow guard of the program
// folder's settings (hart::FenrowGuard(), key "FenrowGuard" of Keys.ini),
// never a pair of its own. Floats are IEEE singles, most significant byte
// first; a float that is not a finite number spoils the request and nothing
// is sent.
#pragma once

#include <cstdint>
#include <span>

#include "tvx/hart/request_writer.h"
#include "tvx/hart/response_decoders.h"

namespace tvx::pages::fenrow {

// The commands.
inline constexpr int kUserCalibrationCommand = 133;
inline constexpr int kLinPointCommand = 135;
inline constexpr int kAdRangeWriteCommand = 137;
inline constexpr int kAdRangeReadCommand = 138;
inline constexpr int kExcitationWriteCommand = 141;
inline constexpr int kExcitationReadCommand = 142;
inline constexpr int kFailSafeReadCommand = 162;
inline constexpr int kFailSafeWriteCommand = 163;
inline constexpr int kSensorLimitsCommand = 175;
inline constexpr int kReadBackCommand = 220;
inline constexpr int kLinDownloadCommand = 221;
inline constexpr int kCompDownloadCommand = 222;
inline constexpr int kBackupCommand = 223;
inline constexpr int kLiveValuesCommand = 240;

// The marker byte of the excitation write.
inline constexpr std::uint8_t kExcitationMarker = 0x55;
// 221's and 135's point codes: 0 opens, 22 closes a sequence.
inline constexpr std::uint8_t kOpenCode = 0;
inline constexpr std::uint8_t kCloseCode = 22;
// 222's steps.
inline constexpr std::uint8_t kCompCountsStep = 0;
inline constexpr std::uint8_t kCompPressuresStep = 1;
inline constexpr std::uint8_t kCompCellStep = 6;
inline constexpr std::uint8_t kCompSaveStep = 10;
// 220's kinds.
enum class ReadBackKind : std::uint8_t {
    CalState = 0,
    LinSlot = 1,
    UserPoint = 2,
    UpperTrim = 3,
    LowerTrim = 4,
    Compensation = 6,
    LinPointCount = 9,
    CompCounts = 10,
    UserCount = 11,
};

// The guard pair, as the first two request bytes.
hart::RequestWriter Guarded();

//   133  (6 bytes) step code, unit, value.
hart::RequestWriter UserCalibrationStep(std::uint8_t step, std::uint8_t unit, float value);
//   135  (9 bytes) guard, number of points, point code, unit, applied pressure.
hart::RequestWriter LinPoint(std::uint8_t points, std::uint8_t code, std::uint8_t unit, float pressure);
//   137  (3 bytes) guard, AD range code.
hart::RequestWriter AdRange(std::uint8_t code);
//   141  (4 bytes) guard, 0x55, excitation current code.
hart::RequestWriter ExcitationCurrent(std::uint8_t code);
//   163  (3 bytes) guard, fail-safe selection (0 minimum, 1 maximum).
hart::RequestWriter FailSafe(std::uint8_t selection);
//   175  (12 bytes) guard, unit, sensor upper limit, unit, sensor lower limit.
hart::RequestWriter SensorLimits(std::uint8_t unit, float upper, float lower);
//   220  (3 bytes) kind, index, sub-index.
hart::RequestWriter ReadBack(ReadBackKind kind, std::uint8_t index = 0, std::uint8_t sub = 0);
//   221  (14 bytes) guard, number of points, point code, unit, ADC value,
//        unit, pressure; the open and close codes with zeros.
hart::RequestWriter LinDownload(std::uint8_t points, std::uint8_t code, std::uint8_t unit = 0, float adc = 0.0f,
                                float pressure = 0.0f);
//   222  (21 bytes) guard, step, T, P, i, j, unit, f32, 32, f32, f32, by step
//        (bytes a step does not name are zero):
hart::RequestWriter CompCounts(std::uint8_t temperatures, std::uint8_t pressures);
hart::RequestWriter CompPressures(std::uint8_t temperatures, std::uint8_t pressures, std::uint8_t unit,
                                  std::span<const float, 3> kpa);
hart::RequestWriter CompCell(std::uint8_t temperatures, std::uint8_t pressures, std::uint8_t row,
                             std::uint8_t column, std::uint8_t unit, float value, float temperature);
hart::RequestWriter CompSave();
//   223  (2 bytes) the guard alone.
hart::RequestWriter Backup();

// The commands Fenrow decodes: the standard layouts of 0, 1, 2, 6, 11 to
// 19, 33, 34, 35, 47, 48, 49, 128, 129, 132, 164, 165, 169, 181, 200, 201,
// 202, 238, 239 and 244, and its own of 135, 137, 138, 141, 142, 162, 163,
// 175, 220 and 240 (tvx/hart/families/fenrow_layouts.h). Every other
// answer changes nothing.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder();

}  // namespace tvx::pages::fenrow
