// Texts of a plug-in and of the main program: the program folder, the
// language file chosen by the language id, texts read by section and key,
// any other INI file read with a numeric default, the failure texts cached
// at load, and the model name of an instrument from the device table.
//
// Every file argument may be written with backslashes (it goes through
// tvx::ini::ToLinuxPath) and is found case-insensitively (tvx::ini::ResolvePath).
// In every text read, each two-character sequence backslash-n becomes a line feed.
//
// The language state (path and cached failure texts) is one per library
// copy, so one per plug-in; it is guarded by a mutex, so worker threads may
// read texts while the user-interface thread loads a language.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::texts {

// Defaults of the readers.
inline constexpr std::string_view kLangTextDefault = "Not found";   // GetLangText
inline constexpr std::string_view kIniTextDefault = "0.000";        // GetIniText
inline constexpr std::string_view kReadIniTextDefault = "Not Found"; // ReadIniText
// The buffer the readers read into (terminator included): values are cut to
// 1023 bytes, never inside a UTF-8 character.
inline constexpr std::size_t kTextBufferSize = 1024;

// The message shown when the language file is missing.
inline constexpr std::string_view kMissingLanguageFileText = "程序无法正常显示";

// Finds the folder of the running program, with a trailing '/': the value
// of the environment variable TAVRIX_PROGRAM_DIR when it is set and not
// empty, else the folder of the program's own file (/proc/self/exe), so a
// copied or moved program folder is found where it lies. The main program
// and every plug-in (they run in its process) share this one rule.
std::string FindProgramFolder();
// The program folder as FindProgramFolder finds it now.
std::string ProgramFolder();

// Replaces every "\n" pair (backslash, letter n) by a line feed.
std::string ExpandLineBreaks(std::string_view text);

// The language file of a model: ProgramFolder() +
// "Language/ENGLISH/<model>_EN.INI" for any language id other than 0,
// "Language/CHINESE/<model>_CH.INI" for 0.
std::string LanguageFilePath(int languageId, std::string_view modelWord);

// The failure texts, read from section "WARING" at each load.
struct WarningTexts {
    std::string warnTitle;              // "IDW_WARNTITLE"
    std::array<std::string, 6> warning; // "IDW_WARING1" .. "IDW_WARING6"; [0] is warning1
};

// Where the missing-file message goes. The plug-in framework connects it to
// the standard message box; until then the message is only counted.
using MessageSink = std::function<void(std::string_view text)>;
void SetMessageSink(MessageSink sink);
// How many messages were reported since the start (for tests and the log).
int MessageCount();

// A text a plug-in reads from its language file.
struct LanguageKey {
    std::string section;
    // Empty: any entry of the section (a page's section of captions).
    std::string key;
};

// What the missing-file message adds for a file that holds none of the
// plug-in's texts, before the model word.
inline constexpr std::string_view kNoTextsReason = "it holds no text of";

// Sets the language file by id and model word, checks that it can be read
// and that it is a language file of the plug-in, and reads the failure
// texts. Returns true when it can be read and holds a value of at least one
// of `keys` or of the failure texts. Otherwise one message goes through the
// sink: `missingText` (kMissingLanguageFileText unless given), a line break
// and the file; for a file that is there but cannot be read ": " and the
// reason, for one that holds none of those texts (garbage, NUL bytes, cut
// before its first text: taken as missing) ": it holds no text of <model>".
bool LoadLanguageFile(int languageId, std::string_view modelWord,
                      std::string_view missingText = kMissingLanguageFileText,
                      const std::vector<LanguageKey>& keys = {});
// Back to the state before the first load (no file, "Not found" texts):
// the end of a plug-in object, as when its library leaves the process.
void CloseLanguageFile();
// The current language file ("" before the first load).
std::string LanguageFilePath();
// The failure texts of the last load ("Not found" each before a load or
// without a file).
WarningTexts Warnings();

// A text of the language file: default "Not found", 1023 bytes at most,
// backslash-n expanded.
std::string GetLangText(std::string_view section, std::string_view key);

// A value of any INI file (full path): default "0.000", 1023 bytes at most,
// backslash-n expanded.
std::string GetIniText(std::string_view section, std::string_view key, std::string_view file);

// A value of any INI file: default "Not Found", 1023 bytes at most,
// backslash-n expanded (the main program's reader).
std::string ReadIniText(std::string_view section, std::string_view key, std::string_view file);

// Writes section/key = value into `file`, creating it as needed.
// Nonzero on success, 0 on failure (the old file is then left whole).
// Note the order: the value comes before the file.
int WriteIniText(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file);

// The model name of an instrument from ProgramFolder() + "DEVICE.CFG":
// section "MANUFACTURER 0x%02X" (manufacturer id), key "DEVICE_TYPE0x%02X"
// (device type); "0.000" when the table, the section or the key is missing.
std::string LookupDeviceName(int manufacturerId, int deviceType);

// The device-table section and key names ("MANUFACTURER 0x85", "DEVICE_TYPE0x0A").
std::string ManufacturerSection(int manufacturerId);
std::string DeviceTypeKey(int deviceType);

}  // namespace tvx::texts
