// Any bytes as the vortex presets file "涡街参数.txt": preset k is made of
// section "配置k" (gas) and section "配置k+15" (liquid), whatever else the
// file holds, and runs to the last k with either section. A half is in use
// exactly when its section is there and every key of it is whole: "介质类型"
// "气体" (gas) or "液体" (liquid), "模式" one of the mode list's items, each
// channel "打开" or "关闭", the bore a name without a control character or
// an undecoded byte (a liquid half's that of its gas half in use), the
// frequencies and the amplification numbers the page's edits take typed
// (16 signed bits), the K value and the pulses numbers. A half in use holds
// what its section holds and nothing else; a half out of use is named by
// its section in the file's refusal, and a file cut inside its last line
// (no entry, comment or whole section name there) is named as cut. (In a file read as GB18030 a bore that
// is not ASCII may be refused as a UTF-8 text cut at its line's end.)
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "record_files_fuzz.h"
#include "tvx/pages/vortex/vortex_config_dlg.h"
#include "tvx/plugin/field_text.h"

using tvx::fuzz::Check;
namespace vortex = tvx::pages::vortex;

namespace {

constexpr std::array<std::string_view, 4> kModes{"涡街模式:0", "旋进模式:1", "备用模式:2", "备用模式:3"};
constexpr int kEach = vortex::kPresetFileSections / 2;

std::string Section(int number) { return "配置" + std::to_string(number); }

// What an edit of 16 signed bits takes typed.
bool Word(const std::string& text) {
    const std::optional<double> v = tvx::plugin::ParseNumber(text);
    return v && std::isfinite(*v) && *v >= -32768.0 && *v <= 32767.0;
}

bool Number(const std::string& text) {
    const std::optional<double> v = tvx::plugin::ParseNumber(text);
    return v && std::isfinite(*v);
}

// A name holds no C0 or C1 control character, no DEL, no U+FFFD.
bool Name(const std::string& text) {
    if (text.find("\xEF\xBF\xBD") != std::string::npos || text.size() >= tvx::ini::kTextBufferSize) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0))
            return false;
    }
    return true;
}

template <std::size_t N>
int IndexIn(const std::string& text, const std::array<std::string_view, N>& set) {
    for (std::size_t k = 0; k < N; ++k)
        if (text == set[k]) return static_cast<int>(k);
    return -1;
}

// A section read by the oracle: whether each value is whole, and its texts.
struct Half {
    bool present = false;
    bool good = false;
    bool either = false;   // good, and may yet be refused (see above)
    std::string bore;
    int mode = -1;
    std::array<bool, 4> channels{};
    std::string maxFrequency, minFrequency, amplification, kValue, pulses;
};

bool NonAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

Half Expected(const tvx::ini::IniDocument& doc, bool gb18030, int number, bool gas) {
    Half h;
    const std::string section = Section(number);
    h.present = doc.HasSection(section);
    if (!h.present) return h;
    bool good = true;
    const auto value = [&](std::string_view key) -> std::string {
        bool broken = false;
        const std::optional<std::string> v = doc.GetChecked(section, key, broken);
        if (!v || broken) {
            good = false;
            return "";
        }
        return *v;
    };
    good = value("介质类型") == (gas ? "气体" : "液体") && good;
    h.bore = value("涡街口径");
    good = good && Name(h.bore);
    h.mode = IndexIn(value("模式"), kModes);
    good = good && h.mode >= 0;
    for (int c = 0; c < 4; ++c) {
        const int k = IndexIn(value("通道X" + std::to_string(c)), std::array<std::string_view, 2>{"关闭", "打开"});
        good = good && k >= 0;
        h.channels[static_cast<std::size_t>(c)] = k == 1;
    }
    h.maxFrequency = value("最大频率");
    h.minFrequency = value("最小频率");
    h.amplification = value("最大放大倍数");
    h.kValue = value("K值");
    h.pulses = value("1m3输出脉冲个数");
    good = good && Word(h.maxFrequency) && Word(h.minFrequency) && Word(h.amplification) && Number(h.kValue) &&
           Number(h.pulses);
    h.good = good;
    h.either = good && gb18030 && NonAscii(h.bore);
    return h;
}

void CheckHalf(const vortex::VortexPreset::Values& v, const Half& h, bool inUse, int number,
               const std::string& fileRefusal) {
    Check(v.present == h.present);
    Check(v.usable == inUse || (h.either && !v.usable));
    if (!v.usable) {
        // Named, in the file's refusal when the section is there; nothing
        // of it to write.
        Check(v.refusal.find(vortex::kPresetFileName) != std::string::npos);
        Check(v.refusal.find("[" + Section(number) + "]") != std::string::npos);
        Check(!h.present || fileRefusal.find(v.refusal) != std::string::npos);
        return;
    }
    Check(v.refusal.empty());
    Check(v.bore == h.bore && Name(v.bore));
    Check(v.mode == h.mode && v.mode >= 0 && v.mode < static_cast<int>(kModes.size()));
    Check(v.channels == h.channels);
    Check(v.maxFrequency == h.maxFrequency && v.minFrequency == h.minFrequency && v.amplification == h.amplification &&
          v.kValue == h.kValue && v.pulses == h.pulses);
    Check(Word(v.maxFrequency) && Word(v.minFrequency) && Word(v.amplification) && Number(v.kValue) &&
          Number(v.pulses));
}

// Whether the text ends, without a line break, in a line that is no entry,
// no comment and no whole section name ("[配置" and no more): the file was
// cut there, which its refusal says.
bool CutAtTheEnd(std::string_view text) {
    if (text.empty() || text.back() == '\n') return false;
    std::string_view line = text.substr(text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n') + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == ';' || line.find('=') != std::string_view::npos) return false;
    return !(line.front() == '[' && line.find(']') != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = tvx::fuzz::WriteInput(vortex::kPresetFileName, data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tvx::ini::TextEncoding encoding = tvx::ini::TextEncoding::Utf8;
    const std::string decoded = tvx::ini::DecodeText(bytes, &encoding);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(decoded);
    const bool gb18030 = encoding == tvx::ini::TextEncoding::Gb18030;
    const vortex::PresetFile read = vortex::FilePresets(path.string());
    Check(read.readable);
    std::size_t last = 0;
    for (int k = 1; k <= kEach; ++k)
        if (doc.HasSection(Section(k)) || doc.HasSection(Section(k + kEach))) last = static_cast<std::size_t>(k);
    Check(read.presets.size() == last);
    bool allInUse = true;
    for (std::size_t i = 0; i < read.presets.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        const vortex::VortexPreset& p = read.presets[i];
        const Half gas = Expected(doc, gb18030, k, true);
        const Half liquid = Expected(doc, gb18030, k + kEach, false);
        CheckHalf(p.gas, gas, gas.good, k, read.refusal);
        CheckHalf(p.liquid, liquid, liquid.good && !(p.gas.usable && liquid.bore != gas.bore), k + kEach, read.refusal);
        if (p.gas.usable) Check(p.bore == p.gas.bore);
        allInUse = allInUse && (!gas.present || p.gas.usable) && (!liquid.present || p.liquid.usable);
    }
    Check(read.refusal.empty() == (allInUse && !CutAtTheEnd(doc.Serialize())));
    return 0;
}
