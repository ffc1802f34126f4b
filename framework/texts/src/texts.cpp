/*
 * Turns section and key pairs into display texts read from INI files. The text readers share
 * ReadText and differ only in the file and the default they hand it. LoadLanguageFile picks the
 * language file and publishes its path together with the failure texts in one mutex-guarded state;
 * GetLangText takes the path from there, so it gives its default until a load has happened. Files
 * are read and the message sink is called outside the lock, which is held only to copy or change
 * the state.
 */
#include "tvx/texts/texts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::texts {

namespace {

WarningTexts NotFoundWarnings() {
    WarningTexts w;
    w.warnTitle = std::string(kLangTextDefault);
    w.warning.fill(std::string(kLangTextDefault));
    return w;
}

// The mutex guards all the other members; functions copy values out under it and return no
// references to them.
struct LanguageState {
    std::mutex mutex;
    std::string path;
    WarningTexts warnings = NotFoundWarnings();
    MessageSink sink;
    int messageCount = 0;
};

LanguageState& State() {
    // Built on the first call, which C++ makes thread-safe, so it doesn't depend on the
    // initialization order of other statics.
    static LanguageState state;
    return state;
}

std::string ReadText(std::string_view path, std::string_view section, std::string_view key,
                     std::string_view defaultValue) {
    // An empty path is the state before the first load and after CloseLanguageFile; the default is
    // returned without any file access.
    if (path.empty()) return std::string(defaultValue);
    return ExpandLineBreaks(ini::ReadString(ini::ToLinuxPath(path), section, key, defaultValue,
                                            kTextBufferSize));
}

void Report(std::string_view text) {
    MessageSink sink;
    {
        LanguageState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.messageCount;
        // The sink is copied so that it can run after the lock is released. The mutex isn't
        // recursive: a sink that reads a text or the message count would otherwise block on it.
        sink = s.sink;
    }
    if (sink) sink(text);
}

std::string ExeFolder() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "./";
        // readlink cuts a long path without an error and adds no terminator, so a result that
        // fills the buffer may be incomplete. The buffer then doubles, from 4096 to 8192 and so
        // on, and the search ends with "./" at 1 MiB.
        if (static_cast<std::size_t>(n) < buf.size()) {
            std::string exe(buf.data(), static_cast<std::size_t>(n));
            std::size_t slash = exe.rfind('/');
            // Keeps the slash: "/opt/app/main" gives "/opt/app/".
            return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
        }
        if (buf.size() >= (1u << 20)) return "./";
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

std::string FindProgramFolder() {
    // The variable is read on every call, so a change takes effect at once; only the executable's
    // folder is remembered.
    if (const char* dir = std::getenv("TAVRIX_PROGRAM_DIR"); dir && *dir) {
        std::string folder(dir);
        if (folder.back() != '/') folder.push_back('/');
        return folder;
    }
    // The program's file does not move while it runs.
    static const std::string folder = ExeFolder();
    return folder;
}

std::string ProgramFolder() { return FindProgramFolder(); }

std::string ExpandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text or stands before another character is kept. With two
        // backslashes and an n, the first is kept and the second forms the line feed.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string LanguageFilePath(int languageId, std::string_view modelWord) {
    std::string path = ProgramFolder();
    if (languageId != 0) {
        path += "Language/ENGLISH/";
        path += modelWord;
        path += "_EN.INI";
    } else {
        path += "Language/CHINESE/";
        path += modelWord;
        path += "_CH.INI";
    }
    return path;
}

