/*
 * Stands in for a real document writer: calls are appended in order to one list and no file is
 * touched. Creating and saving answer with status fields a caller may set beforehand, so a failure
 * can be staged.
 */
#include "tvx/document/document.h"

namespace tvx::document {

DocumentStatus RecordingBackend::CreateFromTemplate(const std::filesystem::path& templatePath) {
    calls_.push_back({Kind::Create, templatePath.string(), {}});
    return createStatus;
}

void RecordingBackend::ReplaceAll(std::string_view marker, std::string_view text, ReplaceOptions options) {
    // The views are copied into strings, so the record outlives the caller's buffers.
    calls_.push_back({Kind::Replace, {}, {std::string(marker), std::string(text), options}});
}

DocumentStatus RecordingBackend::SaveAs(const std::filesystem::path& path) {
    calls_.push_back({Kind::Save, path.string(), {}});
    return saveStatus;
}

void RecordingBackend::Quit() { calls_.push_back({Kind::Quit, {}, {}}); }

std::vector<Replacement> RecordingBackend::Replacements() const {
    std::vector<Replacement> out;
    for (const Call& call : calls_) {
        if (call.kind == Kind::Replace) out.push_back(call.replacement);
    }
    return out;
}

}  // namespace tvx::document
