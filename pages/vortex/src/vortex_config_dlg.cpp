#include "tvx/pages/vortex/vortex_config_dlg.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>

#include "controls/message_box.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/hart_transport.h"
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

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The mode of a presets file's text by its four rules; -1 none.
int ModeOf(std::string_view text) {
    if (Contains(text, "涡街模式") && Contains(text, "0")) return 0;
    if (Contains(text, "旋进模式") && Contains(text, "1")) return 1;
    if (Contains(text, "备用模式") && Contains(text, "2")) return 2;
    if (Contains(text, "备用模式") && Contains(text, "3")) return 3;
    return -1;
}

// A whole 16-bit signed number, as the edits must hold them.
std::optional<int> SignedWord(std::string_view text) {
    const std::optional<double> v = plugin::ParseNumber(text);
    if (!v || *v < -32768.0 || *v > 32767.0) return std::nullopt;
    return static_cast<int>(std::trunc(*v));
}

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
        editor.program = "/usr/bin/xdg-open";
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
        plugin::RecordReader reader(*document, fileName, "VORTEX_CONFIG_" + std::to_string(k));
        VortexPreset p;
        p.bore = reader.Text("CALIBER").value_or("Not found");
        bool damaged = false;
        const auto fill = [&](VortexPreset::Values& v, const std::string& prefix) {
            for (int c = 0; c < 4; ++c) {
                const std::string key = prefix + "CHANNEL" + std::to_string(c + 1);
                v.channels[static_cast<std::size_t>(c)] = !reader.Has(key) || reader.Text(key).value_or("") != "FALSE";
            }
            // A missing number is refused by name as a damaged one is: it
            // would reach the instrument as 0.
            const auto number = [&](const std::string& key, std::string& into) {
                const std::optional<int> value = reader.Count(key);
                if (!value) {
                    damaged = true;
                    return;
                }
                into = std::to_string(*value);
            };
            number(prefix + "MAX", v.maxFrequency);
            number(prefix + "MIN", v.minFrequency);
            number(prefix + "MAGNTIMES", v.amplification);
            number(prefix + "KVALUE", v.kValue);
        };
        fill(p.gas, "GAS");
        fill(p.liquid, "LIQUID");
        if (damaged && refusal.empty()) refusal = reader.Refusal();
        // A damaged preset keeps its name in the list and applies nothing.
        p.usable = !damaged;
        presets.push_back(std::move(p));
    }
    return presets;
}

std::vector<VortexPreset> FilePresets(const std::string& file, std::string& refusal) {
    std::vector<VortexPreset::Values> gas, liquid;
    std::vector<std::string> gasNames;
    const std::optional<ini::IniDocument> document = ini::IniDocument::Load(file);
    const ini::IniDocument empty = ini::IniDocument::Parse("");
    const std::string fileName = std::filesystem::path(file).filename().string();
    for (int k = 1; k <= kPresetFileSections; ++k) {
        plugin::RecordReader reader(document ? *document : empty, fileName, "配置" + std::to_string(k));
        const auto text = [&](const char* key) { return reader.Text(key).value_or("0.000"); };
        VortexPreset::Values v;
        v.fromFile = true;
        const std::string name = text("涡街口径");
        v.modeText = text("模式");
        for (int c = 0; c < 4; ++c)
            v.channels[static_cast<std::size_t>(c)] = Contains(text(("通道X" + std::to_string(c)).c_str()), "打开");
        v.minFrequency = text("最小频率");
        v.maxFrequency = text("最大频率");
        v.amplification = text("最大放大倍数");
        v.kValue = text("K值");
        v.pulses = text("1m3输出脉冲个数");
        if (!v.pulses.empty() && v.pulses.back() == '\n') v.pulses.pop_back();
        // The numbers of a section the file holds are whole: a cut or
        // damaged one would reach the instrument as something else.
        if (reader.HasSection()) {
            static const std::array<std::string, 5> kNumbers{"最小频率", "最大频率", "最大放大倍数", "K值",
                                                             "1m3输出脉冲个数"};
            for (const std::string& key : kNumbers)
                if (!reader.Number(key)) v.usable = false;
            if (!v.usable && refusal.empty()) refusal = reader.Refusal(kNumbers);
        }
        if (Contains(text("介质类型"), "气体")) {
            gas.push_back(std::move(v));
            gasNames.push_back(name);
        } else {
            liquid.push_back(std::move(v));
        }
    }
    std::vector<VortexPreset> presets;
    for (std::size_t k = 0; k < gas.size(); ++k) {
        VortexPreset p;
        p.bore = gasNames[k];
        p.gas = gas[k];
        // A missing liquid entry: a preset of "0.000" texts, as a missing section reads.
        if (k < liquid.size()) {
            p.liquid = liquid[k];
        } else {
            p.liquid = {{}, "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", true};
        }
        presets.push_back(std::move(p));
    }
    return presets;
}

