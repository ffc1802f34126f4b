// What an entry says of its page besides the position: its language section
// (its own name or the position's) through the derivations of a profile, and
// the template it chooses among the resource modules.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tvx/plugin/profile.h"
#include "ui/resources.h"

namespace tvx::plugin {
namespace {

PluginProfile Family() {
    PluginProfile p;
    p.modelWord = "SectionTest";
    p.subButtons = {2, 2};
    p.pages = {{1, 1, 700, "Positioned"}, {1, 2, 701, "Named"}, {2, 1, 702, "Other"}};
    p.Find(1, 2)->section = "IDD_DIALOG1_2_001";
    return p;
}

TEST(PageSection, AnEntryWithoutANameTakesItsPositionsSection) {
    const PluginProfile p = Family();
    EXPECT_EQ(PageSection(9, 1), "IDD_DIALOG9_1");
    EXPECT_EQ(SectionOf(*p.Find(1, 1)), "IDD_DIALOG1_1");
    EXPECT_EQ(SectionOf(*p.Find(1, 2)), "IDD_DIALOG1_2_001");
}

TEST(PageSection, ReplacingAndAlternativesKeepTheEntrysSection) {
    PluginProfile p = Family();
    p.ReplacePage(1, 2, {0, 0, 710, "Replacement"});
    EXPECT_EQ(p.Find(1, 2)->className, "Replacement");
    EXPECT_EQ(SectionOf(*p.Find(1, 2)), "IDD_DIALOG1_2_001");
    // A replacement that names its own section has it.
    PageEntry own{0, 0, 711, "OwnSection"};
    own.section = "OWN";
    p.ReplacePage(2, 1, own);
    EXPECT_EQ(SectionOf(*p.Find(2, 1)), "OWN");
    p.AddAlternative({1, 2, 712, "Alternative"});
    ASSERT_EQ(p.pages.size(), 4u);
    const PageEntry& alternative = p.pages.back().className == "Alternative" ? p.pages.back() : p.pages[2];
    EXPECT_EQ(alternative.className, "Alternative");
    EXPECT_EQ(SectionOf(alternative), "IDD_DIALOG1_2_001");
    EXPECT_TRUE(p.problems.empty());
}

TEST(PageSection, AMovedPageTakesItsSectionToTheNewEntry) {
    struct Case {
        const char* what;
        int fromButton, fromSub;
        const char* className;
        const char* section;
    };
    const Case cases[] = {
        {"a page of its own section", 1, 2, "Named", "IDD_DIALOG1_2_001"},
        {"a page of its position's", 1, 1, "Positioned", "IDD_DIALOG1_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginProfile p = Family();
        p.MovePage(c.fromButton, c.fromSub, 2, 2);
        EXPECT_EQ(p.Find(c.fromButton, c.fromSub), nullptr);
        const PageEntry* moved = p.Find(2, 2);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->className, c.className);
        EXPECT_EQ(moved->button, 2);
        EXPECT_EQ(moved->sub, 2);
        EXPECT_EQ(SectionOf(*moved), c.section);
        EXPECT_TRUE(p.problems.empty());
    }
    // Onto an entry that has a page: that page goes.
    PluginProfile p = Family();
    p.MovePage(1, 2, 2, 1);
    EXPECT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.Find(2, 1)->className, "Named");
    // A moved page stands at its place in menu order (the hide and destroy
    // passes follow the table).
    PluginProfile ordered = Family();
    ordered.MovePage(2, 1, 1, 1);
    std::vector<std::string_view> order;
    for (const PageEntry& e : ordered.pages) order.push_back(e.className);
    EXPECT_EQ(order, (std::vector<std::string_view>{"Other", "Named"}));
    PluginProfile missing = Family();
    missing.MovePage(3, 3, 2, 2);
    EXPECT_EQ(missing.pages.size(), 3u);
    EXPECT_EQ(missing.problems, (std::vector<std::string>{"move: no entry 3.3"}));
}

TEST(ChosenTemplate, ADialogComesFromTheModuleChosenForIt) {
    ASSERT_EQ(ui::RegisterTemplates("section_test_first", "dialog 880 100 50\nend\ndialog 881 10 10\nend\n"), "");
    ASSERT_EQ(ui::RegisterTemplates("section_test_second", "dialog 880 200 60\nend\ndialog 881 20 20\nend\n"), "");
    ui::ResourceSet set{"section_test_first", "section_test_second"};
    ASSERT_NE(set.FindDialog(880), nullptr);
    EXPECT_EQ(set.FindDialog(880)->cx, 100);
    set.ChooseDialog(880, "section_test_second");
    EXPECT_EQ(set.FindDialog(880)->cx, 200);
    EXPECT_EQ(set.FindDialog(881)->cx, 10);   // every other id keeps the order
    // A module without the dialog leaves the order to decide.
    ui::ResourceSet other{"section_test_first", "section_test_second"};
    other.ChooseDialog(880, "section_test_none");
    EXPECT_EQ(other.FindDialog(880)->cx, 100);
}

}  // namespace
}  // namespace tvx::plugin
