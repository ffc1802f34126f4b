#include "tvx/pages/vortex/vortex_config_dlg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "controls/message_box.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/record_reader.h"
#include "tvx/texts/texts.h"
#include "list_rows.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/process/process.h"
#include "ui/app.h"

namespace tvx::pages::vortex {

namespace {

using list_rows::Printed;
using hart::DeviceRecord;
using Layouts = hart::VortexLayouts<DeviceRecord>;

constexpr std::uint8_t kBoreParameter = 21;
constexpr std::uint8_t kMediumParameter = 22;
constexpr std::uint8_t kPulsesParameter = 23;
constexpr std::uint8_t kReadBackAfterChange = 20;
constexpr int kGasMedium = 1;
// The channel bits of X0 to X3.
constexpr std::uint8_t kChannelBits[4] = {0x08, 0x04, 0x02, 0x01};

// 1 / value as `format`, empty where there is no such number.
std::string Reciprocal(const char* format, std::optional<double> value) {
    if (!value || *value == 0.0 || !std::isfinite(1.0 / *value)) return {};
    return Printed(format, 1.0 / *value);
}

// The mode list's items, in their order: a presets file's "模式" is one of them.
constexpr std::array<std::string_view, 4> kModeTexts{"涡街模式:0", "旋进模式:1", "备用模式:2", "备用模式:3"};
// A channel's texts in a presets file (off, on) and in a language file.
constexpr std::array<std::string_view, 2> kChannelTexts{"关闭", "打开"};
constexpr std::array<std::string_view, 2> kLanguageChannelTexts{"FALSE", "TRUE"};

// The position of `text` in `set`; -1 when it is none of them.
template <std::size_t N>
int ChoiceOf(std::string_view text, const std::array<std::string_view, N>& set) {
    for (std::size_t k = 0; k < N; ++k)
        if (text == set[k]) return static_cast<int>(k);
    return -1;
}

// A whole 16-bit signed number, as the edits must hold them.
std::optional<int> SignedWord(std::string_view text) {
    const std::optional<double> v = plugin::ParseNumber(text);
    if (!v || *v < -32768.0 || *v > 32767.0) return std::nullopt;
    return static_cast<int>(std::trunc(*v));
}

// The refusals of a preset's section that is out of use.
std::string PresetMissingKeyText(std::string_view file, std::string_view section, std::string_view key) {
    return "文件 " + std::string(file) + " 的 [" + std::string(section) + "] 缺少 " + std::string(key) +
           "，该配置不能使用。";
}
std::string PresetBrokenValueText(std::string_view file, std::string_view section, std::string_view key) {
    return "文件 " + std::string(file) + " 的 [" + std::string(section) + "] 中的 " + std::string(key) +
           " 不是可用的值，该配置不能使用。";
}
std::string PresetMissingSectionText(std::string_view file, std::string_view section) {
    return "文件 " + std::string(file) + " 中没有 [" + std::string(section) + "]，该配置不能使用。";
}
constexpr const char* kNoFileSectionText = "中没有可用的配置，使用语言文件中的配置。";
std::string PresetCutFileText(std::string_view file, std::string_view line) {
    return "文件 " + std::string(file) + " 在 \"" + std::string(line) + "\" 处被截断，其后的配置不能使用。";
}

// The last line of a file that ends without a line break and reads as no
// entry, comment or whole section name ("[配置" and no more): the file was
// cut there, and the sections after it are lost. "" when there is none;
// an entry cut short is its section's own refusal.
std::string CutLastLine(const ini::IniDocument& document) {
    const std::string text = document.Serialize();
    if (text.empty() || text.back() == '\n') return "";
    std::string_view line(text);
    line.remove_prefix(std::min(line.size(), line.rfind('\n') + 1));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == ';' || line.find('=') != std::string_view::npos) return "";
    if (line.front() == '[' && line.find(']') != std::string_view::npos) return "";
    // Shown in the box: no control character, no more than a few words.
    std::string shown;
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x20) shown += c;
    return ini::CutToBuffer(shown, 41);
}
constexpr const char* kUnreadableFileText = "无法读取，使用语言文件中的配置。";

