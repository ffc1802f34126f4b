// The main program's own texts: the language chosen at start-up, the host
// language file and the texts read from it once.
//
// The language id and the language file are program-wide and decided once
// per run (Startup); every reader here runs on the user-interface thread or
// after start-up.
#pragma once

#include <string>
#include <string_view>

namespace tvx::host {

// 0 Chinese, 1 English.
int HostLanguageId();
void SetHostLanguageId(int languageId);

// The host language file in use: program folder + "Language/CHINESE.INI"
// (id 0) or "Language/ENGLISH.INI" (id 1); empty when that file does not exist.
std::string HostLanguageFile();
void SetHostLanguageFile(std::string path);

// The text of section/key in the host language file: default "Not found"
// (also without a language file), 1023 bytes at most, each backslash-n pair
// turned into a line feed.
std::string GetHostLangText(std::string_view section, std::string_view key);

// The texts the main program reads once at start-up, in the order read.
struct HostTexts {
    std::string title;              // [MainFrame] Title: painted in the main window
    std::string subTitle;           // [MainFrame] SubTitle: the window text
    std::string warningTitle;       // [WARNING] TITLE: caption of the host's warnings
    std::string loadFailedText;     // [WARNING] TEXT3: a plug-in cannot be loaded
    std::string noPortText;         // [WARNING] TEXT6: a search without an open port
    std::string fileMenuCaption;    // [MainFrameBtn] IDC_BUTTON3
    std::string pollMenuCaption;    // [MainFrameBtn] IDC_BUTTON4
    std::string placeholderCaption; // [ListBtn] IDC_BUTTON1 and two spaces
};

// True when the language file at `path` holds a value of at least one of
// the texts below or of the message log's: a file of garbage, of NUL bytes
// or cut before its first text holds none.
bool HoldsHostTexts(const std::string& path);

// Reads every text of HostTexts from the host language file. (The 34
// message-log texts of section "CMDWARN" go to the transport: HostLink::LoadLogTexts.)
HostTexts LoadHostTexts();

}  // namespace tvx::host
