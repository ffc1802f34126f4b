// The settings file Infor.sys (serial port and language) and the data files
// checked at start-up.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/host_services.h"

namespace tvx::host {

inline constexpr std::string_view kSettingsFileName = "Infor.sys";
inline constexpr std::string_view kDeviceTableFileName = "DEVICE.CFG";
inline constexpr std::string_view kPortSection = "COM port";
inline constexpr std::string_view kPortKey = "COM";
inline constexpr std::string_view kLanguageSection = "LANGUAGE";
inline constexpr std::string_view kLanguageKey = "Language";
inline constexpr std::string_view kChineseValue = "Simple Chinese";
inline constexpr std::string_view kEnglishValue = "English";
// Without a settings file: the port opened, and the language word that asks.
inline constexpr std::string_view kDefaultPortName = "COM1";
inline constexpr std::string_view kAskLanguageValue = "NONE";

using HostLogSink = std::function<void(std::string_view)>;

struct StartupSettings {
    std::string savedPortName;  // as stored, prefix included
    int languageId = 0;         // 0 Chinese, 1 English
    bool languageAsked = false; // the language dialog ran
};

// Empty when the program can find its files in `programFolder`; else the
// text of the box that says why not, naming the folder ("Cannot use the
// program folder "<folder>": <reason>"): it is missing, no folder, or this
// user may not search it (another user's folder of mode 0700). The program
// cannot run without it.
std::string ProgramFolderProblem(const std::string& programFolder);

// Reads Infor.sys in `programFolder` (ends with "/") and decides the language:
// a stored word "Simple Chinese" (any letter case) gives Chinese, "NONE" (any
// letter case) or a missing file asks the user and stores the answer, any
// other word (a missing key too) gives English. Only the language is written
// here. Sets HostLanguageId().
StartupSettings ReadSettings(const std::string& programFolder, HostPrompts& prompts,
                             const HostLogSink& log = {});

// What the language-file notice adds, after the file, for a file that holds
// none of the program's texts.
inline constexpr std::string_view kNoHostTextsReason = "it holds no text of the program";

// After ReadSettings: chooses and checks the host language file (sets
// HostLanguageFile(), empty when missing) and checks DEVICE.CFG; a missing
// file only shows a notice. `warningTitle` is the caption of the language
// file notice (still empty at this point of the start).
void CheckDataFiles(const std::string& programFolder, int languageId, HostPrompts& prompts,
                    const std::string& warningTitle = {});

// Stores the port name in Infor.sys; false when the file could not be written.
bool StorePortName(const std::string& programFolder, const std::string& name);

// True when `programFolder` + `name` names an existing regular file (letter
// case of the name not minded, as the INI engine finds files).
bool DataFileExists(const std::string& programFolder, std::string_view name);

}  // namespace tvx::host
