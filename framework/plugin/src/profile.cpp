// Deriving a profile from a family's, entry by entry.
#include "tvx/plugin/profile.h"

#include <string>
#include <utility>
#include <vector>

namespace tvx::plugin {

const PageEntry* PluginProfile::Find(int button, int sub) const {
    for (const PageEntry& e : pages)
        if (e.button == button && e.sub == sub) return &e;
    return nullptr;
}

PageEntry* PluginProfile::Find(int button, int sub) {
    return const_cast<PageEntry*>(std::as_const(*this).Find(button, sub));
}

PageEntry* PluginProfile::FindOrNote(int button, int sub, std::string_view what) {
    PageEntry* e = Find(button, sub);
    if (e == nullptr)
        problems.push_back(std::string(what) + ": no entry " + std::to_string(button) + "." + std::to_string(sub));
    return e;
}

PluginProfile& PluginProfile::ReplacePage(int button, int sub, PageEntry entry) {
    if (PageEntry* e = FindOrNote(button, sub, "replace")) {
        entry.button = button;
        entry.sub = sub;
        *e = std::move(entry);
    }
    return *this;
}

PluginProfile& PluginProfile::Drop(int button, int sub) {
    if (FindOrNote(button, sub, "drop"))
        std::erase_if(pages, [&](const PageEntry& e) { return e.button == button && e.sub == sub; });
    return *this;
}

PluginProfile& PluginProfile::Add(PageEntry entry) {
    if (PageEntry* e = Find(entry.button, entry.sub)) {
        *e = std::move(entry);
    } else {
        pages.push_back(std::move(entry));
    }
    return *this;
}

PluginProfile& PluginProfile::AddAlternative(PageEntry entry) {
    if (!FindOrNote(entry.button, entry.sub, "alternative")) return *this;
    auto after = pages.end();
    for (auto it = pages.begin(); it != pages.end(); ++it)
        if (it->button == entry.button && it->sub == entry.sub) after = it + 1;
    pages.insert(after, std::move(entry));
    return *this;
}

PluginProfile& PluginProfile::SetMenu(std::vector<int> subButtonCounts) {
    subButtons = std::move(subButtonCounts);
    std::erase_if(pages, [this](const PageEntry& e) { return e.sub < 1 || e.sub > SubButtonCount(e.button); });
    return *this;
}

PluginProfile& PluginProfile::AddResourceModule(std::string module) {
    resourceModules.insert(resourceModules.begin(), std::move(module));
    return *this;
}

}  // namespace tvx::plugin
