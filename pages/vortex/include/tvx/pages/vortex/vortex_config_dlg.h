// Page 8.2 of the vortex flowmeters: the vortex sensor's configuration
// (medium, bore, the four signal channels X0 to X3, maximum and minimum
// frequency, maximum amplification, the K value of block 11 and, in the
// full form, the mode and the pulses per m3 with their pulse factor).
//
// Showing reads 150 and block 11 (two steps, one box at the first failure)
// and fills also after a failure. A bore and a medium chosen apply a preset
// to the edits, nothing is sent; "写入" writes what changed since the last
// fill: bore and medium (149/21, 149/22, 150 with 20; the first failure
// ends the step), then the working parameters (149/17) only without an
// earlier failure, then the K value (201 block 11) and the pulses (149/23)
// whatever happened before, one "     命令发送失败！    " box when any
// failed. A frequency or amplification outside 16 signed bits, a K value or
// pulses value that is no number, is refused before anything is sent.
//
// The presets: the language file's ("VORTEX_CONFIG_COUNT" / "COUNT", at
// most 100, sections "VORTEX_CONFIG_<n>"), read through the checked reader
// once when the window is made; the full form takes the presets file
// "涡街参数.txt" of the program folder instead when it is there, and
// "编辑配置信息" makes the default file from the language presets and runs
// the editor on it (the program folder's Infor.sys [EDITOR] "Command",
// else the desktop's opener and a box that holds the page until the
// editing is done), then loads the presets again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::vortex {

// What sets the two forms of the page apart (the page's options).
struct VortexConfigOptions {
    // The mode list and the pulse output (19032, 19011, 19012; 149/23),
    // the presets file, and the protection rule (lists, channel boxes,
    // edits and "写入" disabled while the instrument is write-protected).
    bool fullForm = true;
    // The bore list selects the instrument's bore when it is below this
    // (0: below the number of presets read).
    int boreLimit = 30;
    // Choosing the instrument's own bore and medium shows its values again.
    bool ownPairRefills = false;
    // The request length of the one-parameter write.
    std::size_t parameterRequestBytes = 14;
};

// One preset: the bore's name and, per medium, the four channels and the
// working parameters as texts for the edits.
struct VortexPreset {
    std::string bore;
    struct Values {
        std::array<bool, 4> channels{};   // X0 to X3
        std::string maxFrequency, minFrequency, amplification, kValue;
        std::string modeText, pulses;     // the presets file's only
        bool fromFile = false;
        // False for a presets file's section with a number missing or
        // damaged: it applies nothing.
        bool usable = true;
    };
    Values gas, liquid;
    // False for a language preset with a damaged value: listed, never applied.
    bool usable = true;
};

// The presets of the language file (`file`, section "VORTEX_CONFIG_COUNT"
// key "COUNT", then "VORTEX_CONFIG_1" on): a missing count gives none, at
// most 100 are read; a damaged count gives none and a damaged value leaves
// its preset out of use (`refusal` names the file and the key).
inline constexpr std::size_t kMostVortexPresets = 100;
std::vector<VortexPreset> LanguagePresets(const std::string& file, std::string& refusal);
// The presets file's: sections "配置1" to "配置30" whatever the count says,
// gas ("介质类型" holding "气体") and liquid by position. A section the file
// lacks reads as "0.000" texts; one it holds with a number missing or
// damaged is kept out of use, and `refusal` names the file and the first
// such key.
inline constexpr int kPresetFileSections = 30;
inline constexpr const char* kPresetFileName = "涡街参数.txt";
std::vector<VortexPreset> FilePresets(const std::string& file, std::string& refusal);
// The default presets file: the note, the count "30", the gas sections
// "配置1" to "配置15" and the liquid ones "配置16" to "配置30" from the first 15
// presets (an entry past them empty, its channels off, its numbers 0).
std::string DefaultPresetFileText(const std::vector<VortexPreset>& presets);

class CVortexConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19050;
    static constexpr int kBoreList = 19018, kMediumList = 19019, kModeList = 19032;
    static constexpr int kChannels[4] = {19098, 19099, 19100, 19101};
    static constexpr int kMaxFrequency = 19007, kMinFrequency = 19008, kAmplification = 19009;
    static constexpr int kKValue = 19010, kPulses = 19011, kPulseFactor = 19012;
    static constexpr int kWriteButton = 19001, kEditButton = 19002;
    static constexpr const char* kCreateQuestion = "提示: 当前配置文件不存在, 是否创建?";
    static constexpr const char* kCreateFailedText = "错误: 文件创建失败!";
    static constexpr const char* kEditingDoneZh = "编辑完成后关闭";
    static constexpr const char* kEditingDoneEn = "Close this box when the editing is done";
    static constexpr const char* kChannelQuestion = "提示: 更改此配置可能导致变送器工作异常, 确定要更改吗?";
    static constexpr const char* kWriteFailedText = "     命令发送失败！    ";
    static constexpr const char* kUnreasonableText = "数据不合理 ! ! !";

    explicit CVortexConfigDlg(const plugin::PageEntry& entry);

    const std::vector<VortexPreset>& Presets() const { return presets_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void SaveSettings() override;
    void GetSettings() override;
    bool ValidateInput() override;
    int CountChangedItems() override;
    void WriteChanges() override;

private:
    struct Settings {
        int bore = -1, medium = -1, mode = -1;
        std::array<int, 4> channels{};
        std::string maxFrequency, minFrequency, amplification, kValue, pulses;
        bool operator==(const Settings&) const = default;
    };
    void LoadPresets();
    void OnPresetSelected();
    void ApplyPreset(int bore, int medium);
    void OnChannel(int index);
    // "编辑配置信息": the default file made when there is none (after a
    // yes), the editor run and waited for, the presets loaded again (the
    // bore list keeps its names).
    void OnEditPresets();
    void OnPulseFactorTyped();
    void OnPulsesTyped();
    void EnableControls();
    bool BoreOrMediumChanged() const;
    bool WorkingParametersChanged() const;

    VortexConfigOptions options_;
    std::vector<VortexPreset> presets_;
    Settings remembered_, entered_;
    // The checked numbers of the last ValidateInput.
    int maxFrequency_ = 0, minFrequency_ = 0, amplification_ = 0;
    float kValue_ = 0.0f, pulses_ = 0.0f;
    bool filling_ = false;
};

}  // namespace tvx::pages::vortex
