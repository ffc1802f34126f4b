// Page 9.1 of the displacer level instruments that configure their sensor
// bridge themselves (Vostrel): how the instrument excites the displacer's
// bridge and which window its ADC measures. Two fixed configurations,
// small signal (1.247 mA, -12.5 to 12.5 mV, gain 200) and large signal
// (1.247 mA, -25 to 25 mV, gain 100), and a custom one: the current off or
// typed in mA, and a unipolar or bipolar range whose pattern is fitted for
// the 2500 mV reference.
//
// Showing reads the window (141) and the excitation (202 record 14) without
// a box; the page shows the window of the last 141 or 142 answer and the
// last excitation code a record-14 read brought (nothing before the first).
// A write sends record 16 (201), the pattern and window (142), then reads
// both back, each only after the one before answered; the page refills in
// every case and a failure shows the routine's box. The fixed
// configurations ask first; the custom one refuses an empty current, a
// missing polarity or range, and a current the instrument cannot take,
// before anything is sent. The page does not look at the write protection
// (the instrument refuses the writes).
//
// Every text is the template's (module "level_displacer") in both
// languages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/profile.h"

namespace tvx::pages::level {

// The page's template (resources/templates/level_displacer).
inline constexpr std::string_view kDisplacerConfigModule = "level_displacer";

class CDisplacerConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19053;

    static constexpr int kSmallSignal = 19103, kLargeSignal = 19102, kCustom = 19097;
    static constexpr int kReference = 19007;
    static constexpr int kCurrentList = 19032, kCurrent = 19008;
    static constexpr int kWindowLower = 19009, kWindowUpper = 19010;
    static constexpr int kPolarity = 19042, kRange = 19018;
    static constexpr int kWriteButton = 19000;

    static constexpr const char* kReferenceText = "2500";
    static constexpr const char* kOffText = "OFF";
    static constexpr const char* kQuestionText = "确定要进行浮筒配置操作吗？";
    static constexpr const char* kQuestionCaption = "提示";
    static constexpr const char* kFixedFailedText = "   配置失败！   ";
    static constexpr const char* kCustomFailedText = "命令发送失败！";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kNoCurrentText = "请填写激励电流值";
    static constexpr const char* kNoPolarityText = "请选择极性";
    static constexpr const char* kNoRangeText = "请选择ADC范围";
    static constexpr const char* kUnreasonableText = "数据不合理";

    // A range of list 19018: its text and the bounds (mV) sent with 142.
    struct AdcRange {
        const char* text;
        float lower;
        float upper;
    };
    static constexpr std::array<AdcRange, 14> kUnipolarRanges{{
        {" -1  ~  5 mV", -1, 5},       {" -1  ~  10 mV", -1, 10},     {" -2  ~  20 mV", -2, 20},
        {" -3  ~  30 mV", -3, 30},     {" -4  ~  40 mV", -4, 40},     {" -6  ~  60 mV", -6, 60},
        {" -8  ~  80 mV", -8, 80},     {"-10  ~  100 mV", -10, 100},  {"-12  ~  120 mV", -12, 120},
        {"-15  ~  150 mV", -15, 150},  {"-30  ~  300 mV", -30, 300},  {"-50  ~  600 mV", -50, 600},
        {"-50  ~  1200 mV", -50, 1200}, {"-100 ~  2400 mV", -100, 2400},
    }};
    static constexpr std::array<AdcRange, 13> kBipolarRanges{{
        {"-5 ~ 5 mV", -5, 5},          {"-10 ~ 10 mV", -10, 10},      {"-20 ~ 20 mV", -20, 20},
        {"-30 ~ 30 mV", -30, 30},      {"-40 ~ 40 mV", -40, 40},      {"-60 ~ 60 mV", -60, 60},
        {"-80 ~ 80 mV", -80, 80},      {"-100 ~ 100 mV", -100, 100},  {"-120 ~ 120 mV", -120, 120},
        {"-150 ~ 150 mV", -150, 150},  {"-300 ~ 300 mV", -300, 300},  {"-600 ~ 600 mV", -600, 600},
        {"-1250 ~ 1250 mV", -1250, 1250},
    }};

    // The excitation code of a text of 19008: 254 for exactly "OFF", else
    // trunc(mA × 48.128) of the number the text is; nothing for a text that
    // is no number, a negative current or one whose code would pass 253.
    static std::optional<std::uint8_t> ExcitationCodeOf(const std::string& text);

    explicit CDisplacerConfigDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnSmallSignal();
    void OnLargeSignal();
    void OnCustomConfig();
    void OnPolarityChanged();
    void OnExcitationChanged();
    void OnWrite();
    // Each true when every command of its write answered; false also when
    // the question was answered No or the custom entries were refused.
    bool WriteSmallSignalConfig();
    bool WriteLargeSignalConfig();
    bool WriteCustomConfig();

    // The bounds of the chosen range of 19018 for the chosen polarity of
    // 19042; nothing without both.
    std::optional<float> RangeUpper() const;
    std::optional<float> RangeLower() const;

    // The excitation code the last record-14 read brought.
    std::optional<std::uint8_t> ExcitationCodeShown() const { return excitationCode_; }

protected:
    // 141, then 202 record 14; no box. 1 when both answered.
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    // A fixed configuration: its radio, list item, pattern bytes 1 to 5 and
    // window.
    struct FixedConfig {
        int radio;
        const char* item;
        std::uint8_t gainCode;
        float upper;
        float lower;
    };
    static const FixedConfig& SmallSignal();
    static const FixedConfig& LargeSignal();
    void ShowFixed(const FixedConfig& config);
    bool WriteFixed(const FixedConfig& config);
    // Record 16 with `code`, 142 with `pattern`, `upper`, `lower`, then 141
    // and record 14, each after the one before answered.
    bool SendConfig(std::uint8_t code, const sensor::AdcPatternBytes& pattern, float upper, float lower);
    bool ReadExcitation();
    const AdcRange* ChosenRange() const;
    void Refuse(const char* text) const;

    std::optional<std::uint8_t> excitationCode_;
};

// Page 9.1's entry: the page on its template of module "level_displacer".
plugin::PageEntry DisplacerConfigEntry(int button = 9, int sub = 1);

}  // namespace tvx::pages::level
