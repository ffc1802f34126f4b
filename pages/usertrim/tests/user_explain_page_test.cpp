// Pages 7.2 and 8.3: one class, the section and the paragraph count from the
// entry's options; the text is Kestrin_RP's language file's.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tvx/pages/explain_options.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {
namespace {

using plugin::PageOptions;
using plugin::testing::PageSetup;

// The arguments are what differs between the pages under test; class, hide rule and language files
// stay the same.
PageSetup ExplainSetup(int button, int sub, int dialog, ExplainOptions options) {
    return PageSetup{{button, sub, dialog, "CUserExplainDlg", &plugin::MakePage<CUserExplainDlg>,
                      plugin::HideRule::WhenVisible, PageOptions::Of(std::move(options))},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

// Paragraphs of a text that ends with a blank line after each.
std::vector<std::string> Paragraphs(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // Moves on by 4, the length of the separator. For "a\r\n\r\nb\r\n\r\n" the breaks are found at
    // 1 and 6, and `from` ends at 10, the length of the text.
    for (std::size_t at; (at = text.find("\r\n\r\n", from)) != std::string::npos; from = at + 4)
        out.push_back(text.substr(from, at - from));
    // Text after the last break would be missing from the result, so it is reported here.
    EXPECT_EQ(from, text.size()) << "the text ends with a blank line";
    return out;
}

// The field holds `count` paragraphs, the keys TEXT1.. of `section` in order
// ("Not found" for a missing one), each followed by a blank line.
class ExplainHarness : public plugin::testing::PageHarness {
protected:
    using PageHarness::PageHarness;
    void ExpectParagraphs(const std::string& section, std::size_t count);
};

void ExplainHarness::ExpectParagraphs(const std::string& section, std::size_t count) {
    ExplainHarness& h = *this;
    h.Show();
    const std::vector<std::string> paragraphs = Paragraphs(h.Shown(CUserExplainDlg::kTextField));
    // Must stop the check on a mismatch, since the loop below indexes up to count.
    ASSERT_EQ(paragraphs.size(), count);
    for (std::size_t n = 0; n < count; ++n) {
        const std::string key = "TEXT" + std::to_string(n + 1);
        EXPECT_EQ(paragraphs[n], texts::GetLangText(section, key)) << key;
    }
    EXPECT_EQ(h.Shown(19020), "操作说明：");
    // Covers the show itself: building the text must not send a single command.
    EXPECT_TRUE(h.Instrument().Commands().empty()) << "the page talks to no instrument";
}

class UserExplainPageTest : public ExplainHarness {
protected:
    UserExplainPageTest() : ExplainHarness(ExplainSetup(7, 2, 19047, {"USEREXPLAIN", 8})) {}
};
class ExplainPageTest : public ExplainHarness {
protected:
    ExplainPageTest() : ExplainHarness(ExplainSetup(8, 3, 19052, {"LINEEXPLAIN", 19})) {}
};
class MissingSectionPageTest : public ExplainHarness {
protected:
    MissingSectionPageTest() : ExplainHarness(ExplainSetup(8, 3, 19052, {"NOSUCHSECTION", 19})) {}
};

TEST_F(UserExplainPageTest, ShowsEightParagraphsOfItsSection) {
    ExpectParagraphs("USEREXPLAIN", 8);
    // rfind with position 0 tests for a prefix. ExpectParagraphs compares the page with the same
    // lookup and would pass even if every entry were "Not found", so this pins a real text.
    EXPECT_EQ(texts::GetLangText("USEREXPLAIN", "TEXT1").rfind("1. ", 0), 0u);
}

TEST_F(ExplainPageTest, ShowsNineteenParagraphsOfItsSection) {
    ExpectParagraphs("LINEEXPLAIN", 19);
    EXPECT_EQ(texts::GetLangText("LINEEXPLAIN", "TEXT19").rfind("19. ", 0), 0u);
}

TEST_F(MissingSectionPageTest, GivesNotFoundForEachParagraph) {
    ExpectParagraphs("NOSUCHSECTION", 19);
    // Fixes the fallback wording itself, which the comparison above would accept whatever it was.
    EXPECT_EQ(texts::GetLangText("NOSUCHSECTION", "TEXT1"), "Not found");
}

TEST_F(UserExplainPageTest, TheTextIsLoadedAgainAtEveryShowOnThePageGrey) {
    Show();
    const std::string first = Shown(CUserExplainDlg::kTextField);
    // Spoils the field so that the second Show passes only if it builds the text again.
    Page().SetItemText(CUserExplainDlg::kTextField, "typed");
    Show();
    EXPECT_EQ(Shown(CUserExplainDlg::kTextField), first);
}

// The extra blank line after one paragraph: none by default, one after
// "TEXT15" when the options name it, none for a paragraph past the text.
struct BreakCase {
    const char* what;
    // What the option is set to, while expectedAfter says where the additional break must appear;
    // they differ when the number lies past the text.
    std::optional<int> after;
    int expectedAfter;   // 0: none
};
// The value 20 is one above the 19 paragraphs, so the page's loop ends before reaching it.
const BreakCase kBreakCases[] = {
    {"Default", std::nullopt, 0},
    {"AfterText15", 15, 15},
    {"PastTheParagraphs", 20, 0},
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BreakCase. Failures then print the case's name instead of its raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.what; }
ExplainOptions BreakOptions(const BreakCase& c) {
    ExplainOptions o{"LINEEXPLAIN", 19};
    o.extraBreakAfter = c.after;
    return o;
}
class ExplainBreakTest : public ExplainHarness, public ::testing::WithParamInterface<BreakCase> {
protected:
    ExplainBreakTest() : ExplainHarness(ExplainSetup(8, 3, 19052, BreakOptions(GetParam()))) {}
};

TEST_P(ExplainBreakTest, OneMoreBlankLineFollowsOnlyTheNamedParagraph) {
    Show();
    // The expected text is put together here because Paragraphs would count the additional break
    // as an empty paragraph. After TEXT15 the second case expects two breaks, eight characters in
    // all.
    std::string expected;
    for (int n = 1; n <= 19; ++n) {
        expected += texts::GetLangText("LINEEXPLAIN", "TEXT" + std::to_string(n)) + "\r\n\r\n";
        if (n == GetParam().expectedAfter) expected += "\r\n\r\n";
    }
    EXPECT_EQ(Shown(CUserExplainDlg::kTextField), expected);
}
INSTANTIATE_TEST_SUITE_P(Options, ExplainBreakTest, ::testing::ValuesIn(kBreakCases),
                         [](const ::testing::TestParamInfo<BreakCase>& i) { return std::string(i.param.what); });

TEST(UserExplainText, AParagraphBreakIsOneBlankLine) {
    EXPECT_EQ(CUserExplainDlg::AppendParagraphBreak("a"), "a\r\n\r\n");
    // Empty text gets its break too, so a blank entry still takes up its place on the page.
    EXPECT_EQ(CUserExplainDlg::AppendParagraphBreak(""), "\r\n\r\n");
}

}  // namespace
}  // namespace tvx::pages
