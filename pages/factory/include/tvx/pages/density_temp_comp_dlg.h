// The medium temperature compensation page (dialog 19046): a table of 2 to
// 10 points, each a temperature (degC) and the medium's density at it (a
// third column where the form has one), which the instrument keeps in its
// records 4 (the count) and 11 (one point per index).
//
//   Read (19000):      record 0 (bit 0x02 of the first byte: compensated),
//                      record 4 when it was read, then record 11 of every
//                      point (ten without a compensation or for a count past
//                      ten); a point that cannot be read stays empty.
//   Download (19001):  the used rows checked (none empty or not a number,
//                      no density below 0, the temperatures strictly
//                      rising or falling), the
//                      question, then record 0 with the form's mask, record
//                      4, record 11 of every point, record 0 again with the
//                      compensation flag and the direction (bit 0x04 of the
//                      second byte for falling), records 249 and 255; the
//                      first failure ends it with "温度补偿失败 ! ! !".
//   Spread (19039):    the temperatures evenly between the two limits.
//   File (19002/19003): the table's texts through a CompTableFile; a file
//                      that cannot be read leaves the page as it was, a
//                      used density below 0 is refused by name.
//
// What a family's form changes stands in the entry's DensityCompOptions:
// the columns, the first byte's mask, the shown unit against the stored
// one, the medium text, which columns the instrument uses and which a used
// row needs, a read it refuses, where record 4's count lands, what showing
// the page reads, whether a failure of that read shows a box, and whether
// showing resets the page.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/comp_table_file.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages {

// How a form shows the medium and converts the second column.
struct DensityMedium {
    std::optional<std::string> name;  // 19012 ("气体", "液体", "未知"; none: its text stays)
    std::string unit;            // the unit label 19119
    double shownPerStored = 1.0; // the shown value is the stored one times this
    double storedPerShown = 1.0; // and the value sent is the typed one times this
};

struct DensityCompOptions {
    // The table's columns: 2 (temperature, density) or 3, the third on the
    // fields of `thirdColumnFields` of the form's template.
    int columns = 2;
    std::array<int, CompTableFile::kRows> thirdColumnFields{};
    // Kept of record 0's first byte before the table goes out (the
    // compensation and the zero trim cleared).
    std::uint8_t firstMask = 0xDD;
    // The medium's text, unit label and conversion, from the record. The
    // default is the target flowmeters' (gas in kg/m3, liquid in g/cm3).
    std::function<DensityMedium(const hart::DeviceRecord&)> medium;
    // The leading columns the record's instrument uses: a read shows them,
    // a count enables them (none set: every column; 0: none).
    std::function<int(const hart::DeviceRecord&)> columnsInUse;
    // The leading columns a used row must hold a number in (none set: every
    // column). A further column may stay empty (sent as 0.0) but may not hold
    // a text that is no number.
    std::function<int(const hart::DeviceRecord&)> columnsRequired;
    // A read the form refuses for the record's instrument: its box, shown in
    // place of any command.
    std::function<std::optional<plugin::PageBox>(const hart::DeviceRecord&)> readRefusal;
    // A read empties the table and disables it first (else the fields keep
    // their state).
    bool disableBeforeRead = true;
    // Where the decoders put record 4's count (none: the target flowmeters'
    // calibration-medium byte).
    std::uint8_t& (*heldCount)(hart::DeviceRecord&) = nullptr;
    // Read on every show before the reset, progress over them, the
    // read-failure box on a failure (none: showing reads nothing).
    std::vector<int> showCommands;
    // A failed show read shows the read-failure box (else it is silent, and
    // until a show read succeeds the page knows no medium: "未知", no unit
    // label, the densities shown and written as stored).
    bool showFailureBox = true;
    // Showing the page resets it (the plug-ins whose entry shows it).
    bool resetOnShow = true;
    // A button of each row (0: none) enabled and disabled with its row's
    // fields; what it does is the form's.
    std::array<int, CompTableFile::kRows> rowButtons{};
    // The rows a count change opens, and a row's capture takes, without a
    // count chosen (the sensor form: row 0); the download, the spread and
    // the save still need a chosen count.
    int rowsWithoutCount = 0;
    // The second and third columns are densities and take no value below 0
    // (nor -0): a used row typed so is refused at the download, one a file
    // gives is refused by name at the load (false: the second column is a
    // sensor value, of any sign).
    bool unsignedDensities = true;
};

// The target flowmeters' medium by the medium byte of the target data.
DensityMedium TargetDensityMedium(const hart::DeviceRecord& record);

class CDensityTempCompDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19046;
    static constexpr int kRows = CompTableFile::kRows;
    static constexpr int kRead = 19000, kDownload = 19001, kLoadFile = 19002, kSaveFile = 19003;
    static constexpr int kSpread = 19039, kCount = 19042;
    static constexpr int kMedium = 19012, kState = 19007, kPointCount = 19008, kUnitLabel = 19119;
    static constexpr int kTemperatureUnit = 19009, kUpper = 19010, kLower = 19011;
    static constexpr std::array<int, kRows> kTemperatures{19143, 19144, 19145, 19146, 19147,
                                                          19148, 19149, 19150, 19151, 19152};
    static constexpr std::array<int, kRows> kDensities{19153, 19018, 19019, 19020, 19021,
                                                       19022, 19023, 19024, 19025, 19026};
    static constexpr std::uint8_t kCompensatedFlag = 0x02, kFallingFlag = 0x04;
    static constexpr std::uint8_t kStateRecord = 0, kCountRecord = 4, kPointRecord = 11;
    static constexpr std::uint8_t kEndRecord = 249, kCloseRecord = 255;
    static constexpr const char* kFailedText = "温度补偿失败 ! ! !";
    static constexpr const char* kUnreasonableText = "数据不合理 ! ! !";
    static constexpr const char* kNegativeDensityText = "密度数据不合理 ! ! !";
    static constexpr const char* kFileFailedText = "文件保存失败!!!";

    explicit CDensityTempCompDlg(const plugin::PageEntry& entry);

    // The start state: the table emptied and disabled, the medium shown,
    // no count chosen, the limits "70" and "-20", the state emptied.
    void ResetPage();

    // Handlers (also called by tests).
    void OnRead();
    void OnDownload();
    void OnPointCountChanged();
    void OnSpreadTemperatures();
    void OnLoadFile();
    void OnSaveFile();

    // The chosen count (index + 2), 0 without a choice.
    int PointCount();
    // The rows open for entry and capture: the chosen count, or without one
    // DensityCompOptions::rowsWithoutCount.
    int OpenRowCount();
    // A used row holds an empty field, or one that is not a number, in a
    // column the form needs, or a text that is no number in any other.
    bool HasEmptyPoint(int count);
    // A used row's density (the second or third column of a form whose
    // densities are unsigned) holds a number below 0 or -0.
    bool HasNegativeDensity(int count);
    bool TemperaturesAscending();
    bool TemperaturesDescending();
    void ClearPointFields();
    void DisablePointFields();
    // The typed temperature of a row, and its density in the stored unit
    // (kg/m3); nothing for an empty text or one that is no number.
    std::optional<float> PointTemperature(int index);
    std::optional<float> PointDensity(int index);
    // The three-column forms' names of the second and third column's value
    // (the third as typed, nothing for an empty text or one that is no
    // number).
    std::optional<float> PointHeavyDensity(int index) { return PointDensity(index); }
    std::optional<float> PointLightDensity(int index);
    // The row's fields and its button enabled (or disabled).
    void EnableRow(int index, bool enable);
    // Point `index` of the record's table into its row, enabled when `enable`.
    void ShowPoint(bool enable, int index);

    // The field ids of column `column` (0 temperature, 1 density, 2 the
    // third column where the template has one).
    std::array<int, kRows> ColumnFields(int column) const;

protected:
    void InitPage() override;
    void Refresh() override;
    // The show's read (DensityCompOptions::showCommands): 1 on success.
    int ReadDevice() override;

private:
    const DensityCompOptions& Options() const;
    DensityMedium Medium() const;
    int Columns() const;
    // The leading columns in use and required for the record as it stands.
    int ColumnsInUse() const;
    int ColumnsRequired() const;
    std::uint8_t& HeldCount();
    // The typed number of a field; nothing for an empty or non-numeric text.
    std::optional<double> FieldNumber(int id);
    void Warn(const std::string& text);
    // The download's transactions; false at the first failure.
    bool DownloadTable(int count, bool falling);
    // What the density conversion depends on: the medium's factors and the
    // instrument.
    plugin::ConversionKey ValueKey() const;
    // A field's value to send: as read while its text is the one a read
    // showed under the same key, else its number times `storedPerShown`.
    std::optional<float> SentValue(int id, double storedPerShown);

    std::array<std::string, 3> trimWarnings_;
    plugin::PointMemory memory_;   // the values a read showed, forgotten at every reset and read
    bool mediumUnknown_ = false;    // the last silent show read failed
};

}  // namespace tvx::pages
