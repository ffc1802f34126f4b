// The one reading of the values a download, a record save or a report
// takes from a file: a section of an INI file read key by key as a number,
// a count, a flag or a text. Every read notes a key the section lacks, and
// one whose value is damaged: split by a line break or at the end of a file
// cut short (ini::IniDocument::GetChecked), or, for a number, a count or a
// flag, no whole decimal number (ParseNumber, ParseCount), for a free
// text, a character no text of the system holds (FreeText), for a text of
// a closed set, none of the set (OneOf). The refusal names the file and the
// first such key; a file that cannot be opened or read names itself
// (FileRefusal):
//
//     RecordReader reader(path, "TEMPTRIM");
//     const std::optional<int> count = reader.Count("TRIMPOINT");
//     const std::optional<std::string> t = reader.Text("temperature00");
//     if (const std::string refusal = reader.Refusal(); !refusal.empty()) ... refuse, fill nothing
//
// A key with a default of its own (a setting shown before anything is sent)
// is read only when the file holds it (Has): missing, the default stands;
// present and damaged, it is refused as any damaged value.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::plugin {

class RecordReader {
public:
    // The section of `file` (looked up as every file of the system is). A
    // file that is missing or cannot be read holds no key, and no read of
    // it notes anything (HasFile tells it, FileRefusal names it).
    RecordReader(const std::filesystem::path& file, std::string section);
    // The section of a document already read, which must outlive the
    // reader; `fileName` names it in the refusals.
    RecordReader(const ini::IniDocument& document, std::string fileName, std::string section);
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    bool HasFile() const { return document_ != nullptr; }
    // "文件 X 无法读取" when the file given by path is missing or cannot be
    // read; "" when it was read (and for a document handed in).
    std::string FileRefusal() const;
    bool HasSection() const;
    // Whether the section holds the key at all (a damaged value included).
    bool Has(std::string_view key) const;
    const std::string& FileName() const { return fileName_; }
    const ini::IniDocument* Document() const { return document_; }

    // The value as the profile reader gives it (cut to its buffer, never
    // inside a character); nothing when missing.
    std::optional<std::string> Text(std::string_view key);
    // A free text that must be whole: as Text, and a value the buffer
    // would cut is damaged too.
    std::optional<std::string> WholeText(std::string_view key);
    // What a free text longer than the profile reader's buffer is: damaged,
    // or (where the file's form cuts it) cut as Text cuts it.
    enum class Overlong { Damaged, Cut };
    // A free text of the file (a print-header line, a template text, a tag)
    // as WholeText (or Text), and damaged when it holds a NUL, a control character or a
    // line break, or bytes the file's encoding does not decode: a stray byte
    // of a file read as UTF-8 (U+FFFD in its place) and, in a file read as
    // GB18030 (ini::DecodeText decides once for the whole file), a value
    // that is UTF-8 but for a character cut at the end of its line. A
    // damaged text gives nothing.
    std::optional<std::string> FreeText(std::string_view key, Overlong overlong = Overlong::Damaged);
    // A text of a closed set: the position of the entry of `set` it equals
    // (exactly, after the reader's trimming); damaged when it is none.
    std::optional<std::size_t> OneOf(std::string_view key, std::span<const std::string_view> set);
    // The whole text as a decimal number a float holds.
    std::optional<double> Number(std::string_view key);
    // The whole text as a decimal integer inside the range of an int.
    std::optional<int> Count(std::string_view key);
    // A whole decimal integer: set when it is not 0.
    std::optional<bool> Flag(std::string_view key);

    // The keys the section holds more than once (as spelled the first
    // time), in file order: which of the values is meant, the file does not
    // say.
    std::vector<std::string> RepeatedKeys() const;

    // The keys noted so far, in the order they were read.
    const std::vector<std::string>& MissingKeys() const { return missing_; }
    const std::vector<std::string>& BrokenKeys() const { return broken_; }

    // The refusal for the first key read that is missing or damaged; ""
    // when there is none.
    std::string Refusal() const;
    // The refusal for the first of `needed` (in their order) that is.
    std::string Refusal(std::span<const std::string> needed) const;
    // The same from lists kept elsewhere.
    static std::string Refusal(std::string_view fileName, const std::vector<std::string>& missing,
                               const std::vector<std::string>& broken, std::span<const std::string> needed);

private:
    // The raw value; notes a missing key and a split one.
    std::optional<std::string> Raw(std::string_view key);
    void NoteBroken(std::string_view key);
    void NoteBrokenText(std::string_view key);
    // The keys of the section whose values a GB18030 reading of the file
    // took from a UTF-8 text cut at its line's end.
    void FindCutUtf8(std::string_view bytes);

    std::optional<ini::IniDocument> loaded_;
    const ini::IniDocument* document_ = nullptr;
    std::string fileName_;
    std::string section_;
    std::vector<std::string> missing_;
    std::vector<std::string> broken_;
    std::vector<std::string> order_;   // every key noted, first time only
    std::vector<std::string> brokenTexts_;   // the broken keys read as texts
    std::vector<std::string> cutUtf8_;
    bool fileFailed_ = false;
};

}  // namespace tvx::plugin
