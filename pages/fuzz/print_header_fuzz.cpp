// Any bytes as Data.tva, read as the report reads its print header: a key
// the section lacks prints "0.000"; a key there prints the text the file
// holds (a backslash-n pair a line break), and only when that text holds
// no NUL, no control character (C0, DEL, C1), no line break, no U+FFFD and
// fits the reader's buffer; else nothing prints and the refusal names the
// file and the key. (In a file read as GB18030 a text that is not ASCII
// may be refused as a UTF-8 text cut at its line's end.) A "Precision" the
// report takes is a class from 0 to the highest.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "record_files_fuzz.h"
#include "tvx/pages/print_header.h"
#include "tvx/texts/texts.h"

using tvx::fuzz::Check;

namespace {

// A character no printed header text holds, as the file stores it.
bool Foreign(const std::string& text) {
    if (text.find("\xEF\xBF\xBD") != std::string::npos) return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0))
            return true;
    }
    return false;
}

bool NonAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// A text a printed line may hold once its backslash-n pairs are breaks.
bool Printable(const std::string& text) {
    if (text.find("\xEF\xBF\xBD") != std::string::npos || text.find('\0') != std::string::npos) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) return false;
    }
    return true;
}

void CheckSection(const tvx::ini::IniDocument& doc, bool gb18030, const std::string& section) {
    for (const std::string_view key : tvx::pages::kPrintHeaderKeys) {
        // A reader of its own for each key, so that each refusal is its own.
        tvx::pages::PrintHeaderTexts header(section);
        const std::string printed = header.Value(key);
        bool broken = false;
        const std::optional<std::string> stored = doc.GetChecked(section, key, broken);
        if (!stored) {
            Check(printed == tvx::texts::kIniTextDefault && header.Refusal().empty());
            continue;
        }
        const bool damaged = broken || Foreign(*stored) || stored->size() >= tvx::ini::kTextBufferSize;
        if (header.Refusal().empty()) {
            Check(!damaged);
            Check(printed == tvx::texts::ExpandLineBreaks(*stored));
            Check(Printable(printed));
            // Either alone is the same print: one reader, one text.
            Check(tvx::pages::PrintHeaderValue(section, key) == printed);
            continue;
        }
        Check(printed.empty());
        Check(header.Refusal().find("Data.tva") != std::string::npos && tvx::fuzz::NamesKey(header.Refusal(), key));
        Check(damaged || (gb18030 && NonAscii(*stored)));
        Check(tvx::pages::PrintHeaderValue(section, key).empty());
    }
    const tvx::pages::StoredPrecision p = tvx::pages::ReadPrecision(section, "Precision");
    if (p.refusal.empty()) {
        Check(std::isfinite(p.value) && p.value >= 0.0 && p.value <= tvx::pages::kMostPrecision);
    } else {
        Check(p.value == 0.0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool folderSet = ::setenv("TAVRIX_PROGRAM_DIR", tvx::fuzz::Folder().c_str(), 1) == 0;
    Check(folderSet);
    tvx::fuzz::WriteInput("Data.tva", data, size);
    tvx::ini::testing::ClearReadCache();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tvx::ini::TextEncoding encoding = tvx::ini::TextEncoding::Utf8;
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes, &encoding));
    const bool gb18030 = encoding == tvx::ini::TextEncoding::Gb18030;
    // The shared header and one of a plug-in's own.
    CheckSection(doc, gb18030, "PRINT");
    CheckSection(doc, gb18030, "ElvaroPRINT");
    return 0;
}
