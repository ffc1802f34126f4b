// Any bytes as Data.tva: the report's accuracy class is 0 when the header
// lacks "Precision", the whole decimal number the key holds ("%" after it
// allowed) from 0 to the highest class, unsigned, or refused naming the
// file and the key; never the head of a longer text, never a number a float
// cannot hold, never a class below 0 or above the highest.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "record_files_fuzz.h"
#include "tvx/pages/print_header.h"

using tvx::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool folderSet = ::setenv("TAVRIX_PROGRAM_DIR", tvx::fuzz::Folder().c_str(), 1) == 0;
    Check(folderSet);
    tvx::fuzz::WriteInput("Data.tva", data, size);
    tvx::ini::testing::ClearReadCache();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    const tvx::pages::StoredPrecision p = tvx::pages::ReadPrecision("PRINT", "Precision");
    bool broken = false;
    const std::optional<std::string> text = doc.GetChecked("PRINT", "Precision", broken);
    if (!text) {
        Check(p.refusal.empty() && p.value == 0.0);
        return 0;
    }
    std::string number = *text;
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.pop_back();
    if (!number.empty() && number.back() == '%') number.pop_back();
    bool tiny = false;
    const std::optional<double> whole = tvx::fuzz::WholeNumber(number, &tiny);
    if (tiny) return 0;
    if (!p.refusal.empty()) {
        Check(p.value == 0.0);
        Check(p.refusal.find("Data.tva") != std::string::npos && tvx::fuzz::NamesKey(p.refusal, "Precision"));
        const std::size_t first = number.find_first_not_of(" \t");
        const bool signed_ = first != std::string::npos && number[first] == '-';
        Check(broken || !whole || signed_ || !(*whole >= 0.0 && *whole <= tvx::pages::kMostPrecision));
        return 0;
    }
    Check(!broken && whole && *whole == p.value && p.value >= 0.0 && p.value <= tvx::pages::kMostPrecision);
    return 0;
}
