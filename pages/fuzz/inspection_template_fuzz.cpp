// Any bytes as an inspection template, loaded into both record forms: a
// file without the section changes nothing; a template is taken only with
// every key of its form whole and once in the section (a box a whole
// integer from 0 to 2 without a sign, a text without a control character
// or an undecoded byte), each field the text the file holds; else the
// refusal names the file and a key of the form that is missing or damaged,
// and no entry changes. (In a file read as GB18030 a text that is not
// ASCII may be refused as a UTF-8 text cut at its line's end.)
#include <cstdint>
#include <optional>
#include <string>

#include "record_files_fuzz.h"
#include "tvx/pages/inspection/inspection_format.h"
#include "tvx/pages/inspection/inspection_template.h"
#include "tvx/texts/texts.h"

using tvx::fuzz::Check;
namespace inspection = tvx::pages::inspection;

namespace {

std::string Key(int control) { return std::to_string(control); }

// A character no text of a template holds.
bool Foreign(const std::string& text) {
    if (text.find("\xEF\xBF\xBD") != std::string::npos) return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0))
            return true;
    }
    return false;
}

bool NonAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Blankless(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// How often the first section named `section` holds `key`.
int Occurrences(const tvx::ini::IniDocument& doc, const std::string& section, const std::string& key) {
    int count = 0;
    bool in = false;
    for (const std::string& raw : doc.Lines()) {
        const std::string line = Blankless(raw);
        if (!line.empty() && line[0] == '[') {
            if (in) break;
            const std::size_t close = line.find(']');
            in = close != std::string::npos && Lower(Blankless(line.substr(1, close - 1))) == Lower(section);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (in && equals != std::string::npos && line[0] != ';' && Lower(Blankless(line.substr(0, equals))) == Lower(key))
            ++count;
    }
    return count;
}

bool BoxState(const std::string& value) {
    const std::optional<long long> whole = tvx::fuzz::WholeInteger(value);
    return whole && *whole >= 0 && *whole <= inspection::kMostBoxState && value.find('-') == std::string::npos;
}

void CheckForm(const std::filesystem::path& path, const tvx::ini::IniDocument& doc, bool gb18030,
               const inspection::InspectionFormat& format) {
    const std::string section(inspection::kTemplateSection);
    inspection::InspectionEntries entries;
    for (int control : format.templateTexts) entries.texts[control] = "before";
    for (int box : format.templateBoxes) entries.boxes[box] = true;
    const inspection::InspectionEntries before = entries;
    std::string refusal;
    const inspection::TemplateStatus status = inspection::InspectionTemplateFile(path).Load(format, entries, &refusal);
    if (status != inspection::TemplateStatus::Ok) {
        Check(entries.texts == before.texts && entries.boxes == before.boxes);
        if (status == inspection::TemplateStatus::ReadFailed) {
            Check(!doc.HasSection(section));
            return;
        }
        Check(status == inspection::TemplateStatus::Refused);
        Check(refusal.find("record.tep") != std::string::npos);
        bool named = false;
        const auto damaged = [&](int control, bool box) {
            bool broken = false;
            const std::optional<std::string> value = doc.GetChecked(section, Key(control), broken);
            const bool bad = !value || broken || Occurrences(doc, section, Key(control)) > 1 ||
                             (box ? !BoxState(*value) : Foreign(*value) || (gb18030 && NonAscii(*value)));
            named = named || (bad && tvx::fuzz::NamesKey(refusal, Key(control)));
        };
        for (int control : format.templateTexts) damaged(control, false);
        for (int box : format.templateBoxes) damaged(box, true);
        Check(named);
        return;
    }
    // Taken: every box whole, every field that the file holds its text; a
    // text the file lacks is one past the float form's, read as the default.
    for (int box : format.templateBoxes) {
        bool broken = false;
        const std::optional<std::string> value = doc.GetChecked(section, Key(box), broken);
        Check(value && !broken);
        const std::optional<long long> whole = tvx::fuzz::WholeInteger(*value);
        Check(BoxState(*value) && whole && entries.Checked(box) == (*whole != 0));
        Check(Occurrences(doc, section, Key(box)) == 1);
    }
    for (std::size_t i = 0; i < format.templateTexts.size(); ++i) {
        const int control = format.templateTexts[i];
        bool broken = false;
        const std::optional<std::string> value = doc.GetChecked(section, Key(control), broken);
        if (!value) {
            Check(i >= inspection::kFloatTemplateTextCount);
            Check(entries.Text(control) == inspection::kTemplateShortFormValue);
            continue;
        }
        Check(!broken && !Foreign(*value) && Occurrences(doc, section, Key(control)) == 1);
        Check(entries.Text(control) ==
              tvx::texts::ExpandLineBreaks(tvx::ini::CutToBuffer(*value, tvx::ini::kTextBufferSize)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = tvx::fuzz::WriteInput("record.tep", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tvx::ini::TextEncoding encoding = tvx::ini::TextEncoding::Utf8;
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes, &encoding));
    const bool gb18030 = encoding == tvx::ini::TextEncoding::Gb18030;
    CheckForm(path, doc, gb18030, inspection::QuellanInspectionFormat());
    CheckForm(path, doc, gb18030, inspection::RostivInspectionFormat());
    return 0;
}