// The first key of a section that is missing or fails its check, as the
// section is read key by key.
class SectionCheck {
public:
    SectionCheck(plugin::RecordReader& reader, std::string section) : reader_(reader), section_(std::move(section)) {}
    // A whole text as the reader takes a free text (no control character
    // of either range, no line break, no byte the file does not decode);
    // nothing (and the key noted) when missing or damaged.
    std::optional<std::string> Text(const std::string& key) {
        if (!reader_.Has(key)) return Missing(key), std::nullopt;
        std::optional<std::string> text = reader_.FreeText(key);
        if (!text || Broken(key)) return Damaged(key), std::nullopt;
        return text;
    }
    // The position of the key's text in `set`; -1 (the key noted) when none.
    template <std::size_t N>
    int Choice(const std::string& key, const std::array<std::string_view, N>& set) {
        const std::optional<std::string> text = Text(key);
        if (!text) return -1;
        const int k = ChoiceOf(*text, set);
        if (k < 0) Damaged(key);
        return k;
    }
    // The key's text when it is a number a float holds; with `word`, one
    // that the page takes typed into a frequency or amplification edit.
    std::optional<std::string> Number(const std::string& key, bool word = false) {
        if (!reader_.Has(key)) return Missing(key), std::nullopt;
        const std::optional<double> number = reader_.Number(key);
        std::optional<std::string> text = reader_.Text(key);
        if (!number || !text || (word && !SignedWord(*text))) return Damaged(key), std::nullopt;
        return text;
    }
    void Damaged(const std::string& key) {
        if (refusal_.empty()) refusal_ = PresetBrokenValueText(reader_.FileName(), section_, key);
    }
    const std::string& Refusal() const { return refusal_; }

private:
    void Missing(const std::string& key) {
        if (refusal_.empty()) refusal_ = PresetMissingKeyText(reader_.FileName(), section_, key);
    }
    bool Broken(const std::string& key) const {
        const std::vector<std::string>& broken = reader_.BrokenKeys();
        return std::find(broken.begin(), broken.end(), key) != broken.end();
    }

    plugin::RecordReader& reader_;
    std::string section_;
    std::string refusal_;
};

std::filesystem::path PresetFilePath() {
    return std::filesystem::path(texts::ProgramFolder()) / kPresetFileName;
}

// The editor of the presets file: the program folder's setting [EDITOR]
// "Command" of Infor.sys (an absolute program and its arguments, split at
// blanks), else the desktop's opener, which returns before the editor
// closes (`waits` false).
struct EditorCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    bool waits = true;
};

// The desktop's opener: "xdg-open" in a folder of the search path (no
// shell runs it, so the page looks it up itself); without a search path,
// where the system keeps it; empty when there is none.
std::filesystem::path DesktopOpener() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "/usr/bin/xdg-open";
    std::string_view folders(path);
    while (!folders.empty()) {
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const std::filesystem::path folder(folders.substr(0, end));
        folders.remove_prefix(std::min(end + 1, folders.size()));
        if (!folder.is_absolute()) continue;
        const std::filesystem::path opener = folder / "xdg-open";
        std::error_code error;
        if (std::filesystem::is_regular_file(opener, error) && access(opener.c_str(), X_OK) == 0) return opener;
    }
    return {};   // none
}

EditorCommand Editor() {
    plugin::RecordReader reader(std::filesystem::path(texts::ProgramFolder()) / "Infor.sys", "EDITOR");
    EditorCommand editor;
    const std::optional<std::string> command = reader.Has("Command") ? reader.Text("Command") : std::nullopt;
    std::vector<std::string> words;
    if (command) {
        std::string word;
        for (char c : *command + " ") {
            if (c == ' ' || c == '\t') {
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
            } else {
                word += c;
            }
        }
    }
    if (words.empty()) {
        editor.program = DesktopOpener();
        editor.waits = false;
        return editor;
    }
    editor.program = words.front();
    editor.arguments.assign(words.begin() + 1, words.end());
    return editor;
}

}  // namespace

