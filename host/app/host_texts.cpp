/*
 * Keeps the run's language id and language file path behind one lock and reads the host's captions
 * and warnings from that file. The setters must run before LoadHostTexts, which copies its strings
 * from whichever file is set at that moment. A later change of file leaves a HostTexts already
 * filled as it was.
 */
#include "app/host_texts.h"

#include <mutex>
#include <optional>
#include <utility>

#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::host {

namespace {

// Guards the two values below; the getters hand out copies, so no caller reads them outside the
// lock.
std::mutex g_mutex;
int g_languageId = 0;
std::string g_languageFile;

}  // namespace

int HostLanguageId() {
    std::lock_guard lock(g_mutex);
    return g_languageId;
}

void SetHostLanguageId(int languageId) {
    std::lock_guard lock(g_mutex);
    // Any nonzero id counts as English: 2 or -1 is stored as 1.
    g_languageId = languageId == 0 ? 0 : 1;
}

std::string HostLanguageFile() {
    std::lock_guard lock(g_mutex);
    return g_languageFile;
}

void SetHostLanguageFile(std::string path) {
    std::lock_guard lock(g_mutex);
    g_languageFile = std::move(path);
}

std::string GetHostLangText(std::string_view section, std::string_view key) {
    std::string file;
    {
        // Only the path is copied under the lock, so the file is read without holding it.
        std::lock_guard lock(g_mutex);
        file = g_languageFile;
    }
    if (file.empty()) return std::string(texts::kLangTextDefault);
    return texts::ExpandLineBreaks(ini::ReadString(ini::ResolvePath(file), section, key,
                                                   texts::kLangTextDefault, texts::kTextBufferSize));
}

bool HoldsHostTexts(const std::string& path) {
    const std::optional<ini::IniDocument> doc = ini::IniDocument::Load(path);
    if (!doc) return false;
    static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
        {"MainFrame", "Title"},       {"MainFrame", "SubTitle"},      {"WARNING", "TITLE"},
        {"WARNING", "TEXT3"},         {"WARNING", "TEXT6"},           {"MainFrameBtn", "IDC_BUTTON3"},
        {"MainFrameBtn", "IDC_BUTTON4"}, {"ListBtn", "IDC_BUTTON1"}};
    // One hit is enough, so a partly translated file still passes.
    for (const auto& [section, key] : kKeys)
        if (doc->Get(section, key)) return true;
    // The message log's texts.
    return !doc->Entries("CMDWARN").empty();
}

HostTexts LoadHostTexts() {
    HostTexts t;
    t.title = GetHostLangText("MainFrame", "Title");
    t.subTitle = GetHostLangText("MainFrame", "SubTitle");
    t.warningTitle = GetHostLangText("WARNING", "TITLE");
    t.loadFailedText = GetHostLangText("WARNING", "TEXT3");
    t.noPortText = GetHostLangText("WARNING", "TEXT6");
    t.fileMenuCaption = GetHostLangText("MainFrameBtn", "IDC_BUTTON3");
    t.pollMenuCaption = GetHostLangText("MainFrameBtn", "IDC_BUTTON4");
    // The spaces are added after the lookup, so a missing key gives "Not found" followed by two
    // spaces.
    t.placeholderCaption = GetHostLangText("ListBtn", "IDC_BUTTON1") + "  ";
    return t;
}

}  // namespace tvx::host
