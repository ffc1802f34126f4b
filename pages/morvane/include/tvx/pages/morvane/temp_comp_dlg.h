// Page 8.2 of the Morvane family: the standard temperature compensation
// with the family's device read (1, 0, 13 and the module data 128, keeping
// the sensor range code), read-back rows that leave the acquire buttons as
// they are, its own wording of three download texts (TempCompOptions on the
// entry), and the extension of button 19076 "扩展温度补偿".
//
// The extension derives, for each temperature row, the uncompensated
// pressures at 0.6 × span and at the span from the one measured at zero
// pressure: the span of row r is the sensor's nominal span corrected by the
// temperature coefficient of its range (section "COEFFICIENT" of Data.tva,
// % of span per °C) for the distance of T(r) from the middle row's
// temperature. It fills the table only; the standard download writes it.
#pragma once

#include <optional>
#include <string>

#include "tvx/pages/temp_comp_dlg.h"

namespace tvx::pages::morvane {

// The nominal span (kPa) of a sensor range code: 2: 1.6, 3: 7.0, 4: 37.4,
// 5: 186.8, 6: 690, 7: 2068, 8: 6890, 9: 20680, any other code 41370.
double RangeSpanKpa(int code);

// The key of a range code in section "COEFFICIENT": "2ECOEFFICIENT" ..
// "9ECOEFFICIENT", "0ECOEFFICIENT" for 10; "" for any other code.
std::string CoefficientKey(int code);

// The temperature coefficient of a range code from section "COEFFICIENT" of
// Data.tva in the program folder (0 for a code without a key). A file,
// section or key that is missing gives no coefficient but the refusal naming
// the file and the key (a coefficient is never taken as 0 for want of one);
// a value that is no whole number (plugin::ParseNumber, or one a line break
// split) gives none either, and no refusal text of its own.
struct RangeCoefficient {
    std::optional<double> value;
    std::string missing;   // the refusal of a missing file, section or key; else ""
};
RangeCoefficient LoadRangeCoefficient(int code);

// value × (1 − (t − t0) × coefficient × 0.01).
double ApplyTempCoefficient(double value, double coefficient, double t, double t0);

// The family's wording of a finished download.
std::string DoneText(int temperatures, int pressures);
// The options of the family's page 8.2: its popup and its three texts.
TempCompOptions TempCompForm();

class CTempCompDlg : public pages::CTempCompDlg {
public:
    static constexpr int kExtendButton = 19076;

    static constexpr const char* kErrorCaption = "错误";
    static constexpr const char* kBadRangeText = "错误: 传感器类型错误!";
    static constexpr const char* kBadCountText = "错误: 扩展温度点数不正确!";
    static constexpr const char* kFourTemperaturesText = "错误: 温度扩展不能为4个点!";
    static constexpr const char* kZeroPressureText = "错误: 压力标定点值必须为0!";
    static constexpr const char* kTemperatureMissingText = "错误: 扩展温度补偿, 必须填写标定温度!";
    static constexpr const char* kBadCoefficientText = "错误: 温度系数不合理!";
    static constexpr const char* kConfirmText = "提示: 确定要扩展温度补偿吗?";
    static constexpr const char* kConfirmCaption = "提示";

    explicit CTempCompDlg(const plugin::PageEntry& entry);

    // Click of 19076.
    void OnExtendTempComp();
    // True when a calibration temperature of rows 1 to `count` (1 to the
    // row count) is empty; false for any other count.
    bool CheckExtendInputs(int count) const;
    // The sensor range code of the last successful read (0 before one).
    int SensorRangeCode() const { return rangeCode_; }

protected:
    int ReadDevice() override;
    void InitPage() override;
    void ShowRowPressures(int row, int count, bool enable) override;

private:
    // One row of the table as the extension reads it; nothing in a field
    // that holds no number.
    struct Row {
        double temperature = 0;
        std::optional<double> sensor;
        std::optional<double> zeroPressure;
    };
    // The three calibration pressures and each of the first `count` rows
    // with its pressures at them, in the primary-variable unit.
    void ShowExtendedTable(int count, const double (&calPressures)[3], const Row (&rows)[kMostRows],
                           const double (&rowPressures)[kMostRows][kColumns]);
    void RefuseExtension(const char* text);

    int rangeCode_ = 0;
};

}  // namespace tvx::pages::morvane