std::string DefaultPresetFileText(const std::vector<VortexPreset>& presets) {
    std::string text = "[注意]\n注意=当前的\"介质类型\"和\"涡街口径\"两个参数不能修改!\n\n";
    text += "[配置个数]\n个数=30\n\n";
    constexpr int kEach = kPresetFileSections / 2;
    for (int half = 0; half < 2; ++half) {
        const bool gas = half == 0;
        for (int k = 0; k < kEach; ++k) {
            const bool there = k < static_cast<int>(presets.size()) && presets[static_cast<std::size_t>(k)].usable;
            const VortexPreset empty;
            const VortexPreset& p = there ? presets[static_cast<std::size_t>(k)] : empty;
            const VortexPreset::Values& v = gas ? p.gas : p.liquid;
            const auto number = [](const std::string& t) { return t.empty() ? std::string("0") : t; };
            text += "[配置" + std::to_string(half * kEach + k + 1) + "]\n";
            text += std::string("介质类型=") + (gas ? "气体" : "液体") + "\n";
            text += "涡街口径=" + p.bore + "\n";
            text += "模式=涡街模式:0\n";
            for (int c = 0; c < 4; ++c)
                text += "通道X" + std::to_string(c) + "=" + (there && v.channels[static_cast<std::size_t>(c)] ? "打开" : "关闭") + "\n";
            text += "最大频率=" + number(v.maxFrequency) + "\n";
            text += "最小频率=" + number(v.minFrequency) + "\n";
            text += "最大放大倍数=" + number(v.amplification) + "\n";
            text += "K值=" + number(v.kValue) + "\n";
            text += "1m3输出脉冲个数=7500\n\n";
        }
    }
    return text;
}

std::vector<VortexPreset> LanguagePresets(const std::string& file, std::string& refusal) {
    std::vector<VortexPreset> presets;
    const std::optional<ini::IniDocument> document = ini::IniDocument::Load(file);
    if (!document) return presets;
    const std::string fileName = std::filesystem::path(file).filename().string();
    std::optional<int> count;
    {
        plugin::RecordReader reader(*document, fileName, "VORTEX_CONFIG_COUNT");
        if (!reader.Has("COUNT")) return presets;   // "Not found": none
        count = reader.Count("COUNT");
        if (!count) {
            refusal = reader.Refusal();
            return presets;
        }
    }
    const int n = std::min<int>(std::max(*count, 0), static_cast<int>(kMostVortexPresets));
    for (int k = 1; k <= n; ++k) {
        const std::string section = "VORTEX_CONFIG_" + std::to_string(k);
        plugin::RecordReader reader(*document, fileName, section);
        SectionCheck check(reader, section);
        VortexPreset p;
        p.bore = reader.Has("CALIBER") ? check.Text("CALIBER").value_or("") : "Not found";
        const auto fill = [&](VortexPreset::Values& v, const std::string& prefix) {
            // A missing channel is on; one that is there is "TRUE" or "FALSE".
            for (int c = 0; c < 4; ++c) {
                const std::string key = prefix + "CHANNEL" + std::to_string(c + 1);
                v.channels[static_cast<std::size_t>(c)] = !reader.Has(key) || check.Choice(key, kLanguageChannelTexts) != 0;
            }
            // A missing number is refused by name as a damaged one is: it
            // would reach the instrument as 0.
            const auto number = [&](const std::string& key, std::string& into, bool word) {
                const std::optional<int> value = reader.Has(key) ? reader.Count(key) : std::nullopt;
                if (!value || (word && (*value < -32768 || *value > 32767))) {
                    if (!reader.Has(key)) {
                        check.Number(key);   // noted as missing
                    } else {
                        check.Damaged(key);
                    }
                    return;
                }
                into = std::to_string(*value);
            };
            number(prefix + "MAX", v.maxFrequency, true);
            number(prefix + "MIN", v.minFrequency, true);
            number(prefix + "MAGNTIMES", v.amplification, true);
            number(prefix + "KVALUE", v.kValue, false);
        };
        fill(p.gas, "GAS");
        fill(p.liquid, "LIQUID");
        // A damaged preset keeps its place in the list and applies nothing.
        p.refusal = check.Refusal();
        p.usable = p.refusal.empty();
        if (!p.usable) refusal += (refusal.empty() ? "" : "\n") + p.refusal;
        presets.push_back(std::move(p));
    }
    return presets;
}

