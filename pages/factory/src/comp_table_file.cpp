/*
 * Moves a compensation table between memory and one section of an INI file, which holds a row
 * count and one key for each cell. Save loads the file first, so a document already there is
 * changed rather than started over, and it is written once, after every Set has succeeded. Load
 * gives back what it could read together with the file's refusal and the keys that are missing or
 * broken. The caller then asks Refusal, with the columns it uses, before it takes the cells.
 */
#include "tvx/pages/comp_table_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "tvx/plugin/record_reader.h"

namespace tvx::pages {

CompTableFile::CompTableFile(int columns) : columns_(std::clamp(columns, 1, kMostColumns)) {}

std::string CompTableFile::Key(int column, int row) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", row);
    // The row is padded to two digits, so row 7 ends in "07". A column outside the stems is
    // clamped to the nearest one, not refused.
    return std::string(kStems[static_cast<std::size_t>(std::clamp(column, 0, kMostColumns - 1))]) + number;
}

ini::IniStatus CompTableFile::Save(const std::filesystem::path& file, int count,
                                   const std::vector<Column>& table) const {
    ini::IniStatus status = ini::IniStatus::Ok;
    std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file, &status);
    if (!doc) {
        // Missing: a new file. There but unreadable: left alone.
        if (status != ini::IniStatus::Ok) return status;
        doc.emplace();
    }
    status = doc->Set(kSection, kCountKey, std::to_string(count));
    for (int c = 0; c < columns_ && status == ini::IniStatus::Ok; ++c) {
        // A table with fewer columns than columns_ still writes every key, the absent ones as
        // empty text, so no old cell stays beside the new ones.
        const bool given = static_cast<std::size_t>(c) < table.size();
        for (int row = 0; row < kRows && status == ini::IniStatus::Ok; ++row)
            status = doc->Set(kSection, Key(c, row),
                              given ? table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] : "");
    }
    if (status != ini::IniStatus::Ok) return status;
    return doc->Save(file);
}

CompTableFile::Contents CompTableFile::Load(const std::filesystem::path& file) const {
    Contents out;
    plugin::RecordReader reader(file, std::string(kSection));
    out.fileName = reader.FileName();
    out.fileRefusal = reader.FileRefusal();
    out.count = reader.Count(kCountKey).value_or(0);
    out.table.resize(static_cast<std::size_t>(columns_));
    for (int c = 0; c < columns_; ++c)
        for (int row = 0; row < kRows; ++row)
            // A cell's text goes into its field as if typed; one holding what
            // no typing gives is a damaged key, refused by name when in use.
            out.table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] =
                reader.FreeText(Key(c, row), plugin::RecordReader::Overlong::Cut)
                    .value_or(std::string(kMissingText));
    out.missingKeys = reader.MissingKeys();
    out.brokenKeys = reader.BrokenKeys();
    return out;
}

std::string CompTableFile::Contents::Refusal(int inUse) const {
    if (!fileRefusal.empty()) return fileRefusal;
    std::vector<std::string> needed = {std::string(kCountKey)};
    const int columns = std::clamp(inUse, 0, static_cast<int>(table.size()));
    // A count outside this range asks for no cell, and judging the number itself is left to the
    // caller. A count of 3 with 2 columns in use asks for 6 cells, row by row.
    if (count >= kFewestRows && count <= kRows)
        for (int row = 0; row < count; ++row)
            for (int c = 0; c < columns; ++c) needed.push_back(Key(c, row));
    return plugin::RecordReader::Refusal(fileName, missingKeys, brokenKeys, needed);
}

}  // namespace tvx::pages
