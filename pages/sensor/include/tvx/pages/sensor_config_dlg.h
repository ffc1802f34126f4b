// Page 9.1, the sensor configuration: sensor type, maker, range code and
// limits (command 132); the excitation current (calibration block 16); the
// excitation mode with its ADC reference (constant current on the 2500 mV
// reference, or constant voltage from the supply); and the ADC measuring
// window (command 142), chosen from presets, typed, or taken from zero and
// full-scale readings of the live signal.
//
// Read (the page's read sequence): 14, 141, 128, then blocks 0 and 14
// (202), each after the one before; block 14's excitation code is kept. The
// write ("写入") finds what changed since the last fill, checks it
// ("数据不合理" and nothing sent), and writes up to four groups in order:
// excitation, reference and mode, sensor range, ADC window; the first group
// that fails stops the others and shows the read-failure box once. Every
// fill resets the ADC mode controls.
//
// Only the read is declared. The rest stays code because it departs from
// the pattern everywhere: the fill chooses radios, maker and range lists and
// the drive from bits of the code byte and the pattern, and the family's
// forms (level, target, Morvane) build their own fills from its steps; the
// write has its own button, compares mode boxes that are set rather than
// changed, asks before a drive or a zero above the full scale, and its
// groups read and rewrite blocks 0, 8 and 16 between their commands. The
// ReadDevice override only forgets the kept excitation code first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/number_edit.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/sensor_table.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

// A window of the constant-voltage drive's range lists: its item and its top
// (mV); the window is 0 to the top for a unipolar input, −top to top for a
// bipolar one.
struct SensorVoltageRange {
    const char* text;
    float upper;
};

// What a plug-in's page 9.1 does otherwise, on its entry.
struct SensorConfigOptions {
    // How a fitted window's pattern goes out.
    sensor::AdcSendForm windowSend = sensor::AdcSendForm::BandBitSet;
    // The constant-voltage drive: its window top (mV), the reference list's
    // second item and the question that confirms the choice.
    float constantVoltageMv = 4500.0f;
    std::string voltageItem = "VDD";
    std::string voltageQuestion = "传感器驱动为4500mV恒压驱动,ADC测量范围为0 ～ 4500 mV,是否需要改动?";
    // Whether an adaptive write asks before it takes a zero signal above the
    // full-scale signal (CheckZeroSpanSignals).
    bool askZeroAboveFull = false;
    // The Morvane family's form: the unit text that choosing a maker of the
    // metal-capacitance type shows (the limits read it without regard to case).
    std::string metalMakerUnit = "kPa";
    // The constant-voltage drive's own window lists (unipolar, bipolar). With
    // them "选择量程" stays usable under that drive, the polarity fills these
    // lists, and the chosen window is fitted for the drive's reference
    // (constantVoltageMv) as it stands, not widened. Without them (the
    // standard page) the drive has no ADC mode.
    std::vector<SensorVoltageRange> voltageUnipolar = {};
    std::vector<SensorVoltageRange> voltageBipolar = {};
    // Whether a choice of reference clears the ADC choices (polarity, the
    // range list, the mode boxes and the four limit fields) before its
    // question; "否" then restores only the reference.
    bool clearAdcOnReferenceChoice = false;
    // Whether block 254 goes only after block 8 was rewritten (the target
    // flowmeters' order); else it closes a change of reference whatever
    // became of block 8 (every step is tried).
    bool closeOnlyRewrittenBlock = false;
};
// Lumvar's page: a 4100 mV drive, the fitted pattern sent as encoded, the
// question before a zero signal above the full-scale signal.
SensorConfigOptions LumvarSensorConfigOptions();
// Morvane's page: the fitted pattern sent as encoded.
SensorConfigOptions MorvaneSensorConfigOptions();

class CSensorConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19053;

    // Sensor type radios (types 1 to 4) and the range group.
    static constexpr std::array<int, 4> kTypeRadios{19097, 19102, 19103, 19104};
    static constexpr int kMaker = 19018, kRange = 19019, kUnit = 19016;
    static constexpr int kUpperLimit = 19007, kLowerLimit = 19008;
    // Excitation group.
    static constexpr int kReference = 19044, kConstantCurrent = 19106, kConstantVoltage = 19105;
    static constexpr int kCurrentList = 19032, kManualCurrent = 19009, kVoltageField = 19017;
    // ADC group.
    static constexpr int kWindowLower = 19010, kWindowUpper = 19011;
    static constexpr int kSelectMode = 19099, kSetMode = 19100, kAdaptiveMode = 19101;
    static constexpr std::array<int, 3> kModeBoxes{kSelectMode, kSetMode, kAdaptiveMode};
    static constexpr int kPolarity = 19042, kAdcRange = 19043;
    static constexpr int kSetUpper = 19014, kSetLower = 19015;
    static constexpr int kStartAdaptive = 19039, kZero = 19013, kReadZero = 19002, kFull = 19012, kReadFull = 19003;
    static constexpr int kReadButton = 19000, kWriteButton = 19001;

    static constexpr const char* kUnreasonableText = "数据不合理";
    static constexpr const char* kZeroAboveFullQuestion = "零点信号大于满度信号，是否继续？";
    static constexpr const char* kCurrentQuestion =
        "传感器驱动为恒流驱动,ADC测量范围为-1250 ～ 1250 mV,是否需要改动?";

    explicit CSensorConfigDlg(const plugin::PageEntry& entry);

    // Handlers (also called by tests).
    void OnWrite();
    void OnReadZero() { ReadSignal(kZero); }
    void OnReadFull() { ReadSignal(kFull); }
    void OnStartAdaptive();
    void OnTypeClicked(int type);   // 1..4
    void OnMakerChange();
    void OnRangeChange();
    void OnExcitationChange();
    void OnPolarityChange();
    void OnAdcRangeChange();
    void OnReferenceChange();
    void OnModeClicked(int box);    // one of kModeBoxes

    // The code byte the range group writes for the page's selection.
    std::uint8_t SensorCodeByte() const;
    // The manual excitation field as a code: 254 (off) when empty, else
    // trunc(mA × 48.128); nothing for a text that is not such a current.
    std::optional<std::uint8_t> ExcitationCode() const;
    // The limit fields in kPa, from the unit the unit field names; an upper
    // limit not above 0 goes out as 0.0002, a lower one not below 0 as
    // −0.0002; nothing for a text that is not a number.
    std::optional<float> UpperLimitKpa() const;
    std::optional<float> LowerLimitKpa() const;
    // The instrument's excitation code as the last read or write left it.
    std::uint8_t ExcitationCodeShown() const { return excitationCode_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void SaveSettings() override;
    void GetSettings() override;

    // A family's form of the page derives from this class and overrides the
    // change test, the checks and the write where its page departs.
    // What the page compares: the limit and excitation texts, the type
    // (1..4), the maker's list position, the three mode boxes, the
    // reference's list position.
    struct Settings {
        std::string upper, lower, excitation;
        int type = 0;
        int maker = -1;
        std::array<bool, 3> modes{};
        int reference = 0;
    };
    // The first mode box whose state differs from the remembered one (0..2),
    // or -1.
    int ChangedMode() const;
    virtual bool SettingsChanged();
    virtual bool ValidateSettings() const;
    // With the option and "自适应模式" set, a full-scale signal below the zero
    // signal goes on only on "是" (caption "警告").
    bool CheckZeroSpanSignals() const;
    bool ValidateWindow(int mode) const;
    bool ValidateLimits() const;
    virtual bool WriteChangedGroups();
    // Whether a changed group would carry a value no read of this showing
    // brought, or with nothing changed whether the page shows a field no
    // read brought (a choice there could not be made): either way "写入"
    // sends nothing and shows the read-failure box.
    virtual bool ChangeCarriesUnread() const { return (RangeGroupChanged() && RangeGroupUnread()) || DriveUnread(); }
    virtual bool ShowsUnread() const { return RangeFieldsUnread() || DriveFieldsUnread(); }
    // The range group's fields, and the excitation and drive the other
    // groups are written for.
    bool RangeFieldsUnread() const;
    bool DriveFieldsUnread() const;
    // A changed excitation current over one no read brought, or a changed
    // excitation or ADC window for a drive no read brought and the user did
    // not choose.
    bool DriveUnread() const;
    bool WriteExcitation();
    bool WriteReference();
    bool WriteSensorRange();
    bool WriteAdcWindow();
    // Byte i (1 to 6) of the fitted pattern as the window write sends it:
    // the marker, byte 1 (with bit 1 set in the band-bit form), bytes 2 to
    // 5; 0 for any other i. The check byte is the XOR of the six.
    static constexpr int kAdcPatternBytes = 6;
    std::uint8_t AdcPatternByte(int i) const;
    std::uint8_t AdcPatternCheck() const;
    // Command 142 with the fitted pattern as AdcPatternByte gives it and the
    // preset window (not the achieved one).
    bool SendPresetWindow() const;
    // Block 8 rescaled after a change of reference (when block 0 says it
    // follows the reference), closed with block 254 (see
    // SensorConfigOptions::closeOnlyRewrittenBlock); block 8 is written only
    // as read in this write.
    bool RescaleReferenceBlock(double factor);
    bool WriteExcitationBlock(std::uint8_t code);
    bool RangeGroupChanged() const;
    int CheckedType() const;
    int LimitUnit() const;

    void FillMakerList(int type);
    // The type radio and the maker list of a code byte, with its maker
    // selected; the decoded byte.
    sensor::SensorCode ShowTypeAndMaker(std::uint8_t rangeCode);
    // ShowTypeAndMaker of the record's code byte; when no read brought it,
    // no type and no maker. Either way no type counts as clicked yet.
    sensor::SensorCode ShowCodeByteFromRecord();
    // The present ADC window of the record; empty where no read brought it.
    void ShowWindowFromRecord();
    // The maker list of a type (emptied for types without makers) with the
    // maker of the record's code byte selected; that maker's index, -1 for
    // none.
    int SelectMakerFromRecord(int type);
    void FillRangeListForMaker(int type, int maker);
    void SelectRangeFromRecord(int rangeIndex);
    void FillCurrentList();
    void FillAdcRangeList(int polarity);
    void SetAdcIdle(bool modeBoxesEnabled);
    // Whether the options give the constant-voltage drive range lists, and
    // whether the page shows that drive with a range chosen from them.
    bool HasVoltageRanges() const;
    bool VoltageRangeChosen() const;
    // The constant-voltage drive's ADC idle state: every field disabled,
    // "选择量程" alone enabled; and its window from the chosen range.
    void DisableAdcFieldsSelectOnly();
    void SetVoltageRangeWindow();
    void ShowDrive(bool constantVoltage);
    // The fill's first steps: no ADC mode, the excitation current, the
    // present window; and its drive from the reference bit of the record.
    void ShowModesExcitationAndWindow();
    void ShowDriveFromRecord();
    void ReadSignal(int field);
    void Refuse();
    // Whether the changed range group would carry a value no read of this
    // showing brought (the module byte, the code byte's type and maker, a
    // limit or its unit the user left as shown).
    bool RangeGroupUnread() const;

    Settings remembered_;
    Settings current_;
    int acceptedReference_ = 0;
    float presetLower_ = 0.0f;
    float presetUpper_ = 0.0f;
    std::uint8_t excitationCode_ = 254;
    bool excitationRead_ = false;   // the show's read brought excitationCode_
    bool typeChosen_ = false;       // the user clicked a type since the fill
    // The maker lists' texts from the language file, in list order.
    std::array<std::string, 4> metalMakers_;
    std::array<std::string, 3> siliconMakers_;
    controls::CNumberEdit manualEdit_, setLowerEdit_, setUpperEdit_, lowerEdit_, upperEdit_;
};

}  // namespace tvx::pages