namespace {

// Section `number` of the presets file as the gas (or liquid) half of a
// preset.
VortexPreset::Values FileHalf(const ini::IniDocument& document, const std::string& fileName, int number, bool gas) {
    VortexPreset::Values v;
    v.fromFile = true;
    const std::string section = "配置" + std::to_string(number);
    plugin::RecordReader reader(document, fileName, section);
    if (!reader.HasSection()) {
        v.present = v.usable = false;
        v.refusal = PresetMissingSectionText(fileName, section);
        return v;
    }
    SectionCheck check(reader, section);
    check.Choice("介质类型", std::array<std::string_view, 1>{gas ? "气体" : "液体"});
    v.bore = check.Text("涡街口径").value_or("");
    v.mode = check.Choice("模式", kModeTexts);
    for (int c = 0; c < 4; ++c)
        v.channels[static_cast<std::size_t>(c)] = check.Choice("通道X" + std::to_string(c), kChannelTexts) == 1;
    v.maxFrequency = check.Number("最大频率", true).value_or("");
    v.minFrequency = check.Number("最小频率", true).value_or("");
    v.amplification = check.Number("最大放大倍数", true).value_or("");
    v.kValue = check.Number("K值").value_or("");
    v.pulses = check.Number("1m3输出脉冲个数").value_or("");
    v.refusal = check.Refusal();
    v.usable = v.refusal.empty();
    return v;
}

}  // namespace

PresetFile FilePresets(const std::string& file) {
    PresetFile read;
    const std::optional<ini::IniDocument> document = ini::IniDocument::Load(file);
    if (!document) return read;
    read.readable = true;
    const std::string fileName = std::filesystem::path(file).filename().string();
    constexpr int kEach = kPresetFileSections / 2;
    std::vector<VortexPreset> presets;
    std::size_t last = 0;   // the presets up to the last with a section
    for (int k = 1; k <= kEach; ++k) {
        VortexPreset p;
        p.gas = FileHalf(*document, fileName, k, true);
        p.liquid = FileHalf(*document, fileName, k + kEach, false);
        // The liquid half is the gas half's bore.
        if (p.gas.usable && p.liquid.usable && p.liquid.bore != p.gas.bore) {
            p.liquid.usable = false;
            p.liquid.refusal = PresetBrokenValueText(fileName, "配置" + std::to_string(k + kEach), "涡街口径");
        }
        p.bore = p.gas.present && !p.gas.bore.empty() ? p.gas.bore : p.liquid.bore;
        for (const VortexPreset::Values* v : {&p.gas, &p.liquid})
            if (v->present && !v->usable) read.refusal += (read.refusal.empty() ? "" : "\n") + v->refusal;
        if (p.gas.present || p.liquid.present) last = static_cast<std::size_t>(k);
        presets.push_back(std::move(p));
    }
    presets.resize(last);
    read.presets = std::move(presets);
    if (const std::string cut = CutLastLine(*document); !cut.empty())
        read.refusal += (read.refusal.empty() ? "" : "\n") + PresetCutFileText(fileName, cut);
    return read;
}

