// Page 8.1 of the torque-tube room: the working parameters of the displacer
// and the torque tube. Showing reads the displacer (144) and blocks 17 to
// 21 and 23 to 25 of 202 (block 22 never), quietly stopping at the first
// failure. A field, list or G mode is filled only from a read of this
// showing: what the show did not read stays empty or unchosen, and a
// changed group whose write would carry such a value (a value the page
// sends "as read") is refused with the read-failure box before anything
// is sent, unless the user typed or chose every value of it.
//
// The densities shown follow the measurement type (level: the working and
// the design density; interface: the heavy and light of both; density:
// none; any other type is shown as level). The G value is either corrected
// by the instrument from the tube material (1 to 4) and the tube
// temperature, acquired or typed ("G值自动温补"), or typed by hand
// ("G值人工输入", 0.2 to 2); the calibrated G value is shown with its range
// hint, black in range and red outside.
//
// "写入" checks the input (the first refusal in a warning box, nothing
// sent), then writes each changed group in this order, every group tried
// and one "命令发送失败!" at the end when any failed: the weights (block
// 21), the two coefficients (17, 18), the design densities (23), the
// working parameters (145), the G settings (hand-entered: block 20; else
// block 20, then 25, then 24, stopping at the first failure); then the page
// is filled again from the record. A value the page put into a field and
// the user left as it stands goes out exactly as read. The page keeps its
// template's texts in both languages.
//
// The read, the checks and the groups with their writes are declared; the
// fill stays code: which density fields show, and what the G field holds,
// follow the measurement type and the G mode the user picks after the
// fill, and a value put there by such a choice must still go out exactly
// as read (Put remembers it with its text, which no fill of a record field
// does).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tvx/hart/families/pressure_record.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::corvel {

class CDisplacerParamDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kWriteButton = 19000, kReadButton = 19001;
    static constexpr int kHeight = 19008, kFullWeight = 19007, kZeroWeight = 19013;
    static constexpr int kLowCoef = 19009, kHighCoef = 19010;
    static constexpr int kMeasureType = 19047, kTypeText = 19014;
    static constexpr int kWorkingDensity = 19050, kHeavyDensity = 19012, kLightDensity = 19016;
    static constexpr int kDesignDensity = 19051, kDesignHeavy = 19052, kDesignLight = 19015;
    static constexpr int kCalibratedG = 19017, kGHint = 19125, kCoefNote = 19142;
    static constexpr int kAutoG = 19097, kManualG = 19102;
    static constexpr int kMaterial = 19018, kMaterialLabel = 19031;
    static constexpr int kTubeTemperature = 19046, kTubeTemperatureLabel = 19129;
    static constexpr int kInput = 19011, kInputLabel = 19027;

    static constexpr const char* kGInRangeHint = "提示：扭力管G值 范围为 0.2 ~ 2。";
    static constexpr const char* kGOutOfRangeHint = "提示：校准G值不合理，合理范围为 0.2 ~ 2。";
    static constexpr const char* kTemperatureLabel = "输入温度：";
    static constexpr const char* kGLabel = "输入G值：";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kWriteFailedText = "命令发送失败!";
    static constexpr const char* kCoefficientText = "数据不合理 ! ! !";

    explicit CDisplacerParamDlg(const plugin::PageEntry& entry);

    void OnAutoGValue();
    void OnManualGValue();
    void OnMeasureTypeChanged();
    void OnTubeTemperatureChanged();

protected:
    void FillControls() override;
    void InitPage() override;

private:
    // A good answer of a read's step: its source is read in this showing.
    bool Note(int source);
    // A value into a field as the page shows it, remembered with its text,
    // when its source (the command 144 or the block) was read in this
    // showing; else the field is emptied.
    void Put(int control, double value, int decimals, int source);
    // The field's value: the one put there while its text stands, else the
    // text as a number a float holds (nothing for any other text).
    std::optional<float> Value(int control) const;
    // The field's value, else the record's value of `source` when this
    // showing read it; nothing when neither is known.
    std::optional<float> FieldOr(int control, int source, float read) const;
    std::optional<float> Held(int source, float read) const {
        return Read(source) ? std::optional<float>(read) : std::nullopt;
    }
    bool Read(int source) const { return read_.contains(source); }
    // Whether the show read 144 and every block of the page.
    bool ReadWhole() const;
    // Empty for want of a read and not touched since.
    bool LeftUnread(int control) const;
    int TubeTemperatureItem() const;
    // Shows the density fields of a measurement type (0 level, 1
    // interface, 2 density) and refills them from the record.
    void ShowDensities(int measureType);
    void ShowAutoControls(bool shown);
    void ShowGHint();
    // 19011 enabled as the G mode and the temperature option say (and never
    // while the instrument is write-protected).
    void EnableInput();
    bool Automatic() const;
    bool Refuse(const char* text) const;
    bool AnyChanged(std::initializer_list<int> controls) const;
    bool AnyGroupChanged() const;
    // The checks of the typed numbers, then (after the unread groups) of
    // the G settings' choices.
    bool ValidFields() const;
    bool ChoicesMade() const;

    // What each group writes; nothing when a value of it is not known.
    struct Working {
        float height = 0.0f, densityA = 0.0f, densityB = 0.0f;
        std::uint8_t type = 0;
    };
    std::optional<hart::CalBlock> WeightsBlock() const;
    std::optional<hart::CalBlock> CoefficientBlock(std::uint8_t block, int control) const;
    std::optional<hart::CalBlock> DesignBlock() const;
    std::optional<Working> WorkingParameters() const;
    std::optional<std::vector<hart::CalBlock>> GBlocks() const;
    static hart::CalBlock Block(std::uint8_t block, std::uint8_t param1, std::uint8_t unit1, float value1,
                                std::uint8_t unit2 = 0, float value2 = 0.0f, std::uint8_t unit3 = 0,
                                float value3 = 0.0f);
    bool WriteBlock(const std::optional<hart::CalBlock>& block);
    bool WriteWorkingParameters();
    bool WriteGValueSettings();

    struct Shown {
        std::string text;
        double value = 0.0;
    };
    std::map<int, Shown> shown_;
    // The sources read in this showing (144 and the block numbers), and
    // the blocks a write's echo has since filled.
    std::set<int> read_;
};

}  // namespace tvx::pages::corvel