void SetMessageSink(MessageSink sink) {
    LanguageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

int MessageCount() {
    LanguageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.messageCount;
}

namespace {

constexpr std::string_view kWarningSection = "WARING";

std::string WarningKey(std::size_t i) { return "IDW_WARING" + std::to_string(i + 1); }

// True when the file holds a value of at least one of `keys` or of the
// warning texts: a file of garbage, of NUL bytes or cut before its first
// text holds none, and is no language file of the plug-in.
bool HoldsAnyKey(const std::string& path, const std::vector<LanguageKey>& keys) {
    // The readers' own parsed copy: the texts read next come from it.
    const std::shared_ptr<const ini::IniDocument> doc = ini::ReadDocument(ini::ToLinuxPath(path));
    if (!doc) return false;
    if (doc->Get(kWarningSection, "IDW_WARNTITLE")) return true;
    for (std::size_t i = 0; i < WarningTexts{}.warning.size(); ++i)
        if (doc->Get(kWarningSection, WarningKey(i))) return true;
    for (const LanguageKey& k : keys) {
        // An empty key asks whether the section has any entry at all; otherwise that one key must
        // be present.
        if (k.key.empty() ? !doc->Entries(k.section).empty() : doc->Get(k.section, k.key).has_value())
            return true;
    }
    return false;
}

}  // namespace

// Checks the file, reads the failure texts, publishes the state and only then reports. The new
// path is stored even when the result is false, so a failed load doesn't keep the previous
// language.
bool LoadLanguageFile(int languageId, std::string_view modelWord, std::string_view missingText,
                      const std::vector<LanguageKey>& keys) {
    const std::string path = LanguageFilePath(languageId, modelWord);
    const ini::FileCheck check = ini::CheckReadable(path);
    const bool holdsTexts = check.access == ini::FileAccess::Readable && HoldsAnyKey(path, keys);

    // Filled in a local copy first, so that no other thread waits on the mutex during the file
    // reads.
    WarningTexts warnings;
    warnings.warnTitle = ReadText(path, kWarningSection, "IDW_WARNTITLE", kLangTextDefault);
    for (std::size_t i = 0; i < warnings.warning.size(); ++i)
        warnings.warning[i] = ReadText(path, kWarningSection, WarningKey(i), kLangTextDefault);

    {
        LanguageState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Path and failure texts change under one lock, so another thread can't see the new path
        // beside the old failure texts within one locked read.
        s.path = path;
        s.warnings = std::move(warnings);
    }
    // Reported once the new path is in place: whatever the box lets run
    // meanwhile (a page painting, a worker) reads the new language's texts.
    // The message names the file; one that is there but cannot be read, or
    // holds none of the plug-in's texts, says so.
    const std::string named = std::string(missingText) + "\n" + ini::ResolvePath(ini::ToLinuxPath(path)).string();
    // The three conditions exclude one another, so a load reports at most one message.
    if (check.access == ini::FileAccess::Missing) Report(named);
    if (check.access == ini::FileAccess::Unreadable) Report(named + ": " + check.Reason());
    if (check.access == ini::FileAccess::Readable && !holdsTexts)
        Report(named + ": " + std::string(kNoTextsReason) + " " + std::string(modelWord));
    return holdsTexts;
}

void CloseLanguageFile() {
    LanguageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The sink and the message count are left as they are; only the path and the failure texts go
    // back to their starting values.
    s.path.clear();
    s.warnings = NotFoundWarnings();
}

std::string LanguageFilePath() {
    LanguageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.path;
}

WarningTexts Warnings() {
    LanguageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.warnings;
}

std::string GetLangText(std::string_view section, std::string_view key) {
    // The path is copied under the lock and the file read after it, so a load running at the same
    // time may still leave this call with the previous file's text.
    return ReadText(LanguageFilePath(), section, key, kLangTextDefault);
}

std::string GetIniText(std::string_view section, std::string_view key, std::string_view file) {
    return ReadText(file, section, key, kIniTextDefault);
}

std::string ReadIniText(std::string_view section, std::string_view key, std::string_view file) {
    return ReadText(file, section, key, kReadIniTextDefault);
}

int WriteIniText(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file) {
    if (file.empty()) return 0;
    // A line break is stored as backslash-n, which every reader turns back
    // into a line break.
    std::string stored;
    stored.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r') {
            // A carriage return with its line feed counts as one break, so "a\r\nb" is stored with
            // a single backslash-n; a lone one of either also gives one.
            if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
            stored += "\\n";
        } else if (value[i] == '\n') {
            stored += "\\n";
        } else {
            stored.push_back(value[i]);
        }
    }
    return ini::WriteString(ini::ToLinuxPath(file), section, key, stored) == ini::IniStatus::Ok ? 1 : 0;
}

std::string ManufacturerSection(int manufacturerId) {
    char buf[32];
    // Only the low byte is used, which keeps the number at two digits: 0x185 gives "0x85" and -1
    // gives "0xFF".
    std::snprintf(buf, sizeof buf, "MANUFACTURER 0x%02X", static_cast<unsigned>(manufacturerId) & 0xFFu);
    return buf;
}

std::string DeviceTypeKey(int deviceType) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "DEVICE_TYPE0x%02X", static_cast<unsigned>(deviceType) & 0xFFu);
    return buf;
}

std::string LookupDeviceName(int manufacturerId, int deviceType) {
    return GetIniText(ManufacturerSection(manufacturerId), DeviceTypeKey(deviceType),
                      ProgramFolder() + "DEVICE.CFG");
}

}  // namespace tvx::texts
