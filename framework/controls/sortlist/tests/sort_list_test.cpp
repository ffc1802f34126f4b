// The sortable list on the dialog layer's report list (headless backend):
// columns from one heading text, rows kept as copies, sorting by a heading
// as numbers, dates or texts, the heading arrow.
#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "controls/sort_list.h"
#include "ui/gtest.h"

namespace sort_list_test {
namespace {

using controls::CColumnSortList;

// The ids 700 and 701 are repeated in the ListDlg constructor and in the SubclassDlgItem calls, so
// they have to change together.
constexpr const char* kTemplate = R"(
dialog 700 200 120
  font "宋体" 9
  style popup caption
  listview 701 4 4 190 110 report fullrow
end
)";

class ListDlg : public ui::Dialog {
public:
    ListDlg() : ui::Dialog(700, ui::ResourceSet{"sorttest"}) {}
};

class SortListTest : public ui::test::UiTest {
protected:
    // The fixture constructs `dlg` before this runs, so the template is registered only after the
    // dialog object exists but before Create builds the window. The list attaches last, because
    // control 701 belongs to the created dialog.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("sorttest", kTemplate), "");
        ASSERT_TRUE(dlg.Create());
        ASSERT_TRUE(list.SubclassDlgItem(701, dlg));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    // One column per text of `column0`, a second column with the row's number.
    void Fill(const std::vector<std::string>& column0) {
        // A fatal assertion here leaves only Fill, not the calling test. The second column records
        // each row's starting index, so Column(1) later tells where a row went.
        ASSERT_EQ(list.SetColumns("value,100;row,50"), 1);
        for (std::size_t i = 0; i < column0.size(); ++i) ASSERT_EQ(list.AddRow({column0[i], std::to_string(i)}), int(i));
    }
    // Reads the shown rows from top to bottom. Since the check inside is not fatal, the whole
    // column is still returned after a mismatch.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetList().GetRowCount(); ++r) {
            out.push_back(list.GetList().GetCellText(r, column));
            EXPECT_EQ(list.StoredText(r, column), out.back()) << "the shown text and the stored copy move together";
        }
        return out;
    }

    // Members are destroyed in reverse order, so `list` goes before the dialog it was attached to.
    ListDlg dlg;
    CColumnSortList list;
};

struct SortCase {
    // Also becomes part of the generated test name, so it must stay unique once punctuation and
    // spaces have turned into underscores.
    const char* name;
    std::vector<std::string> texts;
    bool ascending;
    std::vector<std::string> expect;
};

// The expected orders tell the rules apart. As numbers, -10 would come first; as texts, "-1" is a
// prefix of "-10" and both precede "-2". As a text, "01/02/2005" would precede "31/12/2004", but
// the later year puts it second. By bytes, "Apple" (A is 65) would precede "apple" (a is 97).
const SortCase kSortCases[] = {
    {"9 before 10: digits compare as numbers", {"10", "9", "100"}, true, {"9", "10", "100"}},
    {"descending numbers", {"10", "9", "100"}, false, {"100", "10", "9"}},
    {"a minus sign is not digits only: text", {"-2", "-1", "-10"}, true, {"-1", "-10", "-2"}},
    {"dates ascending: the year first", {"01/02/2005", "31/12/2004"}, true, {"31/12/2004", "01/02/2005"}},
    {"dates descending: 01/02/2005 first", {"31/12/2004", "01/02/2005"}, false, {"01/02/2005", "31/12/2004"}},
    {"dates by month, then day", {"02/03/2004", "01/03/2004", "01/02/2004"}, true, {"01/02/2004", "01/03/2004", "02/03/2004"}},
    {"case: the collation, not the bytes", {"banana", "Apple", "apple"}, true, {"apple", "Apple", "banana"}},
    {"empty texts count as digits", {"3", "", "1"}, true, {"", "1", "3"}},
    {"a huge number does not overflow", {"99999999999999999999999", "5"}, true, {"5", "99999999999999999999999"}},
};

