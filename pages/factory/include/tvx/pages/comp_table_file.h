// The compensation-table file of the density temperature compensation
// pages: the texts of the page's table, kept in a text file the user picks
// with the file dialogs. INI syntax, one section:
//
//     [TEMPTRIM]
//     TRIMPOINT=3
//     temperature00=-20.000
//     ...
//     temperature09=
//     WeightDensity00=0.998
//     ...
//     WeightDensity09=
//     LightDensity00=...        (pages with a third column only)
//
// A save writes the count, then all ten rows of every column of the page in
// that order, empty rows too; the texts as they stand, no unit, no medium,
// nothing converted. The rest of an existing file stays as it was.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::pages {

class CompTableFile {
public:
    static constexpr int kRows = 10;
    // The fewest rows a table holds.
    static constexpr int kFewestRows = 2;
    static constexpr int kMostColumns = 3;
    static constexpr std::string_view kSection = "TEMPTRIM";
    static constexpr std::string_view kCountKey = "TRIMPOINT";
    // The columns' key stems: temperature, the second column (density or
    // sensor value, the same name on every page), the third column.
    static constexpr std::array<std::string_view, kMostColumns> kStems = {"temperature", "WeightDensity",
                                                                         "LightDensity"};
    // What a missing key reads as (the INI readers' default).
    static constexpr std::string_view kMissingText = "0.000";

    using Column = std::array<std::string, kRows>;

    // A file of `columns` columns (cut to 1..kMostColumns).
    explicit CompTableFile(int columns = 2);

    int Columns() const { return columns_; }
    // "<stem>NN", NN the two-digit row 00..09.
    static std::string Key(int column, int row);

    // Writes the count and every row of the first Columns() columns of
    // `table` (a column it lacks is written empty), through one save: a
    // temporary file renamed over the old one. Ok, or why not: a file that
    // exists but cannot be read is left alone, a text with a line break is
    // refused before anything is written.
    ini::IniStatus Save(const std::filesystem::path& file, int count, const std::vector<Column>& table) const;

    struct Contents {
        // "TRIMPOINT" as a whole decimal integer; 0 without one.
        int count = 0;
        // Columns() columns of ten texts, kMissingText for each missing key.
        std::vector<Column> table;
        // The keys the file lacks, and those it holds broken (see
        // plugin::RecordReader; the count: no whole integer).
        std::vector<std::string> missingKeys;
        std::vector<std::string> brokenKeys;
        std::string fileName;   // the file's own name, for the refusal

        // The refusal naming the file and the first key a load needs that
        // the file lacks or holds broken: the count, then, for a count of
        // kFewestRows to kRows, the first `columns` columns (all of them
        // without) of rows 0 to count - 1; "" when there is none. A missing
        // or unreadable file is refused first, naming itself (fileRefusal).
        std::string Refusal(int columns = kMostColumns) const;
        std::string fileRefusal;   // "文件 X 无法读取", or 
    };
    // The file as the page loads it. A file that is missing or cannot be
    // read is one without keys, and its fileRefusal.
    Contents Load(const std::filesystem::path& file) const;

private:
    int columns_;
};

}  // namespace tvx::pages
