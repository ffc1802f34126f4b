// Page 8.2 of the Fenrow transmitter: the maker's temperature compensation
// of 2 to 10 temperatures (rows) and 1 to 3 pressures (columns). A row's
// capture button reads the present pressure and temperature (240) into its
// next cell; the read shows the table the instrument holds (220 kind 6);
// the download (manufacturer only, after a question) sends the counts, the
// three calibration pressures, every cell and the save with 222, pressures
// in kPa. The page keeps no record file. A PV unit the show's read did not
// bring names no unit, and the read and the download wait for a read that
// brings it (the read-failure box, nothing sent).
#pragma once

#include <array>
#include <cstdint>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

// One row of the table: the temperature, three pressure cells, the capture button.
struct CompRow {
    int temperature;
    std::array<int, 3> cells;
    int capture;
};

class CTempCompDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19050;
    static constexpr int kTemperatureCount = 19018, kPressureCount = 19019, kInfo = 19091;
    static constexpr std::array<int, 3> kCalPressures{19092, 19093, 19094};
    static constexpr std::array<int, 2> kUnitLabels{19021, 19022};
    static constexpr int kReadButton = 19079, kDownloadButton = 19080;
    static constexpr int kRows = 10, kColumns = 3;
    static constexpr std::array<CompRow, kRows> kTable{{
        {19007, {19008, 19009, 19010}, 19000},
        {19011, {19012, 19013, 19014}, 19001},
        {19015, {19016, 19017, 19050}, 19002},
        {19051, {19052, 19055, 19056}, 19003},
        {19057, {19058, 19059, 19060}, 19039},
        {19061, {19062, 19063, 19064}, 19040},
        {19065, {19066, 19067, 19068}, 19053},
        {19069, {19070, 19071, 19072}, 19054},
        {19073, {19084, 19085, 19086}, 19074},
        {19087, {19088, 19089, 19090}, 19075},
    }};
    static constexpr const char* kDownloadQuestion =
        "警告：只有制造商才可以进行此项操作！该操作将把新的温度补偿数据下载到仪表中，\n"
        "原有的温度补偿数据将被取消！请确认是否继续？";

    explicit CTempCompDlg(const plugin::PageEntry& entry);

    // The capture counter of a row (1 to 10): 3 (r - 1) + the column next captured.
    int Counter(int row) const { return counters_[static_cast<std::size_t>(row - 1)]; }

    void ApplyCounts();
    void OnAcquire(int row);
    void OnReadTable();
    void DownloadTempCompensation();

protected:
    void InitPage() override;
    // ResetPage: the counters restarted, the table emptied and disabled;
    // the count lists keep their choice.
    void FillControls() override;

private:
    void EmptyTable();
    void DisableTable();

    std::array<int, kRows> counters_{};
};

}  // namespace tvx::pages::fenrow