class SortListCases : public SortListTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortListCases, SortsTheColumn) {
    const SortCase& c = GetParam();
    Fill(c.texts);
    list.SortByColumn(0, c.ascending);
    EXPECT_EQ(Column(0), c.expect);
}

INSTANTIATE_TEST_SUITE_P(SortList, SortListCases, ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<SortCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here: "9
                             // before 10: digits" starts as "9_before_10__digits". The cast
                             // matters because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(SortListTest, AMixedColumnSortsWithoutFaultAndKeepsEveryRow) {
    // Numbers, texts and dates together: the pairwise rule is no order, yet
    // every row comes out once (run under the address sanitizer too).
    std::vector<std::string> texts;
    // Gives 14 times "5", 13 times "abc" and 13 dates; with the three texts added below, 43 rows.
    for (int i = 0; i < 40; ++i) {
        texts.push_back(i % 3 == 0 ? "5" : i % 3 == 1 ? "abc" : "01/02/2003");
    }
    texts.push_back("");
    texts.push_back("7");
    texts.push_back("31/1");
    Fill(texts);
    // Each pass starts from the order the previous one left, so the sort also meets rows that are
    // already rearranged.
    for (bool up : {true, false, true}) {
        list.SortByColumn(0, up);
        // Both lists of indices are sorted as texts, so "10" before "2" does no harm. They match
        // only if no row was lost or doubled.
        std::vector<std::string> rows = Column(1);
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> all;
        for (std::size_t i = 0; i < texts.size(); ++i) all.push_back(std::to_string(i));
        std::sort(all.begin(), all.end());
        EXPECT_EQ(rows, all);
    }
}

