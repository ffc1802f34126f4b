/*
 * Builds the options of the file dialogs, turns a record into an ordered list of marker
 * replacements and runs that list on a document backend. ExportInspectionDocument gets its backend
 * from the factory, opens the template document, applies the calls of InspectionDocumentCalls one
 * after another, saves under the chosen path and quits the backend. Failures come back as an
 * ExportOutcome holding text, caption and icon, which ShowExportOutcome puts on the screen.
 */
#include "tvx/pages/inspection/inspection_export.h"

#include <algorithm>

#include "tvx/pages/inspection/inspection_template.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::inspection {

ui::FileDialogOptions TemplateSaveDialog() {
    ui::FileDialogOptions options;
    options.save = true;
    options.title = kTemplateSaveTitle;
    options.filter = kTemplateSaveFilter;
    options.defaultExtension = kTemplateExtension;
    options.overwritePrompt = true;
    return options;
}

ui::FileDialogOptions TemplateOpenDialog() {
    ui::FileDialogOptions options;
    options.filter = kTemplateOpenFilter;
    return options;
}

ui::FileDialogOptions ExportSaveDialog() {
    ui::FileDialogOptions options;
    options.save = true;
    options.title = kExportSaveTitle;
    options.filter = kExportSaveFilter;
    options.defaultExtension = kExportExtension;
    options.overwritePrompt = true;
    return options;
}

// The name is appended as plain text with no separator added, so the folder text has to end with
// one.
std::filesystem::path TemplateDocumentPath() {
    return tvx::texts::ProgramFolder() + std::string(kTemplateDocumentName);
}

bool IsPdfPath(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Folds only A to Z, so the bytes of a UTF-8 name stay as they are and no locale takes part:
    // "a.PDF" gives ".pdf". A path without an extension gives an empty string and false.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".pdf";
}

// The order of the list matters, because the backend applies each call to the text the earlier
// ones left behind.
std::vector<tvx::document::Replacement> InspectionDocumentCalls(const InspectionFormat& format,
                                                                const InspectionEntries& entries) {
    const tvx::document::ReplaceOptions options{format.wholeWord, false};
    std::vector<tvx::document::Replacement> calls;
    auto add = [&calls, options](std::string_view marker, std::string_view text) {
        calls.push_back({std::string(marker), std::string(text), options});
    };
    // The heading and the element's captions first: their texts are the
    // format's own and hold no marker.
    add(kHeadingMarker, format.heading);
    for (std::size_t i = 0; i < kElementCaptionMarkers.size(); ++i) add(kElementCaptionMarkers[i], format.elementCaptions[i]);
    // A control without an entry yields an empty text, so its marker is still replaced and does
    // not stay in the document.
    for (const MarkerRow& row : *format.markers) add(row.marker, entries.Text(row.control));
    add(kDateMarker, InspectionDateText(entries.year, entries.month, entries.day));
    for (const BoxMarks& step : MarkSteps()) {
        const bool checked = entries.Checked(step.box);
        const auto& marks = checked ? step.checked : step.clear;
        const int count = checked ? step.checkedCount : step.clearCount;
        // The arrays have two slots whatever the step needs; a hand box fills one, and the count
        // keeps the empty slot from becoming a call.
        for (int i = 0; i < count; ++i) add(marks[static_cast<std::size_t>(i)].marker, marks[static_cast<std::size_t>(i)].text);
        // Runs on the pair's fail box only. For 19168/19169: pass checked writes X17 "√" and X18
        // blank in the first step and nothing here; fail checked writes the reverse in the second
        // step; neither checked reaches this branch.
        if (step.pairPassBox != 0 && !checked && !entries.Checked(step.pairPassBox)) {
            // Neither box of the pair: both places stay blank.
            for (const MarkText& mark : step.checked) add(mark.marker, kBlankMark);
        }
    }
    return calls;
}

ExportOutcome ExportInspectionDocument(const InspectionFormat& format, const InspectionEntries& entries,
                                       const tvx::document::BackendFactory& factory,
                                       const std::filesystem::path& templatePath,
                                       const std::filesystem::path& savePath) {
    using tvx::document::DocumentStatus;
    std::unique_ptr<tvx::document::DocumentBackend> backend = factory ? factory() : nullptr;
    if (!backend) {
        return {ExportOutcome::Kind::NoBackend, std::string(kNoBackendText), std::string(kNoBackendCaption),
                ui::kMbIconWarning};
    }
    // Once a backend exists, each way out of this method calls Quit on it.
    if (backend->CreateFromTemplate(templatePath) != DocumentStatus::Ok) {
        backend->Quit();
        return {ExportOutcome::Kind::TemplateFailed, std::string(kTemplateOpenFailedText) + templatePath.string(),
                std::string(kExportErrorCaption), ui::kMbIconError};
    }
    for (const tvx::document::Replacement& call : InspectionDocumentCalls(format, entries)) {
        backend->ReplaceAll(call.marker, call.text, call.options);
    }
    const DocumentStatus saved = backend->SaveAs(savePath);
    // Quit comes before the status is looked at, so the backend is closed after a failed save too.
    backend->Quit();
    if (saved != DocumentStatus::Ok) {
        return {ExportOutcome::Kind::SaveFailed, std::string(kDocumentSaveFailedText) + savePath.string(),
                std::string(kExportErrorCaption), ui::kMbIconError};
    }
    return {};
}

void ShowExportOutcome(ui::Window owner, const ExportOutcome& outcome) {
    if (outcome.kind == ExportOutcome::Kind::Done) return;
    ui::MessageBox(owner, outcome.text, outcome.caption, ui::kMbOk | outcome.icon);
}

}  // namespace tvx::pages::inspection
