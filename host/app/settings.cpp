/*
 * Settles the port name and language at start-up and reports trouble with the files the program
 * needs. ReadSettings comes first and yields the language id; CheckDataFiles takes that id and
 * points the host texts at the matching language file, or at none. Both change settings shared by
 * the whole program through SetHostLanguageId and SetHostLanguageFile. Trouble with a data file is
 * only shown, while ProgramFolderProblem and StorePortName leave the reaction to their caller.
 * Folder and file name are joined without a separator, so a folder that is not empty must end in a
 * slash.
 */
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/host_texts.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::host {

namespace {

// Changes only the ASCII letters, whatever the locale, so bytes of multi-byte characters pass
// through untouched.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

std::string ProgramFolderProblem(const std::string& programFolder) {
    // With an empty folder the joined file names are relative to the current directory, so that is
    // what gets checked; stat on an empty path would fail.
    const std::string folder = programFolder.empty() ? std::string("./") : programFolder;
    struct stat st {};
    int error = 0;
    if (::stat(folder.c_str(), &st) != 0) {
        // errno is copied at once, before a later call can change it.
        error = errno;
    } else if (!S_ISDIR(st.st_mode)) {
        // stat succeeded here and left no error, so the reason is supplied by hand.
        error = ENOTDIR;
    } else if (::access(folder.c_str(), X_OK) != 0) {
        error = errno;
    }
    if (error == 0) return {};
    return "Cannot use the program folder \"" + folder + "\": " + std::strerror(error);
}

bool DataFileExists(const std::string& programFolder, std::string_view name) {
    std::error_code ec;
    const auto path = ini::ResolvePath(programFolder + ini::ToLinuxPath(name));
    // The error_code overload makes a missing or unreachable path give false instead of an
    // exception.
    return std::filesystem::is_regular_file(path, ec);
}

StartupSettings ReadSettings(const std::string& programFolder, HostPrompts& prompts,
                             const HostLogSink& log) {
    StartupSettings s;
    const std::string path = programFolder + std::string(kSettingsFileName);
    std::string language;
    if (DataFileExists(programFolder, kSettingsFileName)) {
        s.savedPortName = texts::ReadIniText(kPortSection, kPortKey, path);
        language = texts::ReadIniText(kLanguageSection, kLanguageKey, path);
    } else {
        // With no file, the word "NONE" sends the start down the same road as a file that stores
        // it.
        s.savedPortName = kDefaultPortName;
        language = kAskLanguageValue;
    }
    // Both comparisons below rely on upper case: "simple chinese" gives 0, "English" or "French"
    // gives 1.
    language = UpperAscii(language);
    if (language != kAskLanguageValue) {
        s.languageId = language == "SIMPLE CHINESE" ? 0 : 1;
    } else {
        s.languageAsked = true;
        // Any answer other than 1 counts as Chinese, so the id is 0 or 1 whatever the dialog
        // returns.
        s.languageId = prompts.AskLanguage() == 1 ? 1 : 0;
        const std::string_view word = s.languageId == 1 ? kEnglishValue : kChineseValue;
        // A result of 0 means the write failed. The choice still holds for this run, and the
        // failure is logged if there is a sink.
        if (texts::WriteIniText(kLanguageSection, kLanguageKey, word, path) == 0 && log) {
            log("cannot store the language in " + path);
        }
    }
    SetHostLanguageId(s.languageId);
    return s;
}

namespace {

std::string UnreadableFileText(const std::string& path, const ini::FileCheck& check) {
    return "Cannot read \"" + path + "\": " + check.Reason();
}

}  // namespace

void CheckDataFiles(const std::string& programFolder, int languageId, HostPrompts& prompts,
                    const std::string& warningTitle) {
    const std::string_view languageFile =
        languageId == 0 ? std::string_view("Language/CHINESE.INI") : std::string_view("Language/ENGLISH.INI");
    const std::string languagePath = ini::ResolvePath(programFolder + std::string(languageFile)).string();
    const ini::FileCheck language = ini::CheckReadable(languagePath);
    const std::string missing = languageId == 0 ? "Cannot find \"CHINESE.INI\" file" : "Can not find \"ENGLISH.INI\" file.";
    if (language.access == ini::FileAccess::Readable && HoldsHostTexts(languagePath)) {
        SetHostLanguageFile(languagePath);
    } else {
        // Clears the path, so that no earlier language file stays in use.
        SetHostLanguageFile({});
        // A file that is there but cannot be read is named with the reason;
        // one that holds none of the program's texts (garbage, NUL bytes, cut
        // before its first text) is taken for a missing one, named; only a
        // missing one is "not found" alone.
        std::string text = missing;
        // At most one of these two conditions holds: an unreadable file replaces the text, a
        // readable one without texts adds a second line to it.
        if (language.access == ini::FileAccess::Unreadable) text = UnreadableFileText(languagePath, language);
        if (language.access == ini::FileAccess::Readable) text += "\n" + languagePath + ": " + std::string(kNoHostTextsReason);
        prompts.HostMessage(text, warningTitle, kHostNotice);
    }
    // Only access to the table is checked here, not its content; a readable table passes without a
    // notice.
    const std::string tablePath = ini::ResolvePath(programFolder + std::string(kDeviceTableFileName)).string();
    const ini::FileCheck table = ini::CheckReadable(tablePath);
    if (table.access == ini::FileAccess::Missing) {
        prompts.HostMessage("Can not find \"DEVICE.CFG\" file.", "警告", kHostNotice);
    } else if (table.access == ini::FileAccess::Unreadable) {
        prompts.HostMessage(UnreadableFileText(tablePath, table), "警告", kHostNotice);
    }
}

// The name is written as given, so any "\\.\" prefix must already be in it.
bool StorePortName(const std::string& programFolder, const std::string& name) {
    return texts::WriteIniText(kPortSection, kPortKey, name,
                               programFolder + std::string(kSettingsFileName)) != 0;
}

}  // namespace tvx::host
