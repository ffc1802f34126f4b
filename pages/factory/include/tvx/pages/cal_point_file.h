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
// write "DEMARCATEFLUX" under the same section and count key).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::pages {

class CalPointFile {
public:
    static constexpr int kPointKeys = 15;
    static constexpr std::string_view kSection = "USERDATASTATE";
    static constexpr std::string_view kCountKey = "TRIMPOINT";
    static constexpr std::string_view kPressureStem = "DEMARCATEPRESS";
    // What a missing key reads as (the INI readers' default).
    static constexpr std::string_view kMissingText = "0.000";

    using Texts = std::array<std::string, kPointKeys>;
    struct Contents {
        int count = 0;   // "TRIMPOINT" read as a whole decimal integer; 0 without one
        Texts texts;     // kMissingText for each missing key
        // The keys the file lacks, and those it holds broken (see
        // ini::IniDocument::GetChecked; the count: no whole integer).
        std::vector<std::string> missingKeys;
        std::vector<std::string> brokenKeys;
        std::string fileName;   // the file's own name, for the refusal
        Texts pointKeys;        // the names of the point keys, "<stem>NN"

        // The refusal naming the file and the first key a load needs that
        // the file lacks or holds broken: the count, and points 1 to count
        // when the page takes the count (fewest to kPointKeys); "" when
        // there is none. A missing or unreadable file needs nothing.
        std::string Refusal(int fewest) const;
    };

    explicit CalPointFile(std::string keyStem = std::string(kPressureStem));

    // "<stem>NN", NN the two-digit index 00..14.
    std::string PointKey(int index) const;

    // Writes the count and the fifteen texts into `file` (keeping whatever
    // else the file holds) with one save: a temporary file renamed over the
    // old one, so the file is written whole or not at all. Ok, or why not: a
    // file that exists but cannot be read or written is left alone, and a
    // text holding a line break is refused before anything is written.
    ini::IniStatus Save(const std::filesystem::path& file, int count, const Texts& texts) const;

    // The file as the page loads it. A file that is missing or cannot be
    // read gives count 0 and kMissingText for every point (and no refusal).
    Contents Load(const std::filesystem::path& file) const;

private:
    std::string stem_;
};

}  // namespace tvx::pages
