// Inspection templates (".tep"): the recurring entries of an inspection
// record in an INI file, section "TEMPLATE", one key per control ("%d" of
// its identifier): a text field's text, a box's state "0" or "1". Written
// and read through the INI engine (UTF-8, a legacy GBK file read by the
// engine's rule, other sections and keys kept, a temporary file and a
// rename). The device fields and the date are not part of a template.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tvx/pages/inspection/inspection_format.h"

namespace tvx::pages::inspection {

inline constexpr std::string_view kTemplateSection = "TEMPLATE";
// What the texts past the float plug-in's first kFloatTemplateTextCount
// read as from a template of that form, which holds none of them.
inline constexpr std::string_view kTemplateShortFormValue = "0.000";
// The file dialogs of the two buttons.
inline constexpr std::string_view kTemplateSaveFilter = "(*.tep)|*.tep|";
inline constexpr std::string_view kTemplateSaveTitle = "保存模板";
inline constexpr std::string_view kTemplateExtension = "tep";
inline constexpr std::string_view kTemplateOpenFilter = "模版文件(*.tep)|*.tep|";
// The wait cursor stays this long after a template was saved or read.
inline constexpr int kTemplateWaitMs = 500;

// The refusals (caption kTemplateErrorCaption, error icon).
inline constexpr std::string_view kTemplateReadFailedText = "模板文件读取失败!";
inline constexpr std::string_view kTemplateSaveFailedText = "模板文件保存失败!";
inline constexpr std::string_view kTemplateErrorCaption = "错误";

// The highest state a box of a template holds.
inline constexpr int kMostBoxState = 2;

enum class TemplateStatus {
    Ok,
    ReadFailed,    // missing, unreadable, or without the section "TEMPLATE": nothing changed
    Refused,       // a key of the format missing or damaged: nothing changed, the refusal names it
    WriteFailed,   // not written: the earlier file stays whole
};

class InspectionTemplateFile {
public:
    explicit InspectionTemplateFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& Path() const { return path_; }

    // Writes every key of the format, texts then boxes, in one save.
    TemplateStatus Save(const InspectionFormat& format, const InspectionEntries& entries) const;
    // Sets every text field and box of the format from the file: a value
    // is cut to 1023 bytes (whole characters) and "\n" (backslash, n)
    // becomes a line feed; a box is checked when its value is 1 or 2 (a box
    // of three states: 2 is its third), cleared when 0. A template of the
    // float plug-in's form (the first kFloatTemplateTextCount texts and the
    // boxes, none of the texts past them) gives those texts
    // kTemplateShortFormValue. A file that lacks a key of the format (of
    // that form, when it is one), holds one split by a line break or cut
    // short, a text with a NUL, a control character or a byte its encoding
    // does not decode (plugin::RecordReader::FreeText), a key of the format
    // twice, or a box that is no whole integer from 0 to kMostBoxState
    // without a sign, is Refused: `refusal` (when given) names the file and
    // the first such key, and no entry changes. The pass/fail pairing is
    // not applied. Other entries are left as they are.
    TemplateStatus Load(const InspectionFormat& format, InspectionEntries& entries,
                        std::string* refusal = nullptr) const;

    // A field text as it is written: each line feed (or CR LF) as "\n"; the
    // engine quotes a value that would lose its blanks or quotes otherwise.
    static std::string EncodeValue(std::string_view text);
    // A box's state from its value: a whole decimal integer, set when not
    // 0; nothing for any other text.
    static std::optional<bool> BoxState(std::string_view value);

private:
    std::filesystem::path path_;
};

}  // namespace tvx::pages::inspection
