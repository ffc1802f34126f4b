// The Morvane family's form of page 8.1, the multi-point linearisation: 3
// to 15 points, the point-file buttons 19133 (load) and 19134 (save), the
// range after a download taken from the typed limits, and two buttons that
// extend a few measured points into a full table by a least-squares fit
// (data_extension.h):
//   19138  positive: 3 to 13 points become 11 or 15 rows;
//   19139  positive/negative: 3 to 8 points from zero become 15 rows.
// The extension only fills the page's rows; a download writes them.
//
// Its range flag lives in [TRIMPRESSTOMETER Morvane] of Infor.sys for every
// plug-in of the family, so that they share one flag.
#pragma once

#include "tvx/pages/data_extension.h"
#include "tvx/pages/linear_trim_dlg.h"

namespace tvx::pages::morvane {

// The options of the family's 8.1 entry.
LinearTrimOptions LinearTrimForm();

class CMorvaneLinearTrimDlg : public CLinearTrimDlg {
public:
    static constexpr int kFamilyLoadButton = 19133, kFamilySaveButton = 19134;
    static constexpr int kExtendPositiveButton = 19138, kExtendPosNegButton = 19139;
    static constexpr int kFewestPoints = 3;

    static constexpr const char* kRangeFlagSection = "TRIMPRESSTOMETER Morvane";
    static constexpr const char* kSpecialUnitText = "校准单位不能是Specal,建议更改主变量单位为kPa";
    static constexpr const char* kExtendQuestion = "确定要扩展当前线性化吗?";
    static constexpr const char* kPosNegQuestion = "提示: 确定要扩展当前正负压数据吗?";
    static constexpr const char* kTooManyPositive = "提示: 当前不支持14点以上扩展!";
    static constexpr const char* kTooManyPosNeg = "错误: 当前的点数不能超过8个点!";
    static constexpr const char* kZeroPointText = "提示: 第1个点数据必须是0点数据!";
    static constexpr const char* kNoFitText = "错误: 标定压力值不合理，无法扩展!";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kNoteCaption = "提示";
    static constexpr const char* kErrorCaption = "错误";
    // The most points of each extension.
    static constexpr int kMostPositive = 13;
    static constexpr int kMostPosNeg = 8;

    explicit CMorvaneLinearTrimDlg(const plugin::PageEntry& entry);

    // The two extension buttons (also called by tests).
    void OnExtendPositive();
    void OnExtendPosNeg();
    // The result in rows 1 to rows, "%f", those rows enabled and the count
    // chosen; the rows after it keep their texts.
    void ShowExtendedTable(const ExtendedTable& table);

protected:
    void InitPage() override;
    // Command 35 from the typed upper and lower limits.
    void SetRangeFromTable(int n) override;

private:
    void ExtendPositiveData(int n);
    // Rows 1 to n as numbers; a row that lacks a value is refused.
    std::optional<PointTable> MeasuredRows(int n);
    void ShowOrRefuse(const std::optional<ExtendedTable>& table);
};

}  // namespace tvx::pages::morvane
