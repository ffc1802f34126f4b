// Feeds arbitrary bytes to the INI reader, then checks that a write into the
// parsed document reads back, that the written text parses the same way, and
// that a write changes no line but its own.
#include "tvx/ini/ini.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = tvx::ini::DecodeText(bytes);
    if (!tvx::ini::IsValidUtf8(text)) std::abort();

    tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(text);
    // Read and written unchanged, every line comes back with its own end.
    if (doc.Serialize() != text) std::abort();
    const tvx::ini::IniDocument read = doc;
    for (const std::string& section : doc.Sections()) {
        for (const auto& [key, value] : doc.Entries(section)) {
            auto got = doc.Get(section, key);
            if (!got || *got != value) std::abort();
            std::string cut = tvx::ini::CutToBuffer(value, 16);
            if (cut.size() > 15 || value.compare(0, cut.size(), cut) != 0) std::abort();
        }
    }

    // Use a piece of the input as a section name and as a value.
    const std::string section = text.substr(0, std::min<std::size_t>(text.size(), 12));
    const std::string value = text.substr(text.size() / 2, 20);
    const tvx::ini::IniStatus status = doc.Set(section, "FuzzKey", value);
    if (status == tvx::ini::IniStatus::Ok) {
        auto got = doc.Get(section, "fuzzkey");
        if (!got || *got != value) std::abort();
        tvx::ini::IniDocument again = tvx::ini::IniDocument::Parse(doc.Serialize());
        auto reread = again.Get(section, "FUZZKEY");
        if (!reread || *reread != value) std::abort();
        if (again.Sections() != doc.Sections()) std::abort();
        // The lines the write did not touch keep their text and their end:
        // the written document holds the read one's lines in order, all but
        // at most the one whose value was replaced.
        std::size_t kept = 0, changed = 0;
        for (std::size_t i = 0; i < doc.LineCount() && kept < read.LineCount(); ++i) {
            if (doc.Lines()[i] == read.Lines()[kept] && doc.LineEndsInCrLf(i) == read.LineEndsInCrLf(kept)) {
                ++kept;
            } else if (doc.LineCount() == read.LineCount()) {
                ++kept;
                ++changed;
            }
        }
        if (kept != read.LineCount() || changed > 1) std::abort();
    }
    return 0;
}
