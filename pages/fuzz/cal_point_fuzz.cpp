// Any bytes as a calibration-point file: the page takes the file only with
// every key a load of its count needs, each point the text the file holds;
// else the refusal names the file and such a key. The count is the whole
// decimal text of "TRIMPOINT" (not split, not cut short) or 0, never a
// prefix of it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "record_files_fuzz.h"
#include "tvx/pages/cal_point_file.h"
#include "tvx/texts/texts.h"

using tvx::fuzz::Check;
using tvx::pages::CalPointFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = tvx::fuzz::WriteInput("points.txt", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    const CalPointFile reader;
    const CalPointFile::Contents file = reader.Load(path);
    const std::string section(CalPointFile::kSection);
    const std::string countKey(CalPointFile::kCountKey);

    bool countBroken = false;
    const std::optional<std::string> count = doc.GetChecked(section, countKey, countBroken);
    // A count split by a line break or cut short is no count at all.
    const std::optional<long long> whole = count && !countBroken ? tvx::fuzz::WholeInteger(*count) : std::nullopt;
    Check(file.count == (whole ? *whole : 0));

    for (const int fewest : {2, 3}) {
        const std::string refusal = file.Refusal(fewest);
        std::vector<std::string> needed = {countKey};
        if (file.count >= fewest && file.count <= CalPointFile::kPointKeys)
            for (int i = 0; i < file.count; ++i) needed.push_back(reader.PointKey(i));
        if (!refusal.empty()) {
            Check(refusal.find("points.txt") != std::string::npos);
            Check(std::any_of(needed.begin(), needed.end(), [&](const std::string& k) {
                const bool bad = std::count(file.missingKeys.begin(), file.missingKeys.end(), k) +
                                     std::count(file.brokenKeys.begin(), file.brokenKeys.end(), k) > 0;
                return bad && tvx::fuzz::NamesKey(refusal, k);
            }));
            continue;
        }
        for (std::size_t k = 0; k < needed.size(); ++k) {
            bool broken = false;
            const std::optional<std::string> value = doc.GetChecked(section, needed[k], broken);
            Check(value.has_value() && !broken);
            if (k > 0)
                Check(file.texts[k - 1] == tvx::ini::CutToBuffer(*value, tvx::texts::kTextBufferSize));
        }
    }
    return 0;
}