CVortexConfigDlg::CVortexConfigDlg(const plugin::PageEntry& entry)
    : MenuPage(entry), options_(entry.options.Get<VortexConfigOptions>()) {}

void CVortexConfigDlg::InitPage() {
    LoadPresets();
    ui::ComboBox bores = GetCombo(kBoreList);
    bores.ResetContent();
    for (const VortexPreset& p : presets_) bores.AddString(p.bore);
    OnNotify(kBoreList, ui::Notify::SelChange, [this] { OnPresetSelected(); });
    OnNotify(kMediumList, ui::Notify::SelChange, [this] { OnPresetSelected(); });
    for (int c = 0; c < 4; ++c) OnClick(kChannels[c], [this, c] { OnChannel(c); });
    if (options_.fullForm) {
        OnClick(kEditButton, [this] { OnEditPresets(); });
        OnNotify(kPulseFactor, ui::Notify::EditChange, [this] { OnPulseFactorTyped(); });
        OnNotify(kPulses, ui::Notify::EditChange, [this] { OnPulsesTyped(); });
    }
}

void CVortexConfigDlg::LoadPresets() {
    presets_.clear();
    if (options_.fullForm) {
        const std::filesystem::path file = PresetFilePath();
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            std::string refusal;
            presets_ = FilePresets(file.string(), refusal);
            if (!refusal.empty()) controls::ShowMessageBox(refusal, texts::Warnings().warnTitle, 1);
            return;
        }
    }
    std::string refusal;
    presets_ = LanguagePresets(texts::LanguageFilePath(), refusal);
    if (!refusal.empty()) controls::ShowMessageBox(refusal, texts::Warnings().warnTitle, 1);
}

int CVortexConfigDlg::ReadDevice() {
    hart::StartProgress(2);
    hart::SetRequestLength(0);
    const bool ok = hart::RunHartCommand(Layouts::kReadVortexConfig) && plugin::ReadBlock(Layouts::kKValueBlock);
    if (!ok) plugin::ShowReadFailure();
    return ok ? 1 : 0;
}

void CVortexConfigDlg::FillControls() {
    const DeviceRecord& r = Record();
    filling_ = true;
    SetItemText(kMaxFrequency, std::to_string(r.maxFrequency));
    SetItemText(kMinFrequency, std::to_string(r.minFrequency));
    SetItemText(kAmplification, std::to_string(r.maxAmplification));
    SetItemText(kKValue, Printed("%.03f", r.kValue));
    for (int c = 0; c < 4; ++c) GetButton(kChannels[c]).SetCheck((r.channelBits & kChannelBits[c]) ? 1 : 0);
    GetCombo(kMediumList).SetCurSel(r.vortexMedium <= 1 ? r.vortexMedium : -1);
    const int boreLimit = options_.boreLimit > 0 ? options_.boreLimit : static_cast<int>(presets_.size());
    GetCombo(kBoreList).SetCurSel(r.boreCode < boreLimit ? r.boreCode : -1);
    if (options_.fullForm) {
        SetItemText(kPulses, Printed("%.03f", r.pulsesPerM3));
        SetItemText(kPulseFactor, Reciprocal("%.9f", r.pulsesPerM3));
        GetCombo(kModeList).SetCurSel(r.vortexMode >= 1 && r.vortexMode <= 3 ? r.vortexMode : 0);
    }
    filling_ = false;
    SaveSettings();
    EnableControls();
}

