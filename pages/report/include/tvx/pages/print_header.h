// The print header of the calibration reports: the settings file Data.tva
// in the program folder, which the print-header page (5.2) writes and the
// linearity test (5.1) and its report read, and the transmitter texts both
// pages show under it.
//
// Data.tva is an INI file; each plug-in keeps its header in one section,
// the option of its 5.1 and 5.2 entries ("<model>_PRINT" in the pressure
// family's table; "PRINT" for the plug-ins that share one header). The six
// keys are free texts; "Precision" is also read as a number (the accuracy
// class in percent) for the report's curve and its verdict.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/plugin/record_reader.h"
#include "tvx/hart/units.h"

namespace tvx::pages {

// The weights of the report's fonts: the standard report's title is bold
// and its text normal; a plug-in may print its report the other way round.
struct ReportFonts {
    int titleWeight = 700;
    int bodyWeight = 400;
};
inline constexpr ReportFonts kStandardReportFonts{700, 400};
inline constexpr ReportFonts kBoldBodyReportFonts{400, 700};

inline constexpr std::string_view kDataFileName = "Data.tva";

// The six keys in the order the page writes them.
enum PrintHeaderKey { kTitleKey, kManufactureKey, kModelKey, kPrecisionKey, kPeopleKey, kPeopleNoKey };
inline constexpr std::array<std::string_view, 6> kPrintHeaderKeys{"Title",     "Manufacture", "Model",
                                                                  "Precision", "People",      "PeopleNo"};

// One key of the print-header page: the edit that shows and holds it, or a
// fixed value the page shows (when it has an edit) and always writes; and
// whether an empty edit asks before the write.
struct PrintHeaderField {
    std::string key;
    int edit = 0;
    std::optional<std::string> fixed = std::nullopt;
    bool required = false;
};
// The standard six, in their write order.
const std::vector<PrintHeaderField>& StandardPrintHeaderFields();

// What a transmitter field of the page shows from the device record.
enum class TransmitterText { ProductNo, SensorLimits, Range, OutputFunction, Damping };
struct TransmitterField {
    int control = 0;
    TransmitterText text = TransmitterText::ProductNo;
};
const std::vector<TransmitterField>& StandardTransmitterFields();

// Pages 5.1 and 5.2: the section of the print header in Data.tva, and the
// report's fonts (page 5.1); of page 5.2 its keys (in their write order),
// the prefix before every key, its read, the wait after a write and its
// transmitter fields. The report (5.1) reads the prefixed keys.
struct PrintHeaderOptions {
    std::string section = "PRINT";
    ReportFonts fonts = kStandardReportFonts;
    std::vector<PrintHeaderField> fields = StandardPrintHeaderFields();
    std::string keyPrefix = "";
    std::vector<int> readCommands = {12, 14, 15};
    std::chrono::milliseconds writtenWait{500};
    std::vector<TransmitterField> transmitterFields = StandardTransmitterFields();
    // Page 5.1: whether its read takes calibration blocks 0 and 1 after its
    // commands (the compensation line of the report); false: 14 and 15 alone.
    bool readsCompensationBlocks = true;
    // Page 5.2: the only controls with the edit cursor (none: the
    // template's editable controls); every other shows the page cursor.
    std::optional<std::vector<int>> editCursorControls = std::nullopt;
};

// The key as the file holds it: the options' prefix, then `key`.
std::string PrintHeaderKeyName(const PrintHeaderOptions& options, std::string_view key);
// The key of header item `k` as the file holds it: the prefix, then the key
// of the options' field at that position (a family may name it otherwise),
// or the standard name when the fields stop short of it.
std::string PrintHeaderKeyName(const PrintHeaderOptions& options, PrintHeaderKey k);

// ProgramFolder() + "Data.tva".
std::string DataFilePath();

// The texts of one section of the header, read through the one checked
// reader: "0.000" for a key missing (or the file or the section), the text
// with a backslash-n pair as a line break; a text holding a NUL, a control
// character, a line break or a byte the file does not decode
// (plugin::RecordReader::FreeText) gives "" and the refusal names the file
// and the first such key. The report prints nothing while there is one.
class PrintHeaderTexts {
public:
    explicit PrintHeaderTexts(std::string_view section);
    std::string Value(std::string_view key);
    const std::string& Refusal() const { return refusal_; }

private:
    plugin::RecordReader reader_;
    std::string refusal_;
};

// One key of the header as PrintHeaderTexts reads it ("" when damaged).
std::string PrintHeaderValue(std::string_view section, std::string_view key);

// The highest accuracy class the header holds, in percent of span.
inline constexpr double kMostPrecision = 100.0;

// The accuracy class of a "Precision" text as the report reads it: one
// whole decimal number (plugin::ParseNumber), a "%" after it allowed
// ("0.5%" is 0.5), from 0 to kMostPrecision without a minus sign; nothing
// for any other text ("0x1p4", "1e40", "0\0.5", "-5", "-0", "65536").
std::optional<double> PrecisionValue(std::string_view text);

// The accuracy class the header holds under `key` of `section`: 0 when
// the file, the section or the key is missing (the header as it starts);
// when the key is there but is no whole class (split, cut, no number), no
// value and the refusal naming the file and the key: the report judges
// nothing by a damaged class.
struct StoredPrecision {
    double value = 0.0;
    std::string refusal;
};
StoredPrecision ReadPrecision(std::string_view section, std::string_view key);

// Writes the six values into `section` of Data.tva as one save of the file
// (the earlier file read whole, the keys set, a temporary file renamed over
// it), each as typed, an empty one included; a line break is stored as
// backslash-n. Other keys and sections stay. False when the file exists but
// cannot be read, or the new file cannot be written; the old file is then
// whole.
bool WritePrintHeader(std::string_view section, const std::array<std::string, 6>& values);
// The same for any keys: {key, value} in write order, as one save.
bool WritePrintHeader(std::string_view section, std::span<const std::pair<std::string, std::string>> values);

// The transmitter texts of the header, from the device record:
//   "%.03f ～ %0.3f  <unit>" of the lower and upper sensor limit and of the
//   lower and upper range value; the damping "%.3f" followed by "S"; the
//   product number (the instrument's message) up to its terminator; the
//   output function by its name. Each is empty when a value it shows came
//   from no read of this connection (the record is the transport's).
std::string SensorLimitText(const hart::DeviceRecord& record, const hart::UnitTable& units);
std::string RangeText(const hart::DeviceRecord& record, const hart::UnitTable& units);
std::string DampingText(const hart::DeviceRecord& record);
std::string ProductNoText(const hart::DeviceRecord& record);
std::string OutputFunctionText(const hart::DeviceRecord& record);

}  // namespace tvx::pages