namespace {

// The working parameters as entered; nothing when a frequency or the
// amplification is no whole number of 16 signed bits.
std::optional<WorkingParameters> WorkingParametersOf(const plugin::Entries& e, bool fullForm) {
    using Page = CVortexConfigDlg;
    const std::optional<int> max = SignedWord(e.Text(Page::kMaxFrequency)),
                             min = SignedWord(e.Text(Page::kMinFrequency)),
                             amplification = SignedWord(e.Text(Page::kAmplification));
    if (!max || !min || !amplification) return std::nullopt;
    WorkingParameters w;
    for (int c = 0; c < 4; ++c)
        if (e.Selection(Page::kChannels[c]) != 0) w.channelBits |= kChannelBits[c];
    w.maxFrequency = *max;
    w.minFrequency = *min;
    w.maxAmplification = *amplification;
    w.mode = fullForm ? static_cast<std::uint8_t>(e.Selection(Page::kModeList)) : 0;
    return w;
}

// The refusal of a number that cannot be sent; false.
bool Unreasonable() {
    controls::ShowMessageBox(CVortexConfigDlg::kUnreasonableText, texts::Warnings().warnTitle, 1);
    return false;
}

}  // namespace

CVortexConfigDlg::CVortexConfigDlg(const plugin::PageEntry& entry)
    : MenuPage(entry), options_(entry.options.Get<VortexConfigOptions>()) {
    // An answer for another block brings no K value.
    SetReadSequence({{plugin::Reads(Layouts::kReadVortexConfig),
                      plugin::ReadsBlock(Layouts::kKValueBlock,
                                         [] { return hart::PluginTransport().Known(Record().kValue); })}});
    SetFills({
        {kMaxFrequency, plugin::IntegerOf(&DeviceRecord::maxFrequency)},
        {kMinFrequency, plugin::IntegerOf(&DeviceRecord::minFrequency)},
        {kAmplification, plugin::IntegerOf(&DeviceRecord::maxAmplification)},
        {kKValue, plugin::TextFrom([](const DeviceRecord& r) { return Printed("%.03f", r.kValue); },
                                   &DeviceRecord::kValue)},
    });
    for (int c = 0; c < 4; ++c)
        AddFills({{kChannels[c], plugin::SelectionFrom([bit = kChannelBits[c]](const DeviceRecord& r) {
                       return (r.channelBits & bit) != 0 ? 1 : 0;
                   }, &DeviceRecord::channelBits)}});
    AddFills({
        {kMediumList, plugin::ChoiceOf(&DeviceRecord::vortexMedium, {0, 1})},
        {kBoreList, plugin::SelectionFrom([this](const DeviceRecord& r) {
             const int limit = options_.boreLimit > 0 ? options_.boreLimit : static_cast<int>(presets_.size());
             return r.boreCode < limit ? r.boreCode : -1;
         }, &DeviceRecord::boreCode)},
    });
    if (options_.fullForm)
        AddFills({
            {kPulses, plugin::TextFrom([](const DeviceRecord& r) { return Printed("%.03f", r.pulsesPerM3); },
                                       &DeviceRecord::pulsesPerM3)},
            {kPulseFactor, plugin::TextFrom([](const DeviceRecord& r) { return Reciprocal("%.9f", r.pulsesPerM3); },
                                            &DeviceRecord::pulsesPerM3)},
            // A mode past the list's shows as its first.
            {kModeList, plugin::SelectionFrom([](const DeviceRecord& r) {
                 return r.vortexMode >= 1 && r.vortexMode <= 3 ? static_cast<int>(r.vortexMode) : 0;
             }, &DeviceRecord::vortexMode)},
        });

    const std::size_t length = options_.parameterRequestBytes;
    // Each value written is the instrument's as its answer echoed it.
    plugin::EditGroup boreAndMedium{{kBoreList, kMediumList}, [length](const plugin::Entries& e) {
        // A list without a selection keeps the instrument's own code, as read.
        const DeviceRecord& r = Record();
        const auto bore = static_cast<std::uint8_t>(e.Selection(kBoreList) >= 0 ? e.Selection(kBoreList) : r.boreCode);
        const auto medium =
            static_cast<std::uint8_t>(e.Selection(kMediumList) >= 0 ? e.Selection(kMediumList) : r.vortexMedium);
        if (!ParameterWrite(kBoreParameter, bore, length) || !ParameterWrite(kMediumParameter, medium, length))
            return false;
        hart::RequestWriter read;
        read.Byte(kReadBackAfterChange);
        return hart::SendRequest(Layouts::kReadVortexConfig, read) != 0;
    }};
    boreAndMedium.steps = 3;
    boreAndMedium.known = [this](const plugin::Entries& e) {
        return (Known(kBoreList, e) || e.Selection(kBoreList) >= 0) &&
               (Known(kMediumList, e) || e.Selection(kMediumList) >= 0);
    };

    std::vector<int> workingControls = {kMaxFrequency, kMinFrequency, kAmplification};
    workingControls.insert(workingControls.end(), std::begin(kChannels), std::end(kChannels));
    if (options_.fullForm) workingControls.push_back(kModeList);
    const bool fullForm = options_.fullForm;
    plugin::EditGroup working{workingControls, [length, fullForm](const plugin::Entries& e) {
        const std::optional<WorkingParameters> w = WorkingParametersOf(e, fullForm);
        return w && ParameterWrite(*w, length);
    }};
    working.check = [fullForm](const plugin::Entries& e) {
        return WorkingParametersOf(e, fullForm).has_value() || Unreasonable();
    };
    working.known = [this, workingControls](const plugin::Entries& e) {
        for (int id : workingControls)
            if (!Known(id, e)) return false;
        return !options_.fullForm || e.Selection(kModeList) >= 0;
    };
    // A preset's values count as chosen even where they equal what an
    // unread field shows.
    working.knownAlone = true;
    working.evenAfterAFailure = false;
    working.checkOnlyWhenChanged = true;

    plugin::EditGroup kValue{{kKValue}, [](const plugin::Entries& e) {
        const std::optional<double> k = e.Number(kKValue);
        if (!k) return false;   // (refused by its check before)
        hart::CalBlock block{Layouts::kKValueBlock};
        block.value1 = static_cast<float>(*k);
        return plugin::WriteBlock(block) == 1;
    }};
    kValue.check = [](const plugin::Entries& e) { return e.Number(kKValue).has_value() || Unreasonable(); };
    // A K value typed over one no read brought waits for a read of its
    // block: its write rewrites the whole block.
    kValue.known = [this](const plugin::Entries&) { return ShownAsRead(kKValue) || chosen_.contains(kKValue); };
    kValue.checkOnlyWhenChanged = true;
    std::vector<plugin::EditGroup> groups = {boreAndMedium, working, kValue};

    if (options_.fullForm) {
        plugin::EditGroup pulses{{kPulses}, [length](const plugin::Entries& e) {
            const std::optional<double> p = e.Number(kPulses);
            return p && ParameterWrite(kPulsesParameter, static_cast<float>(*p), length);
        }};
        pulses.check = [](const plugin::Entries& e) { return e.Number(kPulses).has_value() || Unreasonable(); };
        pulses.known = [this](const plugin::Entries& e) { return Known(kPulses, e); };
        pulses.checkOnlyWhenChanged = true;
        groups.push_back(pulses);
    }
    SetEditGroups(std::move(groups));
    SetUnreadRule(plugin::UnreadRule::RefuseUpdate);
    SetWriteFailureBox([] { ui::MessageBox(plugin::BoxOwner(), kWriteFailedText, "警告", ui::kMbOk | ui::kMbIconError); });
}

