#include "tvx/pages/inspection/inspection_template.h"

#include <cstdlib>
#include <optional>

#include "tvx/ini/ini.h"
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

bool InspectionTemplateFile::BoxState(std::string_view value) {
    const std::string text(value);
    return std::strtol(text.c_str(), nullptr, 10) != 0;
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

TemplateStatus InspectionTemplateFile::Load(const InspectionFormat& format, InspectionEntries& entries) const {
    const std::optional<tvx::ini::IniDocument> document = tvx::ini::IniDocument::Load(path_);
    if (!document || !document->HasSection(kTemplateSection)) return TemplateStatus::ReadFailed;
    auto value = [&document](int control) {
        const std::string text = document->Get(kTemplateSection, TemplateKey(control)).value_or(std::string(kTemplateMissingValue));
        return tvx::texts::ExpandLineBreaks(tvx::ini::CutToBuffer(text, tvx::texts::kTextBufferSize));
    };
    for (int control : format.templateTexts) entries.texts[control] = value(control);
    for (int box : format.templateBoxes) entries.boxes[box] = BoxState(value(box));
    return TemplateStatus::Ok;
}

}  // namespace tvx::pages::inspection
