// The calibration-point file of the linearisation page: the texts of the
// page's fifteen standard fields, kept in a text file the user picks with
// the file dialogs. INI syntax, one section:
//
//     [USERDATASTATE]
//     TRIMPOINT=3
//     DEMARCATEPRESS00=0.000
//     DEMARCATEPRESS01=50.000
//     ...
//     DEMARCATEPRESS14=
//
// All fifteen point keys are written whatever the count. The file holds no
// unit: a loaded text is read in whatever unit the page shows then. The key
// stem belongs to the page ("DEMARCATEPRESS" for pressure; the flow pages
// write "DEMARCATEFLUX" under the same section and count key), and so does
// the number of point keys (fifteen here; the user-calibration pages of the
// level and flow instruments eleven and sixteen, at most kMostPointKeys).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/ini/ini.h"
#include "ui/app.h"

namespace tvx::pages {

// The file dialogs of the pages' save and load buttons: the "*.TXT" filters,
// the extension "TXT", the name "*.TXT"; the save asks before it
// overwrites, the load takes only a file that exists.
ui::FileDialogOptions CalPointFileDialog(bool save);

class CalPointFile {
public:
    static constexpr int kPointKeys = 15;
    static constexpr int kMostPointKeys = 16;
    static constexpr std::string_view kSection = "USERDATASTATE";
    static constexpr std::string_view kCountKey = "TRIMPOINT";
    static constexpr std::string_view kPressureStem = "DEMARCATEPRESS";
    // What a missing key reads as (the INI readers' default).
    static constexpr std::string_view kMissingText = "0.000";

    // One text per point key (those past the file's key count unused).
    using Texts = std::array<std::string, kMostPointKeys>;
    struct Contents {
        int count = 0;   // "TRIMPOINT" read as a whole decimal integer; 0 without one
        Texts texts;     // kMissingText for each missing key
        // The keys the file lacks, and those it holds broken (see
        // ini::IniDocument::GetChecked; the count: no whole integer).
        std::vector<std::string> missingKeys;
        std::vector<std::string> brokenKeys;
        std::string fileName;   // the file's own name, for the refusal
        Texts pointKeys;        // the names of the point keys, "<stem>NN"
        int keyCount = kPointKeys;   // the point keys the file was read with

        // The refusal naming the file and the first key a load needs that
        // the file lacks or holds broken: the count, and points 1 to count
        // when the page takes the count (fewest to keyCount); "" when
        // there is none. A missing or unreadable file is refused first,
        // naming itself (fileRefusal).
        std::string Refusal(int fewest) const;
        std::string fileRefusal;   // "文件 X 无法读取", or ""

    };

    // `keyCount` is cut to 0..kMostPointKeys.
    explicit CalPointFile(std::string keyStem = std::string(kPressureStem), int keyCount = kPointKeys);

    int KeyCount() const { return keyCount_; }
    // "<stem>NN", NN the two-digit index 00..KeyCount() - 1.
    std::string PointKey(int index) const;

    // Writes the count and the KeyCount() texts into `file` (keeping whatever
    // else the file holds) with one save: a temporary file renamed over the
    // old one, so the file is written whole or not at all. Ok, or why not: a
    // file that exists but cannot be read or written is left alone, and a
    // text holding a line break is refused before anything is written.
    ini::IniStatus Save(const std::filesystem::path& file, int count, const Texts& texts) const;

    // The file as the page loads it. A file that is missing or cannot be
    // read gives count 0, kMissingText for every point and its fileRefusal.
    Contents Load(const std::filesystem::path& file) const;

private:
    std::string stem_;
    int keyCount_;
};

}  // namespace tvx::pages