void CVortexConfigDlg::InitPage() {
    LoadPresets();
    ui::ComboBox bores = GetCombo(kBoreList);
    bores.ResetContent();
    for (const VortexPreset& p : presets_) bores.AddString(p.bore);
    OnNotify(kBoreList, ui::Notify::SelChange, [this] {
        chosen_.insert(kBoreList);
        OnPresetSelected();
    });
    OnNotify(kMediumList, ui::Notify::SelChange, [this] {
        chosen_.insert(kMediumList);
        OnPresetSelected();
    });
    for (int c = 0; c < 4; ++c) OnClick(kChannels[c], [this, c] { OnChannel(c); });
    if (options_.fullForm) {
        OnNotify(kModeList, ui::Notify::SelChange, [this] { chosen_.insert(kModeList); });
        OnClick(kEditButton, [this] { OnEditPresets(); });
        OnNotify(kPulseFactor, ui::Notify::EditChange, [this] { OnPulseFactorTyped(); });
        OnNotify(kPulses, ui::Notify::EditChange, [this] { OnPulsesTyped(); });
    }
}

void CVortexConfigDlg::LoadPresets() {
    const auto say = [](const std::string& text) {
        if (!text.empty()) controls::ShowMessageBox(text, texts::Warnings().warnTitle, 1);
    };
    std::string said;
    if (options_.fullForm) {
        const std::filesystem::path file = PresetFilePath();
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            PresetFile read = FilePresets(file.string());
            if (!read.presets.empty()) {
                presets_ = std::move(read.presets);
                return say(read.refusal);
            }
            // Nothing of the file serves: the language file's presets do.
            said = "文件 " + std::string(kPresetFileName) + " " + (read.readable ? kNoFileSectionText : kUnreadableFileText);
        }
    }
    std::string refusal;
    presets_ = LanguagePresets(texts::LanguageFilePath(), refusal);
    if (!refusal.empty()) said += (said.empty() ? "" : "\n") + refusal;
    say(said);
}

