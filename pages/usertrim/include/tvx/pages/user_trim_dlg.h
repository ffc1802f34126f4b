// Page 7.1, the user calibration: 2 to 5 points, each a collected value (the
// instrument's own reading) against the standard pressure applied, written
// through the calibration blocks (201/202). The page reads only command 15
// on showing; the present calibration is read back on its read button.
// Everything but the captions departs from the page pattern and is code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tvx/popups/value_capture_dlg.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/point_memory.h"

namespace tvx::pages {

// The options of page 7.1 on its entry: the form of its capture popup.
struct UserTrimOptions {
    popups::CaptureOptions capture;
};

class CUserTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19045;
    static constexpr int kPoints = 5;
    static constexpr std::array<int, kPoints> kCollected{19011, 19012, 19013, 19014, 19015};
    static constexpr std::array<int, kPoints> kStandard{19016, 19017, 19050, 19051, 19052};
    static constexpr std::array<int, kPoints> kAcquire{19003, 19039, 19040, 19053, 19054};
    static constexpr int kCount = 19018;
    static constexpr int kCollectedUnit = 19007, kStandardUnit = 19008, kUpper = 19009, kLower = 19010;
    static constexpr int kInfo = 19055, kPvUnit = 19056;
    static constexpr int kReadButton = 19000, kDownloadButton = 19001, kSpreadButton = 19002;

    static constexpr const char* kSpecialUnitText = "校准单位不能是Specal,建议更改主变量单位为kPa";
    static constexpr const char* kStandardText = "标定压力不合理，请重新输入 ! ! !";
    static constexpr const char* kFailedText = "用户校准失败 ! ! !";
    static constexpr const char* kReadFailedText = "读取数据失败 ! ! !";
    static constexpr const char* kNotCalibratedText = "没有经过用户校准";

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

    void OnReadCalData();
    void OnDownload();
    void OnSpreadPressures();
    void OnAcquirePoint(int point);   // 0..4
    void OnPointCountChange();

protected:
    // What a confirmed download came to: the table written, a failure (the
    // failure box and an empty state field follow), or stopped by the page
    // after its own message (the state field stays).
    enum class DownloadResult { Written, Failed, Stopped };
    // The progress and the transactions of a confirmed download of `n`
    // points (direction 0: rising collected values, 1: falling).
    virtual DownloadResult Download(int n, int direction);
    // The table's transactions, closed by the blocks of `closing` in order.
    bool DownloadSequence(int n, int direction, std::span<const std::uint8_t> closing);
    static constexpr std::array<std::uint8_t, 2> kClosingBlocks{251, 255};
    // Transactions of the table, closing blocks included, for `n` points.
    static int DownloadSteps(int n) { return n + 7; }

    // Command 15, then the reset.
    void Refresh() override;
    void InitPage() override;
    // The popup of an acquisition; tests give a scripted one.
    virtual std::optional<double> Capture();

private:
    void ResetPage();
    int PointCount() const;   // 0 without a selection
    void ShowCalPoint(int i, bool calibrated);
    void DisablePointFields();
    void OpenRows(int n);
    void Refuse(const std::string& text);
    // The checks over points 1..n.
    bool AnyPointEmpty(int n) const;
    bool StandardMonotonic(int n) const;
    bool CollectedIncreasing(int n) const;
    bool CollectedDecreasing(int n) const;
    void SavePointTexts();
    std::optional<float> CollectedValueKpa(int i) const;
    std::optional<float> StandardValueKpa(int i) const;
    // Takes the point texts and works out the values of a download of n
    // points before anything is sent; the refusal's text when a value
    // cannot be sent.
    std::optional<std::string> WorkOutPoints(int n);
    bool ReadBlock(int block, int index);
    bool WriteBlock(int block, std::uint8_t p1, std::uint8_t p2, std::optional<std::array<float, 3>> values = {});

    plugin::PointMemory memory_;
    std::vector<std::array<float, 3>> pointValues_;   // the download's points, worked out before its first write
};

}  // namespace tvx::pages
