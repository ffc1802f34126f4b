// The INI (profile-string) engine used for every file of the system:
// Infor.sys, DEVICE.CFG, the language files, .tva files, Data.tva,
// TrimData.ini and the calibration-point files.
//
// Reading follows the profile-string rules the files were written for:
//  - "[name]" starts a section; "key=value" is an entry of the current section;
//    a line whose first non-blank character is ';' is a comment; any other line
//    (no '=') is ignored. Entries before the first section are ignored.
//  - Section names and keys match ASCII-case-insensitively; the first matching
//    section and the first matching key win.
//  - Keys and values are trimmed of blanks and tabs at both ends; a value
//    enclosed in one pair of equal quotes ('...' or "...") loses them.
//  - The value "key=" is an empty text, not a missing key.
//  - CRLF and LF files read alike; a UTF-8 byte-order mark is skipped; a file
//    that is not valid UTF-8 is read as GB18030 (UTF-16 with a byte-order mark
//    is read too). Every text handed out is UTF-8.
//
// Writing replaces the entry in place (keeping every other line, comment and
// the order), appends a new key after the last entry of its section, and a new
// section at the end of the file. The file is written in UTF-8 (keeping its
// CRLF or LF style; new files get CRLF) to a temporary file in the same
// folder, flushed to disk and renamed over the old one, so a crash or a full
// disk never leaves a truncated file. A file that exists but cannot be read is
// never overwritten.
//
// File names: a name that does not exist exactly is looked up
// case-insensitively, component by component (DEVICE.CFG finds device.cfg).
// Paths built with backslashes go through ToLinuxPath first.
//
// All functions are safe to call from several threads; writes within the
// process are serialised.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::ini {

// The buffer size the system's text readers use (terminator included).
inline constexpr std::size_t kTextBufferSize = 1024;
// No cut at all.
inline constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);

enum class IniStatus {
    Ok,
    InvalidName,    // empty section or key, or one holding '[', ']', '=' (key), CR or LF
    InvalidValue,   // the value holds CR or LF (it would break the file)
    ReadFailed,     // the existing file could not be read; it was left alone
    WriteFailed,    // the temporary file could not be created or written
    RenameFailed,   // the temporary file could not replace the old one
};

// A short English text for the status, for the log.
std::string_view IniStatusText(IniStatus status);

// Cuts `text` to at most bufferSize - 1 bytes (bufferSize counts the
// terminator, as a C buffer does), never inside a UTF-8 character.
// bufferSize 0 gives an empty text; kNoCut keeps the text whole.
std::string CutToBuffer(std::string_view text, std::size_t bufferSize);

// Turns a program-folder-relative path written with backslashes
// ("Language\\CHINESE\\X_CH.INI") into a Linux path ("Language/CHINESE/X_CH.INI").
// Runs of separators collapse into one.
std::string ToLinuxPath(std::string_view path);

// The path as it exists on disk: `path` itself when it exists, else the path
// with each missing component replaced by the one entry of its folder that
// matches it case-insensitively. Components that match nothing stay as given
// (so a new file is created with the caller's spelling).
std::filesystem::path ResolvePath(const std::filesystem::path& path);

// Decodes a file's bytes into UTF-8 text as the reader does (BOM skipped,
// UTF-16 with BOM converted, GB18030 when not valid UTF-8; bytes that fit no
// encoding become U+FFFD).
std::string DecodeText(std::string_view bytes);

// True when `bytes` is valid UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// An INI file held in memory: its lines, exactly as read, and its line-end style.
class IniDocument {
public:
    IniDocument() = default;

    // Parses decoded UTF-8 text (see DecodeText).
    static IniDocument Parse(std::string_view text);

    // Reads and decodes a file. nullopt when the file does not exist or cannot
    // be read; `status` (when given) tells which (Ok for "does not exist").
    static std::optional<IniDocument> Load(const std::filesystem::path& file,
                                           IniStatus* status = nullptr);

    // The value of section/key, trimmed and unquoted; nullopt when missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Section names in file order (first spelling of each, duplicates once).
    std::vector<std::string> Sections() const;
    bool HasSection(std::string_view section) const;

    // The entries of the first matching section, in file order: (key, value),
    // keys as spelled in the file, values trimmed and unquoted; a key repeated
    // in the section is listed once, with its first value.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    std::vector<std::string> Keys(std::string_view section) const;

    // Sets section/key to value (see the file comment for placement).
    IniStatus Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first entry section/key; true when one was removed.
    bool RemoveKey(std::string_view section, std::string_view key);
    // Removes the first matching section with all its lines; true when removed.
    bool RemoveSection(std::string_view section);

    // The text of the file, UTF-8, in the document's line-end style.
    std::string Serialize() const;
    // Writes the document safely (temporary file, flush, rename).
    IniStatus Save(const std::filesystem::path& file) const;

    bool UsesCrLf() const { return crlf_; }
    std::size_t LineCount() const { return lines_.size(); }

private:
    std::vector<std::string> lines_;
    bool crlf_ = true;
    bool finalNewline_ = true;
};

// ---- Profile-string functions on a file ----

// The value of section/key, or `defaultValue` (trailing blanks removed) when
// the file, section or key is missing; in either case cut to `bufferSize`
// (see CutToBuffer).
std::string ReadString(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, std::string_view defaultValue,
                       std::size_t bufferSize);

// Writes section/key = value, creating the file, section and key as needed.
IniStatus WriteString(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view value);

// Removes a key / a whole section. Ok also when there was nothing to remove.
IniStatus DeleteKey(const std::filesystem::path& file, std::string_view section,
                    std::string_view key);
IniStatus DeleteSection(const std::filesystem::path& file, std::string_view section);

// The (key, value) entries of a section; empty when the file or section is missing.
std::vector<std::pair<std::string, std::string>> ReadSection(const std::filesystem::path& file,
                                                             std::string_view section);
// The keys of a section, in file order.
std::vector<std::string> ReadKeys(const std::filesystem::path& file, std::string_view section);
// The section names of a file, in file order.
std::vector<std::string> ReadSections(const std::filesystem::path& file);

// ---- Test seam ----
namespace testing {
enum class WriteStage {
    TempWritten,    // the temporary file holds the whole new text, not yet renamed
};
// When set, called at each stage of every save; returning false makes the save
// fail at that point (as a crash or a full disk would) and leaves the old file
// whole. Pass an empty function to remove it.
void SetWriteHook(std::function<bool(WriteStage, const std::filesystem::path& target)> hook);
}  // namespace testing

}  // namespace tvx::ini