void CVortexConfigDlg::FillControls() {
    chosen_.clear();
    emptied_.clear();
    filling_ = true;
    MenuPage::FillControls();
    filling_ = false;
    for (int id : {kMaxFrequency, kMinFrequency, kAmplification, kKValue}) placed_[id] = FilledText(id);
    if (options_.fullForm) placed_[kPulses] = FilledText(kPulses);
}

void CVortexConfigDlg::Place(int id, const std::string& text) {
    placed_[id] = text;
    SetItemText(id, text);
}

bool CVortexConfigDlg::Known(int id, const plugin::Entries& entries) const {
    if ((ShownAsRead(id) && !emptied_.contains(id)) || chosen_.contains(id)) return true;
    // An edit the user typed into.
    const auto placed = placed_.find(id);
    return placed != placed_.end() && entries.Text(id) != placed->second;
}

void CVortexConfigDlg::OnPresetSelected() {
    const int bore = GetCombo(kBoreList).GetCurSel();
    const int medium = GetCombo(kMediumList).GetCurSel();
    if (bore < 0 || medium < 0) return;
    const DeviceRecord& r = Record();
    if (options_.ownPairRefills && ShownAsRead(kBoreList) && ShownAsRead(kMediumList) && medium == r.vortexMedium &&
        bore == r.boreCode) {
        FillControls();
        return;
    }
    ApplyPreset(bore, medium);
}

void CVortexConfigDlg::ApplyPreset(int bore, int medium) {
    // A bore beyond the presets loaded applies nothing.
    if (bore >= static_cast<int>(presets_.size())) return;
    const VortexPreset& p = presets_[static_cast<std::size_t>(bore)];
    const VortexPreset::Values& v = medium == kGasMedium ? p.gas : p.liquid;
    if (!p.usable || !v.usable) {
        // Named again, and nothing of the preset shown before is left to write.
        controls::ShowMessageBox(p.usable ? v.refusal : p.refusal, texts::Warnings().warnTitle, 1);
        EmptyPresetFields(v.fromFile);
        return;
    }
    filling_ = true;
    Place(kMaxFrequency, v.maxFrequency);
    Place(kMinFrequency, v.minFrequency);
    for (int c = 0; c < 4; ++c) GetButton(kChannels[c]).SetCheck(v.channels[static_cast<std::size_t>(c)] ? 1 : 0);
    Place(kAmplification, v.amplification);
    Place(kKValue, v.kValue);
    chosen_.insert({kMaxFrequency, kMinFrequency, kAmplification, kKValue});
    chosen_.insert(std::begin(kChannels), std::end(kChannels));
    if (options_.fullForm && v.fromFile) {
        GetCombo(kModeList).SetCurSel(v.mode);
        Place(kPulses, v.pulses);
        SetItemText(kPulseFactor, Reciprocal("%.9f", plugin::ParseNumber(v.pulses)));
        chosen_.insert({kModeList, kPulses});
    }
    filling_ = false;
}

