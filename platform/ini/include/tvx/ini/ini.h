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
//  - CRLF and LF files read alike; a UTF-8 byte-order mark is skipped; UTF-16
//    with a byte-order mark is read too. Otherwise the whole file is read in
//    one encoding (see DecodeText): UTF-8 when it is UTF-8 but for a few
//    stray bytes or a line or two in another encoding, else GB18030 (legacy
//    files), else UTF-8 with every stray byte as U+FFFD. Every text handed
//    out is UTF-8.
//
// Writing replaces the entry in place (keeping every other line, comment and
// the order), appends a new key after the last entry of its section, and a new
// section at the end of the file; a file that ends without a line break ends
// with one once anything is added or its last entry is written, so that no
// reader takes the value written for one cut short. Every line keeps its own
// line end (LF or CRLF, whatever the other lines use; a CR left before it
// stays part of the line), so a line a save does not write reads as before;
// a UTF-8 file keeps its byte-order mark. A new line takes the end of the
// line before it (new files get CRLF). The file is written in UTF-8 (a stray
// byte as the U+FFFD it was read as, so that the whole file still decodes as
// it did) to a temporary
// file in the same folder, flushed to disk and renamed over the old one, so
// a crash or a full disk never leaves a truncated file. A file that exists
// but cannot be read is never overwritten, and neither is one without write
// permission (no write bit in its mode, or no write access for this user).
// Temporary files of this engine older than a minute (left by a killed
// process) are removed from the folder it writes into.
//
// Reads through the profile-string functions share one parsed copy of each
// file, read again when the file's identity, size or modification time
// changes, and dropped by every write of this engine.
//
// Failures to read an existing file and every failed write are reported to
// the log sink (standard error until the program installs its own).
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
#include <memory>
#include <mutex>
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
    NotWritable,    // the file exists without write permission; it was left alone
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

// The encoding DecodeText chose for a file.
enum class TextEncoding { Utf8, Utf16, Gb18030 };

// Decodes a file's bytes into UTF-8 text as the reader does. A UTF-8 BOM is
// skipped; UTF-16 with a BOM is converted. Otherwise the file is read as
// UTF-8 when at most one byte per line, and at most 1 % of its non-ASCII
// bytes, fall outside valid UTF-8 sequences, or when its lines that are
// valid UTF-8 hold more non-ASCII bytes than its lines that are not (a
// value in another encoding among UTF-8 lines): the stray bytes become
// U+FFFD and every other line keeps its text. Else as GB18030 when it
// decodes as GB18030 without an error; else as UTF-8 with U+FFFD for every
// stray byte.
std::string DecodeText(std::string_view bytes, TextEncoding* chosen = nullptr);

// The replacement character as UTF-8, and whether a text holds it.
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";
inline bool HasReplacementChar(std::string_view text) { return text.find(kReplacementChar) != std::string_view::npos; }

// Whether a file can be read, and why not.
enum class FileAccess { Readable, Missing, Unreadable };
struct FileCheck {
    FileAccess access = FileAccess::Missing;
    int error = 0;                 // errno when Unreadable
    // "Permission denied", "Is a directory", ... ("" when readable).
    std::string Reason() const;
};
// Opens the file for reading (case-insensitive lookup as everywhere).
FileCheck CheckReadable(const std::filesystem::path& file);

// Where the engine reports what went wrong (failed writes, files that exist
// but cannot be read). Safe to call from any thread; an empty sink restores
// the default, standard error.
using LogSink = std::function<void(std::string_view text)>;
void SetLogSink(LogSink sink);
void Log(std::string_view text);
// The program's log file: $XDG_STATE_HOME/tavrix/tavrix.log, or
// ~/.local/state/tavrix/tavrix.log; "" when neither can be named.
std::filesystem::path DefaultLogFile();
// A sink that writes each text as one line to standard error and appends it
// to `logFile` (its folder is made private to the user when it is created).
LogSink StandardLogSink(const std::filesystem::path& logFile);

// True when `bytes` is valid UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// An INI file held in memory: its lines, exactly as read, each with its own
// line end.
class IniDocument {
public:
    IniDocument() = default;

    // Parses decoded UTF-8 text (see DecodeText).
    static IniDocument Parse(std::string_view text);

    // Reads and decodes a file. nullopt when the file does not exist or cannot
    // be read; `status` (when given) tells which (Ok for "does not exist"),
    // `error` the errno of a read failure. A folder on the way that cannot be
    // searched is a read failure (EACCES), never "does not exist".
    static std::optional<IniDocument> Load(const std::filesystem::path& file,
                                           IniStatus* status = nullptr, int* error = nullptr);

