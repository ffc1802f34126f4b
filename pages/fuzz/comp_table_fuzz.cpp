// Any bytes as a density compensation table file: the page takes the table
// only with a whole count and, for a count of 2 to 10, every column of each
// row it uses whole, each the text the file holds (none holding a NUL, a
// control character or an undecoded byte); else the refusal names the file
// and a key the load needs that is missing or damaged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "record_files_fuzz.h"
#include "tvx/pages/comp_table_file.h"

using tvx::fuzz::Check;
using tvx::pages::CompTableFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = tvx::fuzz::WriteInput("table.TXT", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    const std::string section(CompTableFile::kSection);
    const std::string countKey(CompTableFile::kCountKey);
    for (const int columns : {2, 3}) {
        const CompTableFile::Contents file = CompTableFile(columns).Load(path);
        Check(file.table.size() == static_cast<std::size_t>(columns));
        bool countBroken = false;
        const std::optional<std::string> count = doc.GetChecked(section, countKey, countBroken);
        const std::optional<long long> whole =
            count && !countBroken ? tvx::fuzz::WholeInteger(*count) : std::nullopt;
        Check(file.count == (whole ? *whole : 0));

        std::vector<std::string> needed = {countKey};
        if (file.count >= 2 && file.count <= CompTableFile::kRows)
            for (int row = 0; row < file.count; ++row)
                for (int c = 0; c < columns; ++c) needed.push_back(CompTableFile::Key(c, row));
        const std::string refusal = file.Refusal();
        if (!refusal.empty()) {
            Check(refusal.find("table.TXT") != std::string::npos);
            // The key named is one the load needs and the reader found missing
            // or damaged (a split or cut value, or a text holding what no
            // typing gives), or the count when it is no whole number.
            Check(std::any_of(needed.begin(), needed.end(), [&](const std::string& k) {
                const bool bad = std::count(file.missingKeys.begin(), file.missingKeys.end(), k) +
                                         std::count(file.brokenKeys.begin(), file.brokenKeys.end(), k) >
                                     0 ||
                                 (k == countKey && !whole);
                return bad && tvx::fuzz::NamesKey(refusal, k);
            }));
            continue;
        }
        // Taken: the count whole, every needed key there and whole, each row
        // the file's own text.
        Check(whole.has_value());
        for (const std::string& key : needed) {
            bool broken = false;
            const std::optional<std::string> value = doc.GetChecked(section, key, broken);
            Check(value.has_value() && !broken);
            for (const char ch : *value) Check(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
            Check(value->find("\xEF\xBF\xBD") == std::string::npos);
        }
        for (int row = 0; file.count >= 2 && file.count <= CompTableFile::kRows && row < file.count; ++row)
            for (int c = 0; c < columns; ++c)
                Check(file.table[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] ==
                      tvx::ini::CutToBuffer(*doc.Get(section, CompTableFile::Key(c, row)), tvx::ini::kTextBufferSize));
    }
    return 0;
}
