#include "tvx/pages/inspection/inspection_template.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/record_reader.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::inspection {

namespace {

std::string TemplateKey(int control) { return std::to_string(control); }

}  // namespace

std::string InspectionTemplateFile::EncodeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (text[i] == '\n') {
            out += "\\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<bool> InspectionTemplateFile::BoxState(std::string_view value) {
    const std::optional<int> state = tvx::plugin::ParseCount(value);
    if (!state) return std::nullopt;
    return *state != 0;
}

TemplateStatus InspectionTemplateFile::Save(const InspectionFormat& format, const InspectionEntries& entries) const {
    tvx::ini::IniStatus status = tvx::ini::IniStatus::Ok;
    std::optional<tvx::ini::IniDocument> document = tvx::ini::IniDocument::Load(path_, &status);
    if (!document) {
        // A file that exists but cannot be read is never replaced.
        if (status != tvx::ini::IniStatus::Ok) return TemplateStatus::WriteFailed;
        document.emplace();
    }
    for (int control : format.templateTexts) {
        if (document->Set(kTemplateSection, TemplateKey(control), EncodeValue(entries.Text(control))) !=
            tvx::ini::IniStatus::Ok) {
            return TemplateStatus::WriteFailed;
        }
    }
    for (int box : format.templateBoxes) {
        document->Set(kTemplateSection, TemplateKey(box), entries.Checked(box) ? "1" : "0");
    }
    return document->Save(path_) == tvx::ini::IniStatus::Ok ? TemplateStatus::Ok : TemplateStatus::WriteFailed;
}

TemplateStatus InspectionTemplateFile::Load(const InspectionFormat& format, InspectionEntries& entries,
                                            std::string* refusal) const {
    tvx::plugin::RecordReader reader(path_, std::string(kTemplateSection));
    if (!reader.HasSection()) return TemplateStatus::ReadFailed;
    // A template of the float plug-in's form holds the first texts and the
    // boxes only: the texts past them then read as the default. Any of them
    // there, the template is of this form and needs them all.
    const std::size_t shared = std::min(format.templateTexts.size(), kFloatTemplateTextCount);
    bool shortForm = true;
    for (std::size_t i = shared; i < format.templateTexts.size(); ++i)
        shortForm = shortForm && !reader.Has(TemplateKey(format.templateTexts[i]));
    InspectionEntries loaded = entries;
    std::vector<std::string> needed;
    for (std::size_t i = 0; i < format.templateTexts.size(); ++i) {
        const int control = format.templateTexts[i];
        if (i >= shared && shortForm) {
            loaded.texts[control] = std::string(kTemplateShortFormValue);
            continue;
        }
        needed.push_back(TemplateKey(control));
        // The form cuts a long text to the profile reader's buffer.
        if (const std::optional<std::string> text =
                reader.FreeText(needed.back(), tvx::plugin::RecordReader::Overlong::Cut))
            loaded.texts[control] = tvx::texts::ExpandLineBreaks(*text);
    }
    std::string outside;   // the first box whose whole number is no state
    for (int box : format.templateBoxes) {
        needed.push_back(TemplateKey(box));
        const std::optional<std::string> text = reader.Has(needed.back()) ? reader.Text(needed.back()) : std::nullopt;
        const std::optional<int> state = reader.Count(needed.back());
        if (!state) continue;
        if (*state < 0 || *state > kMostBoxState || text->find('-') != std::string::npos) {
            if (outside.empty()) outside = tvx::plugin::OutOfRangeText(reader.FileName(), needed.back());
            continue;
        }
        loaded.boxes[box] = *state != 0;
    }
    std::string refused = reader.Refusal(needed);
    // A key of the form written twice: which value is meant, the file does not say.
    for (const std::string& key : reader.RepeatedKeys())
        if (refused.empty() && std::find(needed.begin(), needed.end(), key) != needed.end())
            refused = tvx::plugin::RepeatedKeyText(reader.FileName(), key);
    if (refused.empty()) refused = outside;
    if (!refused.empty()) {
        if (refusal) *refusal = std::move(refused);
        return TemplateStatus::Refused;
    }
    entries = std::move(loaded);
    return TemplateStatus::Ok;
}

}  // namespace tvx::pages::inspection
