// Any bytes as a plug-in's language file. The oracle is the INI engine's own
// reading of the same bytes:
//  - the file is taken (LoadLanguageFile true, no message) exactly when it
//    holds a value of one of the plug-in's keys or of the failure texts;
//    otherwise one message names the file and says it holds no text of the
//    plug-in;
//  - every text read is the stored value (cut to the reader's buffer, never
//    inside a character, "\n" pairs expanded) or "Not found", valid UTF-8.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace {

namespace fs = std::filesystem;
namespace texts = tvx::texts;

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr const char* kModel = "Fuzz";

// The run's program folder, removed when the fuzzer ends.
const fs::path& Folder() {
    // Kept alive to the end, past the statics, for the removal.
    static const fs::path* folder = [] {
        auto* p = new fs::path(fs::temp_directory_path() / ("tvx_language_fuzz_" + std::to_string(::getpid())));
        fs::create_directories(*p / "Language" / "CHINESE");
        ::setenv("TAVRIX_PROGRAM_DIR", p->c_str(), 1);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(Folder(), error);
        });
        return p;
    }();
    return *folder;
}

// What a reader of the file hands out for section/key.
std::string Expected(const tvx::ini::IniDocument& doc, std::string_view section, std::string_view key) {
    const std::optional<std::string> v = doc.Get(section, key);
    if (!v) return std::string(texts::kLangTextDefault);
    return texts::ExpandLineBreaks(tvx::ini::CutToBuffer(*v, texts::kTextBufferSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder() / "Language" / "CHINESE" / (std::string(kModel) + "_CH.INI");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    const std::vector<texts::LanguageKey> keys = {
        {"ListBtn", "IDC_BUTTON1"}, {"ListBtn", "IDC_BUTTON2"}, {"FRAME1", "IDC_BUTTON1"}};
    bool holds = doc.Get("WARING", "IDW_WARNTITLE").has_value();
    for (int i = 1; i <= 6; ++i) holds = holds || doc.Get("WARING", "IDW_WARING" + std::to_string(i)).has_value();
    for (const texts::LanguageKey& k : keys) holds = holds || doc.Get(k.section, k.key).has_value();

    std::vector<std::string> messages;
    texts::SetMessageSink([&messages](std::string_view text) { messages.emplace_back(text); });
    const bool taken = texts::LoadLanguageFile(0, kModel, "missing", keys);
    texts::SetMessageSink({});

    Check(taken == holds);
    if (holds) {
        Check(messages.empty());
    } else {
        Check(messages.size() == 1 &&
              messages[0] == "missing\n" + file.string() + ": " + std::string(texts::kNoTextsReason) + " " + kModel);
    }
    const texts::WarningTexts warnings = texts::Warnings();
    Check(warnings.warnTitle == Expected(doc, "WARING", "IDW_WARNTITLE"));
    for (std::size_t i = 0; i < warnings.warning.size(); ++i)
        Check(warnings.warning[i] == Expected(doc, "WARING", "IDW_WARING" + std::to_string(i + 1)));
    for (const texts::LanguageKey& k : keys) {
        const std::string text = texts::GetLangText(k.section, k.key);
        Check(text == Expected(doc, k.section, k.key));
        Check(tvx::ini::IsValidUtf8(text));
    }
    return 0;
}
