// Page 8.1, the multi-point linearisation the maker runs in production: a
// table of 2 to 15 points, each a collected value (the raw sensor reading,
// device variable 4) against the standard pressure applied when it was
// taken, written through the calibration blocks (202 reads, 201 writes:
// block 0 the state, 2 the count, 4 one point, 250 and 255 the close).
//
// Showing the page reads only command 15 (the entry's options may add
// more); the table is read back on the read button. The standard column can
// be spread between two limits, kept in a calibration-point file
// (CalPointFile), and after a download the range can be set to the first
// and last standard values (the range flag, range_flag.h).
//
// The template declares the captions, texts, cursor fields, the grey check
// box and the write controls (19001, 19002, 19018); everything else departs
// from the page pattern and is code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/pages/cal_point_file.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages {

// What the plug-ins of the family set for page 8.1 on its entry.
struct LinearTrimOptions {
    // The Infor.sys section of the range flag: "TRIMPRESSTOMETER <model>".
    std::string rangeFlagSection = "TRIMPRESSTOMETER Kestrin_RP";
    // Read when the page shows, in order, each even after a failed one, with
    // one read-failure box when any failed.
    std::vector<int> showCommands{15};
    // Key stem of the calibration-point file.
    std::string pointKeyStem = std::string(CalPointFile::kPressureStem);
    // The point count of the count list's first item.
    int fewestPoints = 2;
    // The read-back enables the limit edits only when it chooses a count
    // (else whenever the table is valid).
    bool limitsWithCountOnly = false;
    // A read-back count of at least the fewest points enables the spread
    // limits, whether or not the list holds it (overrides the rule above).
    bool limitsFromFewestCount = false;
    // The refusal of the special PV unit; empty: the page's own text.
    std::string specialUnitText;
    // The ids of the point-file buttons in the entry's template.
    int loadButton = 19134;
    int saveButton = 19135;
    popups::CaptureOptions capture;
    // The blocks a download writes without data after the table, in order.
    std::vector<std::uint8_t> closingBlocks{250, 255};
    // The most points: the count list loses its items past it, a read that
    // finds no table reads that many, and the rows after it are hidden.
    int mostPoints = 15;
    // A calibration block read after the show commands when all of them
    // succeeded (one progress step more), e.g. a sensor record.
    std::optional<std::uint8_t> showBlock;
    // The progress steps a download announces besides one per point (one
    // more with the range box ticked).
    int downloadSteps = 7;
    // Loading a point file resets the page first; without it the load
    // changes only the count and the rows it fills.
    bool resetBeforeLoad = true;
};

class CLinearTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kPoints = 15;
    static constexpr std::array<int, kPoints> kCollected{19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017,
                                                         19050, 19051, 19052, 19055, 19056, 19057, 19058};
    static constexpr std::array<int, kPoints> kStandard{19059, 19060, 19061, 19062, 19063, 19064, 19065, 19066,
                                                        19067, 19068, 19069, 19070, 19071, 19072, 19073};
    static constexpr std::array<int, kPoints> kAcquire{19003, 19039, 19040, 19053, 19054, 19074, 19075, 19076,
                                                       19077, 19078, 19079, 19080, 19081, 19082, 19083};
    static constexpr int kCount = 19018;
    static constexpr int kPvUnit = 19007, kUpper = 19008, kLower = 19009;
    static constexpr int kLinearised = 19084, kPointCount = 19085;
    static constexpr int kCollectedUnit = 19086, kStandardUnit = 19087;
    static constexpr int kRangeCheck = 19098;
    static constexpr int kReadButton = 19000, kDownloadButton = 19001, kSpreadButton = 19002;
    static constexpr int kLoadButton = 19134, kSaveButton = 19135;

    static constexpr const char* kSpecialUnitText = "校准单位不能是Specal,建议更改主变量单位为KPa";
    static constexpr const char* kStandardText = "标定压力不合理，请重新输入 ! ! !";
    static constexpr const char* kFailedText = "线性化失败 ! ! !";
    static constexpr const char* kReadFailedText = "读取数据失败 ! ! !";
    static constexpr const char* kRangeFailedText = "将\"标定量程\"设置为\"当前量程\"失败! ";
    static constexpr const char* kSaveFailedText = "文件保存失败!!!";
    static constexpr const char* kNoCountText = "请先选择校准点数!";
    static constexpr const char* kYesText = "是";
    static constexpr const char* kNoText = "否";
    static constexpr const char* kNoTableText = "无";
    // The unit of the collected column, and of the standard column with the
    // special PV unit.
    static constexpr const char* kRawUnitText = "Specal";
    static constexpr const char* kSpecialStandardUnitText = "kPa";
    // The file dialogs are the calibration-point file's (CalPointFileDialog).

    explicit CLinearTrimDlg(const plugin::PageEntry& entry);

    // The buttons, the count list and the check box (also called by tests).
    void ReadLinearization();
    void DownloadLinearization();
    void SpreadCalPressures();
    void SaveCalPoints();
    void LoadCalPoints();
    void OnPointCountChanged();
    void OnAcquirePoint(int point);   // 0..14
    void OnRangeCheck();