void CVortexConfigDlg::EmptyPresetFields(bool withFileFields) {
    filling_ = true;
    std::vector<int> emptied = {kMaxFrequency, kMinFrequency, kAmplification, kKValue};
    emptied.insert(emptied.end(), std::begin(kChannels), std::end(kChannels));
    for (int id : {kMaxFrequency, kMinFrequency, kAmplification, kKValue}) Place(id, "");
    for (int id : kChannels) GetButton(id).SetCheck(0);
    if (options_.fullForm && withFileFields) {
        GetCombo(kModeList).SetCurSel(-1);
        Place(kPulses, "");
        SetItemText(kPulseFactor, "");
        emptied.push_back(kModeList);
        emptied.push_back(kPulses);
    }
    for (int id : emptied) {
        emptied_.insert(id);
        chosen_.erase(id);
    }
    filling_ = false;
}

void CVortexConfigDlg::OnChannel(int index) {
    ui::Button box = GetButton(kChannels[index]);
    if (ui::MessageBox(plugin::BoxOwner(), kChannelQuestion, "提示", ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes) {
        box.SetCheck(box.GetCheck() ? 0 : 1);
        return;
    }
    chosen_.insert(kChannels[index]);
}

void CVortexConfigDlg::OnEditPresets() {
    const std::filesystem::path file = PresetFilePath();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        if (ui::MessageBox(plugin::BoxOwner(), kCreateQuestion, "提示", ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes)
            return;
        if (ini::WriteFileAtomically(file, DefaultPresetFileText(presets_)) != ini::IniStatus::Ok) {
            ui::MessageBox(plugin::BoxOwner(), kCreateFailedText, "错误", ui::kMbOk | ui::kMbIconError);
            return;
        }
    }
    LoadPresets();
    const EditorCommand editor = Editor();
    const std::string hint = controls::MessageBoxLanguage() == 0 ? kNoEditorZh : kNoEditorEn;
    if (editor.program.empty()) {
        controls::ShowMessageBox(hint, texts::Warnings().warnTitle, 1);
        return;
    }
    std::vector<std::string> arguments = editor.arguments;
    arguments.push_back(file.string());
    int failure = 0;
    // The windows are painted meanwhile; no input is taken.
    const process::StartResult started = process::RunAndWait(
        editor.program, arguments, [] { plugin::PageWait(std::chrono::milliseconds(50)); }, &failure);
    if (started != process::StartResult::Started) {
        // What to do about it in the page's language, then what failed.
        controls::ShowMessageBox(hint + "\n" + process::StartFailureText(editor.program, started, failure),
                                 texts::Warnings().warnTitle, 1);
    } else if (!editor.waits) {
        controls::ShowMessageBox(controls::MessageBoxLanguage() == 0 ? kEditingDoneZh : kEditingDoneEn,
                                 texts::Warnings().warnTitle, 1);
    }
    LoadPresets();
}

void CVortexConfigDlg::OnPulseFactorTyped() {
    if (filling_ || !Item(kPulseFactor).HasFocus()) return;
    filling_ = true;
    SetItemText(kPulses, Reciprocal("%.3f", plugin::ParseNumber(GetItemText(kPulseFactor))));
    filling_ = false;
}

void CVortexConfigDlg::OnPulsesTyped() {
    if (filling_ || !Item(kPulses).HasFocus()) return;
    filling_ = true;
    SetItemText(kPulseFactor, Reciprocal("%.9f", plugin::ParseNumber(GetItemText(kPulses))));
    filling_ = false;
}

}  // namespace tvx::pages::vortex