void CVortexConfigDlg::EnableControls() {
    if (!options_.fullForm) return;
    const bool writable = Record().writeProtect != 1;
    for (int id : {kModeList, kMediumList, kBoreList, kMaxFrequency, kMinFrequency, kAmplification, kKValue, kPulses,
                   kPulseFactor, kWriteButton})
        Item(id).Enable(writable);
    for (int id : kChannels) Item(id).Enable(writable);
}

void CVortexConfigDlg::SaveSettings() {
    GetSettings();
    remembered_ = entered_;
}

void CVortexConfigDlg::GetSettings() {
    Settings s;
    s.bore = GetCombo(kBoreList).GetCurSel();
    s.medium = GetCombo(kMediumList).GetCurSel();
    for (int c = 0; c < 4; ++c) s.channels[static_cast<std::size_t>(c)] = GetButton(kChannels[c]).GetCheck();
    s.maxFrequency = GetItemText(kMaxFrequency);
    s.minFrequency = GetItemText(kMinFrequency);
    s.amplification = GetItemText(kAmplification);
    s.kValue = GetItemText(kKValue);
    if (options_.fullForm) {
        s.mode = GetCombo(kModeList).GetCurSel();
        s.pulses = GetItemText(kPulses);
    }
    entered_ = std::move(s);
}

bool CVortexConfigDlg::BoreOrMediumChanged() const {
    return entered_.bore != remembered_.bore || entered_.medium != remembered_.medium;
}

bool CVortexConfigDlg::WorkingParametersChanged() const {
    return entered_.maxFrequency != remembered_.maxFrequency || entered_.minFrequency != remembered_.minFrequency ||
           entered_.amplification != remembered_.amplification || entered_.channels != remembered_.channels ||
           entered_.mode != remembered_.mode;
}

bool CVortexConfigDlg::ValidateInput() {
    GetSettings();
    const auto refuse = [] {
        controls::ShowMessageBox(kUnreasonableText, texts::Warnings().warnTitle, 1);
        return false;
    };
    if (WorkingParametersChanged()) {
        const auto max = SignedWord(entered_.maxFrequency), min = SignedWord(entered_.minFrequency),
                   amp = SignedWord(entered_.amplification);
        if (!max || !min || !amp) return refuse();
        maxFrequency_ = *max;
        minFrequency_ = *min;
        amplification_ = *amp;
    }
    if (entered_.kValue != remembered_.kValue) {
        const auto k = plugin::ParseNumber(entered_.kValue);
        if (!k) return refuse();
        kValue_ = static_cast<float>(*k);
    }
    if (options_.fullForm && entered_.pulses != remembered_.pulses) {
        const auto p = plugin::ParseNumber(entered_.pulses);
        if (!p) return refuse();
        pulses_ = static_cast<float>(*p);
    }
    return true;
}

int CVortexConfigDlg::CountChangedItems() {
    int count = BoreOrMediumChanged() ? 3 : 0;
    if (WorkingParametersChanged()) ++count;
    if (entered_.kValue != remembered_.kValue) ++count;
    if (options_.fullForm && entered_.pulses != remembered_.pulses) ++count;
    return count;
}