protected:
    // The entry's show commands.
    int ReadDevice() override;
    // The reset: no count, the table empty and closed, units and limits
    // from the record, the range flag, the write controls.
    void FillControls() override;
    void InitPage() override;
    // The popup of an acquisition in mode 250; tests give a scripted one.
    virtual std::optional<double> Capture();
    // After a download of n points with the range box ticked: command 35
    // from the standard values of rows 1 and n.
    virtual void SetRangeFromTable(int n);

    // After the download's checks and its progress announcement: the
    // writes, and on a failure the failure box with the state fields
    // emptied. True when the table was written; a form with a check of
    // its own before the table overrides it.
    virtual bool DownloadTable(int n, int direction);
    // The writes from the block-0 read to the closing blocks; true when all
    // succeeded. Stops at the first failed transaction.
    bool DownloadSequence(int n, int direction);
    // In the table download, between the fresh block-0 read and the final
    // block-0 write: a form's own writes after the n points (none here). It
    // tells its failures itself; the download goes on after it.
    virtual void DownloadCurve(int /*n*/) {}
    // The standard value of row i in kPa, from the texts the download took.
    std::optional<float> StandardValueKpa(int i) const;
    // The state fields (19084, 19085) emptied after a failed download.
    void ClearTableState();

    const LinearTrimOptions& Options() const;
    // The most points of the entry, within the page's rows.
    int MostPoints() const;
    // The chosen count, 0 without a selection.
    int PointCount() const;
    void EnableRow(int i, bool collected, bool standard);
    // A one-button box with the page's warning caption.
    void Refuse(const std::string& text);
    // The text of a chosen row that lacks a value.
    const std::string& EmptyPointText() const { return warnEmpty_; }

private:
    void OpenRows(int n);
    void ShowCollectedValue(int i);
    void ShowStandardValue(int i);
    bool AnyPointEmpty(int n) const;
    bool StandardMonotonic(int n) const;
    bool CollectedIncreasing(int n) const;
    bool CollectedDecreasing(int n) const;
    void SavePointTexts();
    std::optional<float> CollectedValue(int i) const;
    // Takes the point texts and works out the point blocks of a download of
    // n points before anything is sent; the refusal's text when a value
    // cannot be sent.
    std::optional<std::string> WorkOutPoints(int n);

    bool linearisationActive_ = false;
    plugin::PointMemory memory_;
    std::vector<hart::CalBlock> pointBlocks_;   // the download's points, worked out before its first write
    std::string warnEmpty_, warnMonotonic_, warnQuestion_;
    // The refusal of a damaged range flag read by the last reset; cleared
    // when the user sets the box.
    std::string rangeFlagRefusal_;
    std::array<controls::CNumberEdit, 2 * kPoints> pointEdits_;
};

}  // namespace tvx::pages
