// Page 8.2 of the vortex flowmeters: the vortex sensor's configuration
// (medium, bore, the four signal channels X0 to X3, maximum and minimum
// frequency, maximum amplification, the K value of block 11 and, in the
// full form, the mode and the pulses per m3 with their pulse factor).
//
// Declared in its constructor: the read (150, then block 11: an answer for
// another block is a failure; one box at the first failure), the fills (a
// field shows what an answer of this connection brought and no read since
// took back; else it stays empty, a list without a selection, a channel box
// clear) and the edit groups of "写入": bore and medium (149/21, 149/22,
// 150 with 20; the first failure ends the step), then the working
// parameters (149/17) only without an earlier failure, then the K value
// (201 block 11) and the pulses (149/23) whatever happened before, one
// "     命令发送失败！    " box when any failed. A changed group that would
// carry a value neither read in this showing nor typed or chosen (a preset
// counts as chosen), or a K value typed over one no read brought (its write
// rewrites the block), refuses the whole update with the read-failure box
// before anything is sent. A frequency or amplification outside 16 signed
// bits, a K value or pulses value that is no number, is refused with
// "数据不合理 ! ! !" when its group changed. The full form's template
// disables the lists, channel boxes, edits and "写入" under write
// protection.
//
// What stays as code, because no declaration gives it: the presets, which
// put values into the edits and boxes that count as chosen (so the page
// keeps, control by control, what a preset chose or emptied since the last
// fill, and its groups' own record stands for their controls' fills); the
// presets file and its editor; the channel question; the live conversion
// between the pulses and the pulse factor, which takes no text a fill or a
// preset puts there.
//
// The presets: the language file's ("VORTEX_CONFIG_COUNT" / "COUNT", at
// most 100, sections "VORTEX_CONFIG_<n>"), read through the checked reader
// once when the window is made; the full form takes the presets file
// "涡街参数.txt" of the program folder instead when it is there and yields a
// section, and "编辑配置信息" makes the default file from the language
// presets and runs the editor on it (the program folder's Infor.sys
// [EDITOR] "Command", else the desktop's opener and a box that holds the
// page until the editing is done), then loads the presets again. Every
// value of a preset is checked as it is read: a text of a closed set is
// one of the set, a name holds no control character or undecodable byte, a
// number passes the check its field gives a typed one. A preset with a
// value that fails is named when the presets load and again when it is
// chosen; it applies nothing and empties the fields a preset fills, so
// that nothing of another preset is left to write. A bore and a medium
// chosen apply a preset to the edits; nothing is sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::vortex {

// What sets the two forms of the page apart (the page's options).
struct VortexConfigOptions {
    // The mode list and the pulse output (19032, 19011, 19012; 149/23) and
    // the presets file (the full form's template holds the protection rule).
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
        // The presets file's only: the mode (its list's index) and the pulses.
        int mode = -1;
        std::string pulses;
        bool fromFile = false;
        // False for a presets file's section that is missing or holds a
        // value missing or damaged: it applies nothing, and `refusal` says
        // why.
        bool usable = true;
        bool present = true;
        std::string refusal;
        // The section's bore name ("" when it could not be read).
        std::string bore;
    };
    Values gas, liquid;
    // False for a language preset with a damaged value: listed, never
    // applied; `refusal` names the file, the section and the key.
    bool usable = true;
    std::string refusal;
};

// The presets of the language file (`file`, section "VORTEX_CONFIG_COUNT"
// key "COUNT", then "VORTEX_CONFIG_1" on): a missing count gives none, at
// most 100 are read; a damaged count gives none and a damaged value leaves
// its preset out of use (`refusal` names the file and the key of each, one
// line a preset). A channel is "TRUE" or "FALSE" (on when missing), a
// frequency or amplification a whole number of 16 signed bits.
inline constexpr std::size_t kMostVortexPresets = 100;
std::vector<VortexPreset> LanguagePresets(const std::string& file, std::string& refusal);

// The presets file: sections "配置1" to "配置15" the gas halves, "配置16" to
// "配置30" the liquid halves, section k + 15 the liquid half of the preset
// whose gas half is section k, whatever the count says. Each value is one
// of its closed set ("介质类型" "气体" in a gas section and "液体" in a liquid
// one, "模式" one of the mode list's items, a channel "打开" or "关闭"), the
// bore a whole name (the liquid half's that of its gas half), a frequency
// or amplification a number of 16 signed bits, the K value and the pulses
// numbers. A missing key or a value that fails puts its section out of use;
// a missing section is no preset. The presets run to the last preset with a
// section in the file; none when the file holds no such section.
inline constexpr int kPresetFileSections = 30;
inline constexpr const char* kPresetFileName = "涡街参数.txt";
struct PresetFile {
    bool readable = false;
    std::vector<VortexPreset> presets;
    // The sections out of use, one line each; "" when there is none.
    std::string refusal;
};
PresetFile FilePresets(const std::string& file);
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
    // When the editor cannot start (the program named, the failure after it).
    static constexpr const char* kNoEditorZh =
        "无法打开配置文件: 编辑器无法启动。请在程序目录的 Infor.sys 中设置 [EDITOR] Command "
        "(编辑器程序及其参数, 例如 Command=/usr/bin/gedit), 或安装 xdg-utils。";
    static constexpr const char* kNoEditorEn =
        "The presets file cannot be opened: the editor cannot start. Set [EDITOR] Command in the program "
        "folder's Infor.sys (an editor program and its arguments, for example Command=/usr/bin/gedit), or "
        "install xdg-utils.";

    explicit CVortexConfigDlg(const plugin::PageEntry& entry);

    const std::vector<VortexPreset>& Presets() const { return presets_; }

protected:
    // The fill of the declarations; what a preset chose or emptied belongs
    // to the showing before it.
    void FillControls() override;
    void InitPage() override;

private:
    void LoadPresets();
    void OnPresetSelected();
    void ApplyPreset(int bore, int medium);
    // A preset that cannot apply: the fields a preset fills emptied.
    void EmptyPresetFields(bool withFileFields);
    void OnChannel(int index);
    // "编辑配置信息": the default file made when there is none (after a
    // yes), the editor run and waited for, the presets loaded again (the
    // bore list keeps its names).
    void OnEditPresets();
    void OnPulseFactorTyped();
    void OnPulsesTyped();
    // An edit's text put by the page (a preset), kept to tell a typed text
    // from it.
    void Place(int id, const std::string& text);
    // Whether the control's entry is known: shown as read (and not emptied
    // since), chosen (a preset, a list, a channel box confirmed) or, in an
    // edit, typed over what the page put there.
    bool Known(int id, const plugin::Entries& entries) const;

    VortexConfigOptions options_;
    std::vector<VortexPreset> presets_;
    std::set<int> chosen_, emptied_;
    std::map<int, std::string> placed_;
    bool filling_ = false;
};

}  // namespace tvx::pages::vortex