void CVortexConfigDlg::WriteChanges() {
    const DeviceRecord& r = Record();
    const std::size_t length = options_.parameterRequestBytes;
    bool ok = true;
    if (BoreOrMediumChanged()) {
        // A list without a selection keeps the instrument's own code.
        const auto bore = static_cast<std::uint8_t>(entered_.bore >= 0 ? entered_.bore : r.boreCode);
        const auto medium = static_cast<std::uint8_t>(entered_.medium >= 0 ? entered_.medium : r.vortexMedium);
        ok = ParameterWrite(kBoreParameter, bore, length) && ParameterWrite(kMediumParameter, medium, length);
        if (ok) {
            hart::RequestWriter read;
            read.Byte(kReadBackAfterChange);
            ok = hart::SendRequest(Layouts::kReadVortexConfig, read) != 0;
        }
    }
    if (WorkingParametersChanged() && ok) {
        WorkingParameters w;
        for (int c = 0; c < 4; ++c)
            if (entered_.channels[static_cast<std::size_t>(c)]) w.channelBits |= kChannelBits[c];
        w.maxFrequency = maxFrequency_;
        w.minFrequency = minFrequency_;
        w.maxAmplification = amplification_;
        w.mode = options_.fullForm && entered_.mode >= 0 ? static_cast<std::uint8_t>(entered_.mode) : 0;
        ok = ParameterWrite(w, length);
    }
    if (entered_.kValue != remembered_.kValue) {
        hart::CalBlock block{Layouts::kKValueBlock};
        block.value1 = kValue_;
        if (!plugin::WriteBlock(block)) ok = false;
    }
    if (options_.fullForm && entered_.pulses != remembered_.pulses) {
        if (!ParameterWrite(kPulsesParameter, pulses_, length)) ok = false;
    }
    if (!ok) ui::MessageBox(plugin::BoxOwner(), kWriteFailedText, "警告", ui::kMbOk | ui::kMbIconError);
}

void CVortexConfigDlg::OnPresetSelected() {
    const int bore = GetCombo(kBoreList).GetCurSel();
    const int medium = GetCombo(kMediumList).GetCurSel();
    if (bore < 0 || medium < 0) return;
    const DeviceRecord& r = Record();
    if (options_.ownPairRefills && medium == r.vortexMedium && bore == r.boreCode) {
        FillControls();
        return;
    }
    ApplyPreset(bore, medium);
}

void CVortexConfigDlg::ApplyPreset(int bore, int medium) {
    // A bore beyond the presets loaded applies nothing.
    if (bore >= static_cast<int>(presets_.size()) || !presets_[static_cast<std::size_t>(bore)].usable) return;
    const VortexPreset& p = presets_[static_cast<std::size_t>(bore)];
    const VortexPreset::Values& v = medium == kGasMedium ? p.gas : p.liquid;
    if (!v.usable) return;
    SetItemText(kMaxFrequency, v.maxFrequency);
    SetItemText(kMinFrequency, v.minFrequency);
    for (int c = 0; c < 4; ++c) GetButton(kChannels[c]).SetCheck(v.channels[static_cast<std::size_t>(c)] ? 1 : 0);
    SetItemText(kAmplification, v.amplification);
    SetItemText(kKValue, v.kValue);
    if (options_.fullForm && v.fromFile) {
        GetCombo(kModeList).SetCurSel(ModeOf(v.modeText));
        SetItemText(kPulses, v.pulses);
        SetItemText(kPulseFactor, Reciprocal("%.9f", plugin::ParseNumber(v.pulses)));
    }
}

void CVortexConfigDlg::OnChannel(int index) {
    ui::Button box = GetButton(kChannels[index]);
    if (ui::MessageBox(plugin::BoxOwner(), kChannelQuestion, "提示", ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes)
        box.SetCheck(box.GetCheck() ? 0 : 1);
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
    std::vector<std::string> arguments = editor.arguments;
    arguments.push_back(file.string());
    int failure = 0;
    // The windows are painted meanwhile; no input is taken.
    const process::StartResult started = process::RunAndWait(
        editor.program, arguments, [] { plugin::PageWait(std::chrono::milliseconds(50)); }, &failure);
    if (started != process::StartResult::Started) {
        controls::ShowMessageBox(process::StartFailureText(editor.program, started, failure),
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
