// Deriving a profile from a family's, entry by entry.
#include "tvx/plugin/profile.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tvx::plugin {

// Where alternatives share a place, the first one is found.
const PageEntry* PluginProfile::Find(int button, int sub) const {
    for (const PageEntry& e : pages)
        if (e.button == button && e.sub == sub) return &e;
    return nullptr;
}

PageEntry* PluginProfile::Find(int button, int sub) {
    // The entry belongs to this non-const object, so taking the const off is allowed.
    return const_cast<PageEntry*>(std::as_const(*this).Find(button, sub));
}

// A wrong place does not stop the derivation: it goes into problems, which Plugin::SetLogSink
// reports, and the caller gets null.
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
        // A new entry without a section keeps the one set in the entry it replaces; without
        // either, SectionOf derives it from the place.
        if (entry.section.empty()) entry.section = e->section;
        *e = std::move(entry);
    }
    return *this;
}

PluginProfile& PluginProfile::MovePage(int fromButton, int fromSub, int toButton, int toSub) {
    const PageEntry* from = FindOrNote(fromButton, fromSub, "move");
    if (!from) return *this;
    // A copy, since the erase below invalidates the pointer.
    PageEntry moved = *from;
    // The section of its old place, named, so that the new position's does
    // not take over.
    moved.section = SectionOf(*from);
    moved.button = toButton;
    moved.sub = toSub;
    // Clears both places, alternatives included; of the old place just the first entry moves on.
    std::erase_if(pages, [&](const PageEntry& e) {
        return (e.button == fromButton && e.sub == fromSub) || (e.button == toButton && e.sub == toSub);
    });
    // At its place in menu order, which the hide and destroy passes follow.
    const auto after = std::find_if(pages.begin(), pages.end(), [&](const PageEntry& e) {
        // Moving 3.1 to 2.2 puts it before the first entry past 2.2, such as 2.3 or 3.2.
        return e.button > toButton || (e.button == toButton && e.sub > toSub);
    });
    pages.insert(after, std::move(moved));
    return *this;
}

PluginProfile& PluginProfile::Drop(int button, int sub) {
    if (FindOrNote(button, sub, "drop"))
        std::erase_if(pages, [&](const PageEntry& e) { return e.button == button && e.sub == sub; });
    return *this;
}

// Overwrites the first entry at that place; a new place goes to the end of the list, not into menu
// order.
PluginProfile& PluginProfile::Add(PageEntry entry) {
    if (PageEntry* e = Find(entry.button, entry.sub)) {
        *e = std::move(entry);
    } else {
        pages.push_back(std::move(entry));
    }
    return *this;
}

PluginProfile& PluginProfile::AddAlternative(PageEntry entry) {
    const PageEntry* first = FindOrNote(entry.button, entry.sub, "alternative");
    if (!first) return *this;
    // The pages of one entry share its language section.
    if (entry.section.empty()) entry.section = first->section;
    // Ends up behind the last entry of the same place: Plugin::Chosen takes the first whose
    // condition holds, so earlier ones win.
    auto after = pages.end();
    for (auto it = pages.begin(); it != pages.end(); ++it)
        if (it->button == entry.button && it->sub == entry.sub) after = it + 1;
    pages.insert(after, std::move(entry));
    return *this;
}

PluginProfile& PluginProfile::SetMenu(std::vector<int> subButtonCounts) {
    subButtons = std::move(subButtonCounts);
    // Entries the new counts do not cover go: a button with 2 sub-buttons keeps 1 and 2 and loses
    // 3.
    std::erase_if(pages, [this](const PageEntry& e) { return e.sub < 1 || e.sub > SubButtonCount(e.button); });
    return *this;
}

PluginProfile& PluginProfile::AddResourceModule(std::string module) {
    // In front, so the module added last comes first.
    resourceModules.insert(resourceModules.begin(), std::move(module));
    return *this;
}

}  // namespace tvx::plugin