TEST_F(SortListTest, SortRowsStaysInsideTheRowsWhateverTheComparisonAnswers) {
    Fill({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"});
    // The fixed seed repeats the same sequence on every run. The remainder 0, 1 or 2 becomes -1, 0
    // or 1, regardless of the rows compared, so the answers can contradict each other.
    std::mt19937 random(17);
    for (int round = 0; round < 20; ++round) {
        list.GetList().SortRows([&](intptr_t, intptr_t) { return static_cast<int>(random() % 3) - 1; });
        std::vector<std::string> rows = Column(0);
        // No particular order can be expected from random answers, so sorting first reduces the
        // check to which rows are present.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                                  "n", "o", "p", "q"}));
    }
    // Equal rows keep their order.
    list.GetList().SortRows([](intptr_t, intptr_t) { return 0; });
    EXPECT_EQ(Column(1).size(), 17u);
}

TEST_F(SortListTest, OneHeadingTwiceSortsUpThenDownWithItsArrow) {
    Fill({"2", "3", "1"});
    // Taken before the clicks and read after them, so the view has to reflect later changes of the
    // list.
    ui::ListView view = list.GetList();
    ASSERT_TRUE(view.ClickHeader(0));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(view.GetSortArrowColumn(), 0);
    EXPECT_TRUE(view.GetSortArrowAscending());
    ASSERT_TRUE(view.ClickHeader(0));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(view.GetSortArrowColumn(), 0);
    EXPECT_FALSE(view.GetSortArrowAscending());
    // The stored sort state must agree with the arrow on display; `ascending` is compared as an
    // integer.
    EXPECT_EQ(list.Header().sortColumn, 0);
    EXPECT_EQ(list.Header().ascending, 0);
    // Another heading sorts ascending.
    ASSERT_TRUE(view.ClickHeader(1));
    EXPECT_EQ(view.GetSortArrowColumn(), 1);
    EXPECT_TRUE(view.GetSortArrowAscending());
    // The descending sort left the indices as 1, 0, 2, so this order shows that the rows really
    // moved.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"0", "1", "2"}));
}

struct ColumnsCase {
    const char* text;
    std::vector<std::string> headings;
    std::vector<int> widths;
};

// A heading keeps its blank, while the blank after 398 does not spoil the width. A piece without a
// comma makes no column, a closing semicolon adds none, and a width that is no number gives 0.
const ColumnsCase kColumnsCases[] = {
    {" ,198;,398 ", {" ", ""}, {198, 398}},
    {"", {}, {}},
    {"no comma", {}, {}},
    {"Name,120;Value,80;", {"Name", "Value"}, {120, 80}},
    {"Name,abc", {"Name"}, {0}},
};

TEST_F(SortListTest, SetColumnsTakesHeadingAndWidthPairs) {
    for (const ColumnsCase& c : kColumnsCases) {
        SCOPED_TRACE(c.text);
        // A new list and dialog for each case keep the columns of one text from reaching the next.
        CColumnSortList fresh;
        ListDlg other;
        ASSERT_TRUE(other.Create());
        ASSERT_TRUE(fresh.SubclassDlgItem(701, other));
        // The result is 1 even for texts that produce no column, so it does not tell whether
        // columns exist.
        EXPECT_EQ(fresh.SetColumns(c.text), 1);
        ui::ListView view = fresh.GetList();
        // Fatal, because the loop below indexes the expected vectors by the view's column count.
        ASSERT_EQ(view.GetColumnCount(), static_cast<int>(c.headings.size()));
        EXPECT_EQ(fresh.ColumnCount(), static_cast<int>(c.headings.size()));
        for (int i = 0; i < view.GetColumnCount(); ++i) {
            EXPECT_EQ(view.GetColumnHeading(i), c.headings[static_cast<std::size_t>(i)]);
            EXPECT_EQ(view.GetColumnWidth(i), c.widths[static_cast<std::size_t>(i)]);
            EXPECT_EQ(view.GetColumnAlign(i), ui::Align::Left);
        }
        other.DestroyWindow();
    }
}

TEST_F(SortListTest, RowsNeedOneTextPerColumnAndDeletingAllFreesThem) {
    ASSERT_EQ(list.SetColumns("a,10;b,10"), 1);
    EXPECT_EQ(list.AddRow({"only one"}), -1);
    EXPECT_EQ(list.AddRow({"1", "2", "3"}), -1);
    EXPECT_EQ(list.GetList().GetRowCount(), 0);
    // Index 0 shows that the two refused rows used up no position.
    EXPECT_EQ(list.AddRow({"x", "y"}), 0);
    EXPECT_EQ(list.AddRow({"z", "w"}), 1);
    EXPECT_EQ(list.StoredRowCount(), 2u);
    list.DeleteAllRows();
    EXPECT_EQ(list.GetList().GetRowCount(), 0);
    EXPECT_EQ(list.StoredRowCount(), 0u);
}

TEST_F(SortListTest, HeaderWidthsAreStoredAndLoadedOnlyForTheSameColumnCount) {
    ASSERT_EQ(list.SetColumns("a,10;b,20"), 1);
    controls::HeaderArchive stored;
    list.Header().Serialize(stored);
    // The archive holds the column count first, then one width per column.
    EXPECT_EQ(stored.values, (std::vector<int>{2, 10, 20}));
    // The false flag makes Serialize read the values into the header instead of writing them out.
    controls::HeaderArchive load{false, {2, 30, 40}};
    list.Header().Serialize(load);
    EXPECT_EQ(list.GetList().GetColumnWidth(0), 30);
    EXPECT_EQ(list.GetList().GetColumnWidth(1), 40);
    // A wrong count, a right count with one width missing, and no count at all. The widths must
    // stay at 30 and 40, so a first width of 5 applied before the shortage was noticed would show.
    for (const std::vector<int>& bad : {std::vector<int>{3, 1, 2, 3}, std::vector<int>{2, 5}, std::vector<int>{}}) {
        controls::HeaderArchive refused{false, bad};
        list.Header().Serialize(refused);
        EXPECT_EQ(list.GetList().GetColumnWidth(0), 30);
        EXPECT_EQ(list.GetList().GetColumnWidth(1), 40);
    }
}

}  // namespace
}  // namespace sort_list_test
