// The inspection document: the record's texts, marks and date put into the
// template document "Template.docx" of the program folder and saved under
// the name the user chose. The record page gathers its controls into
// InspectionEntries and calls ExportInspectionDocument; it shows the
// outcome's message when there is one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/document/document.h"
#include "tvx/pages/inspection/inspection_format.h"
#include "ui/app.h"

namespace tvx::pages::inspection {

inline constexpr std::string_view kTemplateDocumentName = "Template.docx";

// The save dialog of the export.
inline constexpr std::string_view kExportSaveFilter = "(*.docx)|*.docx|(*.pdf)|*.pdf|";
inline constexpr std::string_view kExportSaveTitle = "保存";
inline constexpr std::string_view kExportExtension = "docx";

// The messages.
inline constexpr std::string_view kNoBackendText = "Application创建失败!";
inline constexpr std::string_view kNoBackendCaption = "警告";
inline constexpr std::string_view kTemplateOpenFailedText = "模板文件打开失败: ";
inline constexpr std::string_view kDocumentSaveFailedText = "检验记录单保存失败: ";
inline constexpr std::string_view kExportErrorCaption = "错误";

// The file dialogs of the record page's three buttons.
ui::FileDialogOptions TemplateSaveDialog();
ui::FileDialogOptions TemplateOpenDialog();
ui::FileDialogOptions ExportSaveDialog();

// ProgramFolder() + "Template.docx".
std::filesystem::path TemplateDocumentPath();

// Whether the chosen path asks for the PDF of the record (".pdf", any case).
bool IsPdfPath(const std::filesystem::path& path);

// The ReplaceAll calls of an export, in order: the marker table's rows
// with their controls' texts, the date, the marks (a blank for both markers
// of a pair neither of whose boxes is checked). Whole words for a format
// that asks for them, else in-word; letters in any case.
std::vector<tvx::document::Replacement> InspectionDocumentCalls(const InspectionFormat& format,
                                                                const InspectionEntries& entries);

struct ExportOutcome {
    enum class Kind { Done, NoBackend, TemplateFailed, SaveFailed } kind = Kind::Done;
    std::string text;      // the message; empty when done
    std::string caption;
    unsigned icon = 0;     // ui::kMbIconWarning or ui::kMbIconError
};

// The whole export: a backend from the factory, the document made from the
// template, the calls, the save, the end of the session. Nothing is left at
// `savePath` when it fails (the backend writes through a temporary file).
ExportOutcome ExportInspectionDocument(const InspectionFormat& format, const InspectionEntries& entries,
                                       const tvx::document::BackendFactory& factory,
                                       const std::filesystem::path& templatePath,
                                       const std::filesystem::path& savePath);

// The outcome's message box, when there is one (owner: the record page).
void ShowExportOutcome(ui::Window owner, const ExportOutcome& outcome);

}  // namespace tvx::pages::inspection
