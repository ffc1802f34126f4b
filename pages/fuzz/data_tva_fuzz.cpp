// Any bytes as Data.tva: the sensor-range coefficient of every range code
// is the whole decimal text of its key, or there is none: for a missing key
// with the refusal naming the file and the key; a missing key never gives a
// coefficient.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "record_files_fuzz.h"
#include "tvx/pages/morvane/temp_comp_dlg.h"

using tvx::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool folderSet = ::setenv("TAVRIX_PROGRAM_DIR", tvx::fuzz::Folder().c_str(), 1) == 0;
    Check(folderSet);
    tvx::fuzz::WriteInput("Data.tva", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    for (int code = 2; code <= 10; ++code) {
        const std::string key = tvx::pages::morvane::CoefficientKey(code);
        const tvx::pages::morvane::RangeCoefficient c = tvx::pages::morvane::LoadRangeCoefficient(code);
        bool broken = false;
        const std::optional<std::string> text = doc.GetChecked("COEFFICIENT", key, broken);
        bool tiny = false;
        if (text) tvx::fuzz::WholeNumber(*text, &tiny);
        if (tiny) continue;
        Check(c.missing.empty() == text.has_value());
        if (!text) Check(c.missing.find("Data.tva") != std::string::npos && tvx::fuzz::NamesKey(c.missing, key));
        if (!c.value) {
            // Refused only for a reason: missing, broken, or no whole number a float holds.
            const std::optional<double> whole = text ? tvx::fuzz::WholeNumber(*text) : std::nullopt;
            Check(!text || broken || !whole || std::abs(*whole) > 3.4028234663852886e38);
            continue;
        }
        Check(text && !broken);
        const std::optional<double> whole = tvx::fuzz::WholeNumber(*text);
        Check(whole && *whole == *c.value);
    }
    return 0;
}
