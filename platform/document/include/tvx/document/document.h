// The document layer: a word-processing document made from a template,
// marker words in it replaced by texts, saved under a new name.
//
// A backend is driven in a fixed order: CreateFromTemplate, any number of
// ReplaceAll, SaveAs, Quit. The calls are collected and applied together,
// in one pass over the template's own text, when the document is saved:
//  - at each place of the text the longest marker that matches there gets
//    the text of the first call that named it (markers compared without
//    regard to letter case unless the call asks otherwise); a later call for
//    the same marker has no effect;
//  - a whole-word match needs a character before and after it that is not an
//    ASCII letter, digit or underscore (any other character, or the edge of
//    the paragraph, ends a word); an in-word match takes the marker anywhere;
//  - the texts put in are never searched again, and never interpreted: they
//    go in as plain text.
//
// The .docx backend (MakeDocxBackend) reads the template, a zip package in
// the ISO/IEC 29500 format, into memory (it is never opened for writing),
// searches the paragraphs of the document part (table cells included), finds
// a marker split over several runs of one paragraph, and puts the text in
// the run where the marker began, with that run's formatting: XML-escaped,
// a line feed as a line break, a tab as a tab, characters a document cannot
// hold (control characters, invalid UTF-8) left out. The package is written
// through a temporary file beside the chosen path and a rename.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::document {

struct ReplaceOptions {
    bool wholeWord = true;
    bool matchCase = false;
    bool operator==(const ReplaceOptions&) const = default;
};

enum class DocumentStatus {
    Ok,
    TemplateUnreadable,   // the template is missing or cannot be read
    NotADocument,         // the template is not a word-processing package
    NoDocument,           // SaveAs without a document made from a template
    SaveFailed,           // the document could not be written
};

// A short English text for the status, for the log.
std::string_view DocumentStatusText(DocumentStatus status);

class DocumentBackend {
public:
    virtual ~DocumentBackend() = default;
    // Makes a new document from the template (the template stays untouched).
    virtual DocumentStatus CreateFromTemplate(const std::filesystem::path& templatePath) = 0;
    // Every occurrence of `marker` in the document's text becomes `text`.
    virtual void ReplaceAll(std::string_view marker, std::string_view text, ReplaceOptions options) = 0;
    // Writes the document to `path` (a new file, or one replaced whole).
    virtual DocumentStatus SaveAs(const std::filesystem::path& path) = 0;
    // Ends the session; the backend holds no document afterwards.
    virtual void Quit() = 0;
};

// Makes a backend; an empty pointer when none can be made.
using BackendFactory = std::function<std::unique_ptr<DocumentBackend>()>;

// The backend that writes .docx packages.
std::unique_ptr<DocumentBackend> MakeDocxBackend();

// One ReplaceAll call.
struct Replacement {
    std::string marker;
    std::string text;
    ReplaceOptions options;
    bool operator==(const Replacement&) const = default;
};

// Applies the calls to one paragraph's text in the one pass described above
// (no markup: the text as a reader sees it, line breaks as line feeds).
std::string SubstituteText(std::string_view text, const std::vector<Replacement>& calls);

// A backend for tests: records every call and answers with the statuses
// set on it; it writes nothing.
class RecordingBackend : public DocumentBackend {
public:
    enum class Kind { Create, Replace, Save, Quit };
    struct Call {
        Kind kind;
        std::string path;            // Create, Save
        Replacement replacement;     // Replace
    };

    DocumentStatus createStatus = DocumentStatus::Ok;
    DocumentStatus saveStatus = DocumentStatus::Ok;

    DocumentStatus CreateFromTemplate(const std::filesystem::path& templatePath) override;
    void ReplaceAll(std::string_view marker, std::string_view text, ReplaceOptions options) override;
    DocumentStatus SaveAs(const std::filesystem::path& path) override;
    void Quit() override;

    const std::vector<Call>& Calls() const { return calls_; }
    // The ReplaceAll calls alone, in order.
    std::vector<Replacement> Replacements() const;

private:
    std::vector<Call> calls_;
};

// Writes a zip package of the given parts (name inside the package, bytes),
// in their order, through a temporary file and a rename: the fixture
// documents of tests and any package this system makes itself.
DocumentStatus WritePackage(const std::filesystem::path& path,
                            const std::vector<std::pair<std::string, std::string>>& parts);

// The paragraphs of a .docx document's main text as a reader sees them
// (table cells' paragraphs included, in document order; a line break as a
// line feed, a tab as a tab); nullopt when the file is not such a document.
std::optional<std::vector<std::string>> ReadDocumentParagraphs(const std::filesystem::path& docx);

}  // namespace tvx::document
