#include "tvx/pages/comp_table_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>

#include "tvx/texts/texts.h"

namespace tvx::pages {

CompTableFile::CompTableFile(int columns) : columns_(std::clamp(columns, 1, kMostColumns)) {}

std::string CompTableFile::Key(int column, int row) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", row);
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
    const std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file);
    const auto read = [&doc](const std::string& key) {
        std::optional<std::string> value;
        if (doc) value = doc->Get(kSection, key);
        return ini::CutToBuffer(value ? *value : std::string(kMissingText), texts::kTextBufferSize);
    };
    out.count = LeadingInteger(read(std::string(kCountKey)));
    out.table.resize(static_cast<std::size_t>(columns_));
    for (int c = 0; c < columns_; ++c)
        for (int row = 0; row < kRows; ++row)
            out.table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] = read(Key(c, row));
    return out;
}

int CompTableFile::LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;   // past the bound either way
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace tvx::pages
