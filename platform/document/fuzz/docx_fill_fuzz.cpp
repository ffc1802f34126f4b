// A template's document part from the fuzzer, filled with a few markers'
// texts (line breaks, markup characters, control characters, invalid UTF-8
// among them) and saved: never a crash, and a document made from a template
// that opened always opens again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tvx/document/document.h"

namespace fs = std::filesystem;

namespace {

// The run's folder, removed when the fuzzer ends (kept alive for that).
const fs::path& FuzzFolder() {
    static const fs::path* folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tvx-docx-fuzz-XXXXXX").string();
        auto* made = new fs::path(::mkdtemp(pattern.data()));
        std::atexit([] {
            std::error_code error;
            fs::remove_all(FuzzFolder(), error);
        });
        return made;
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string part(reinterpret_cast<const char*>(data), size);
    const fs::path templ = FuzzFolder() / "template.docx";
    const fs::path out = FuzzFolder() / "out.docx";
    if (tvx::document::WritePackage(templ, {{"word/document.xml", part}}) != tvx::document::DocumentStatus::Ok) return 0;
    auto backend = tvx::document::MakeDocxBackend();
    if (backend->CreateFromTemplate(templ) != tvx::document::DocumentStatus::Ok) return 0;
    backend->ReplaceAll("x1", "a\nb\tc", {true, false});
    backend->ReplaceAll("x10XX", "<&>\"'", {true, false});
    backend->ReplaceAll("X17", std::string("\x01\xff\xc3", 3) + "√", {false, false});
    backend->ReplaceAll("x1", "later", {false, true});
    if (backend->SaveAs(out) != tvx::document::DocumentStatus::Ok) std::abort();
    backend->Quit();
    if (!tvx::document::ReadDocumentParagraphs(out)) std::abort();
    return 0;
}
