/*
 * Holds the one current plug-in and answers the host's calls on it. The constructor installs the
 * transport, the message and log sinks and one slot per profile entry; the host supplies its
 * callbacks, main window and language. GetLanguage loads the language file, so it has to come
 * before the menu names are asked for. A button press goes to the page chosen for it. The free
 * functions at the end reach the same object through g_current and do nothing, or return an empty
 * value, when there is none.
 */
#include "tvx/plugin/plugin.h"

#include <string>
#include <utility>

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/menu_text.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::plugin {

namespace {

// Set by the constructor and cleared by the destructor of the object it points to; not owned. A
// later plug-in object takes it over.
Plugin* g_current = nullptr;

// The missing-language-file message goes to the standard box with `caption`.
void SetLanguageBoxCaption(std::string caption) {
    texts::SetMessageSink([caption = std::move(caption)](std::string_view text) {
        // The owner is asked for when the message comes, so a main window set after this call is
        // used.
        ui::MessageBox(BoxOwner(), std::string(text), caption, ui::kMbOk | ui::kMbIconWarning);
    });
}

}  // namespace

// Button 2 and sub-button 3 give "IDD_DIALOG2_3".
std::string PageSection(int button, int sub) {
    return "IDD_DIALOG" + std::to_string(button) + "_" + std::to_string(sub);
}

std::string SectionOf(const PageEntry& entry) {
    return entry.section.empty() ? PageSection(entry.button, entry.sub) : std::string(entry.section);
}

Plugin::Plugin(PluginProfile profile)
    : profile_(std::move(profile)), resources_(profile_.resourceModules) {
    g_current = this;
    // The plug-in's own transport: an empty record and no host until
    // GetHartHandle, whatever an earlier plug-in object left.
    transport_.SetDecoder(*profile_.decoder);
    transport_.SetPolicy(profile_.transport);
    hart::InstallPluginTransport(&transport_);
    // The missing-language-file message goes to the standard box, captioned
    // with the plug-in's name as the system box of a library is.
    SetLanguageBoxCaption(std::string(profile_.modelWord));
    // This library's copy of the INI engine reports failed writes and
    // unreadable files where the main program's does.
    ini::SetLogSink(ini::StandardLogSink(ini::DefaultLogFile()));
    slots_.reserve(profile_.pages.size());
    for (const PageEntry& entry : profile_.pages) {
        Slot slot;
        // Points into profile_.pages, so that list must not change while the slots live.
        slot.entry = &entry;
        if (entry.make) slot.page = entry.make(entry);
        slots_.push_back(std::move(slot));
    }
}

Plugin::~Plugin() {
    // Page objects go first (a window still open goes with its object), then
    // the transport forgets the host.
    slots_.clear();
    transport_.Detach();
    // Taken out only if still installed: a newer plug-in object may have put its own there.
    if (&hart::PluginTransport() == &transport_) hart::InstallPluginTransport(nullptr);
    texts::SetMessageSink({});
    texts::CloseLanguageFile();
    ini::SetLogSink({});
    if (g_current == this) g_current = nullptr;
}

Plugin* Plugin::Current() { return g_current; }

void Plugin::SetLogSink(LogSink sink) {
    log_ = std::move(sink);
    // The profile's problems were noted before there was a sink, so they are told to each one set
    // here.
    for (const std::string& problem : profile_.problems)
        Log("profile of " + std::string(profile_.modelWord) + ": " + problem);
}

void Plugin::Log(std::string_view text) const {
    if (log_) log_(text);
}

void Plugin::GetHartHandle(const hart::HartCallbacks& callbacks) {
    callbacks_ = callbacks;
    transport_.Attach(callbacks);
}

void Plugin::GetMainDlgPoint(void* mainWindow) {
    hostToken_ = mainWindow;
    hostWindow_ = ui::Window::FromToken(mainWindow);
    if (mainWindow && !hostWindow_) Log("GetMainDlgPoint: the main window token is not a window of the dialog layer");
}

void Plugin::GetLanguage(int languageId) {
    languageId_ = languageId;
    controls::SetMessageBoxLanguage(languageId);
    // Language 0 takes the first box, any other id the second.
    const MissingLanguageBox& box = profile_.captions.missingLanguageFile[languageId != 0 ? 1 : 0];
    SetLanguageBoxCaption(box.caption.empty() ? std::string(profile_.modelWord) : box.caption);
    // The plug-in's own texts of the file: its menu captions and its pages'
    // sections.
    std::vector<texts::LanguageKey> keys;
    const MenuCaptions& captions = profile_.captions;
    for (int button = 1; button <= profile_.MainButtonCount(); ++button) {
        const auto [section, key] = captions.MainKey(button);
        keys.push_back({section, key});
        for (int sub = 1; sub <= profile_.SubButtonCount(button); ++sub) {
            const EntryCaption entry = captions.Entry(button, sub);
            // A fixed caption does not come from the file, so its key is not asked for.
            if (!entry.fixed) keys.push_back({entry.section, entry.key});
        }
    }
    for (const PageEntry& page : profile_.pages) keys.push_back({SectionOf(page), {}});
    texts::LoadLanguageFile(languageId, profile_.modelWord, box.text, keys);
}

int Plugin::GetListButtonNumber() const { return profile_.MainButtonCount(); }

void Plugin::GetBtnName(int index, char* buffer) const {
    if (buffer == nullptr) return;
    const MenuCaptions& captions = profile_.captions;
    std::string text;
    // Main buttons are counted from 0 here but from 1 in the captions: index 0 asks for
    // MainKey(1). Out of range, the text stays empty and goes to Caption together with
    // noMainCaption.
    if (index >= 0 && index < profile_.MainButtonCount()) {
        const auto [section, key] = captions.MainKey(index + 1);
        text = texts::GetLangText(section, key);
    }
    CopyCaption(captions.Caption(text, captions.noMainCaption), buffer, kMainButtonTextSize);
}

// A button with 4 sub-buttons gives 4; button 3 with none gives 3, its own number.
int Plugin::GetSubBtnState(int button) const {
    const int count = profile_.SubButtonCount(button);
    return count > 0 ? count : button;
}

void Plugin::GetSubBtnName(int button, int sub, char* buffer) const {
    if (buffer == nullptr) return;
    const MenuCaptions& captions = profile_.captions;
    std::string text;
    if (sub >= 1 && sub <= profile_.SubButtonCount(button)) {
        const EntryCaption entry = captions.Entry(button, sub);
        text = entry.fixed ? *entry.fixed : texts::GetLangText(entry.section, entry.key);
    }
    CopyCaption(captions.Caption(text, captions.noSubCaption), buffer, kSubButtonTextSize);
}

// Several slots may share a button and sub-button; the first in profile order whose shownWhen is
// unset or true wins. The condition is asked on each call, so the answer can change between two
// presses.
const Plugin::Slot* Plugin::Chosen(int button, int sub) const {
    for (const Slot& slot : slots_)
        if (slot.entry->button == button && slot.entry->sub == sub &&
            (!slot.entry->shownWhen || slot.entry->shownWhen()))
            return &slot;
    return nullptr;
}

MenuPage* Plugin::Page(int button, int sub) const {
    const Slot* slot = Chosen(button, sub);
    return slot ? slot->page.get() : nullptr;
}

void Plugin::SetBtnDown(int button, int sub) {
    if (const Slot* chosen = Chosen(button, sub)) {
        const Slot& slot = *chosen;
        if (slot.page) {
            slot.page->ShowPage();
        } else {
            // The entry is in the menu but its page is not built here: the
            // other pages go as for any page, nothing is shown.
            HideAllPages();
            Log("page " + std::to_string(button) + "." + std::to_string(sub) + " (" +
                std::string(slot.entry->className) + ") is not part of this build");
        }
    }
}

// Three passes rather than one: StopWorker has been called on every page before any page leaves
// its modes, and all have left them before the first window is hidden.
void Plugin::HideAllPages() {
    for (const Slot& slot : slots_)
        if (slot.page) slot.page->StopWorker();
    for (const Slot& slot : slots_)
        if (slot.page) slot.page->LeaveModes();
    for (const Slot& slot : slots_)
        if (slot.page) slot.page->HideForSwitch(slot.entry->hide);
}

void Plugin::TerminalDll() {
    HideAllPages();
    for (const Slot& slot : slots_)
        if (slot.page && slot.page->IsCreated()) slot.page->DestroyWindow();
}

void HideAllPages() {
    if (Plugin* p = Plugin::Current()) p->HideAllPages();
}

void TerminalDll() {
    if (Plugin* p = Plugin::Current()) p->TerminalDll();
}

ui::Window BoxOwner() {
    const Plugin* p = Plugin::Current();
    return p ? p->HostWindow() : ui::Window{};
}

// Searches the profile without asking shownWhen, so among alternatives it gives the first, whether
// or not that is the one shown.
const PageEntry* CurrentEntry(int button, int sub) {
    const Plugin* p = Plugin::Current();
    return p ? p->Profile().Find(button, sub) : nullptr;
}

}  // namespace tvx::plugin