    // The value of section/key, trimmed and unquoted; nullopt when missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // The value as Get gives it, and whether it may not be whole: `broken`
    // is set when lines follow the entry that are not blank, a comment, an
    // entry or a section (a line break split the value, and the rest went
    // to those lines), or when the entry is the last line of a file that
    // does not end with a line break (a file cut short may end inside it).
    // A reader of numbers for a download takes no broken value.
    std::optional<std::string> GetChecked(std::string_view section, std::string_view key, bool& broken) const;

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
    // Removes the lines of the first matching section that are no entry,
    // comment or blank line: what a line break left of a value it split,
    // which a writer of the whole section no longer wants read as part of
    // its entries (GetChecked). The number of lines removed.
    std::size_t RemoveStrayLines(std::string_view section);

    // The text of the file, UTF-8, each line with its own line end.
    std::string Serialize() const;
    // Writes the document safely (temporary file, flush, rename).
    IniStatus Save(const std::filesystem::path& file) const;

    // Whether the first line ends in CRLF (a file of one line without a line
    // end, and an empty one, count as CRLF).
    bool UsesCrLf() const { return crlf_; }
    std::size_t LineCount() const { return lines_.size(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Whether line `i` ends in CRLF (the last line of a file without a final
    // line break: the end it gets once something follows it).
    bool LineEndsInCrLf(std::size_t i) const { return i < crLf_.size() && crLf_[i]; }

private:
    // Where each section's header and each of its keys stand, built at the
    // first lookup after a change, so a file of thousands of lines answers a
    // lookup without reading them all. Safe for several threads reading one
    // document at once.
    struct LookupIndex;
    class IndexHolder {
    public:
        IndexHolder() = default;
        IndexHolder(const IndexHolder& other) : index_(other.Get()) {}
        IndexHolder& operator=(const IndexHolder& other) {
            if (this != &other) Set(other.Get());
            return *this;
        }
        std::shared_ptr<const LookupIndex> Get() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return index_;
        }
        void Set(std::shared_ptr<const LookupIndex> index) const {
            std::lock_guard<std::mutex> lock(mutex_);
            index_ = std::move(index);
        }

    private:
        mutable std::mutex mutex_;
        mutable std::shared_ptr<const LookupIndex> index_;
    };
    std::shared_ptr<const LookupIndex> Index() const;
    void Changed() { index_.Set(nullptr); }
    // The line edits: each keeps the line ends and the kept bytes in step.
    void ReplaceLine(std::size_t i, std::string text);
    void InsertLine(std::size_t at, std::string text);
    void EraseLines(std::size_t begin, std::size_t end);
    // The document of a file's bytes: decoded and parsed, its byte-order
    // mark noted.
    static IniDocument FromBytes(std::string_view bytes);

    std::vector<std::string> lines_;
    // Per line: it ends in CRLF (else LF).
    std::vector<bool> crLf_;
    // The UTF-8 byte-order mark the file began with.
    bool bom_ = false;
    bool crlf_ = true;
    bool finalNewline_ = true;
    // The last line, without its LF, ends in a CR (kept out of its text).
    bool finalCr_ = false;
    IndexHolder index_;
};

// Writes `bytes` as the whole new content of `file` the way every save of
// this engine does (a temporary file in the same folder, flushed to disk,
// renamed over the old one, the folder flushed): the file is written whole
// or left as it was. The same refusals as a save (NotWritable for a file
// without write permission); failures go to the log sink.
IniStatus WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Whether a save of `file` could make its temporary file beside it: one is
// made and removed again, named as a save names it, so one left by a
// process killed in between goes as a save's own do (a minute later, at the
// next save or probe in that folder). `error` (when given) gets the errno.
bool CanWriteBeside(const std::filesystem::path& file, int* error = nullptr);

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
// The whole file as the functions above read it (the same parsed copy,
// taken again only when the file changed); null when it is missing or
// cannot be read.
std::shared_ptr<const IniDocument> ReadDocument(const std::filesystem::path& file);

// ---- Test seam ----
namespace testing {
// Drops every parsed copy the profile-string functions hold.
void ClearReadCache();
enum class WriteStage {
    TempWritten,    // the temporary file holds the whole new text, not yet renamed
};
// When set, called at each stage of every save; returning false makes the save
// fail at that point (as a crash or a full disk would) and leaves the old file
// whole. Pass an empty function to remove it.
void SetWriteHook(std::function<bool(WriteStage, const std::filesystem::path& target)> hook);
}  // namespace testing

}  // namespace tvx::ini
