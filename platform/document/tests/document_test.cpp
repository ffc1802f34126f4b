/*
 * Checks marker replacement at three levels: the plain text substitution, the .docx backend
 * working on real files, and the recording backend. The .docx tests build a tiny package in a
 * temporary folder, run create, replace, save and quit in that order, then read the result back as
 * paragraphs, as raw XML or through python-docx. Raw XML is consulted where paragraph text can't
 * show the outcome, such as which run holds the new text. Refusals are checked by status and by
 * what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tvx/document/document.h"
#include "tvx/document/testing/docx_reader.h"
#include "tavrix_rights.h"

namespace fs = std::filesystem;
using tvx::document::DocumentStatus;
using tvx::document::ReadDocumentParagraphs;
using tvx::document::Replacement;
using tvx::document::ReplaceOptions;
using tvx::document::SubstituteText;

namespace {

// The first flag limits matches to whole words, the second makes case count. Both constants ignore
// case, so the marker X17 also finds x17.
constexpr ReplaceOptions kDocWhole{true, false};
constexpr ReplaceOptions kDocInWord{false, false};

std::string DocFileBytes(const fs::path& path) {
    // Binary mode keeps the bytes exact for comparison. A file that can't be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A folder of the test's own, removed at the end.
class DocTempFolder {
public:
    DocTempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tvx-document-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, which is why the pattern is a writable string
        // and not a literal.
        path_ = ::mkdtemp(pattern.data());
    }
    ~DocTempFolder() {
        std::error_code error;
        // Gives the owner full rights on the top folder again before removal. The error_code
        // overloads keep the destructor from throwing when either step fails.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A small .docx package whose body holds the given paragraphs' XML.
void MakeDocFixture(const fs::path& path, const std::string& body) {
    // These three parts make up the package: the content types, the relationship that points to
    // the main part, and the main part itself.
    const std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(</Types>)";
    const std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(</Relationships>)";
    // The body is pasted in unescaped, so callers must pass well-formed XML; the w: prefix is
    // declared here for them.
    const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" + body +
        R"(</w:body></w:document>)";
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper: the
    // calling test carries on.
    ASSERT_EQ(tvx::document::WritePackage(path, {{"[Content_Types].xml", types},
                                                 {"_rels/.rels", rels},
                                                 {"word/document.xml", document}}),
              DocumentStatus::Ok);
}

// The text isn't escaped either. The preserve attribute keeps spaces at its ends significant.
std::string DocParagraph(const std::string& text) { return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>"; }

// Fills the fixture with the calls and gives the result's paragraphs.
std::vector<std::string> DocFill(const fs::path& folder, const std::string& body, const std::vector<Replacement>& calls,
                                 fs::path* output = nullptr) {
    // The names are fixed, so a second call in the same folder writes over the first one's files;
    // one test relies on result.docx being the output.
    const fs::path templ = folder / "fixture.docx";
    const fs::path result = folder / "result.docx";
    MakeDocFixture(templ, body);
    auto backend = tvx::document::MakeDocxBackend();
    // EXPECT and not ASSERT, as this function returns a value.
    EXPECT_EQ(backend->CreateFromTemplate(templ), DocumentStatus::Ok);
    for (const Replacement& call : calls) backend->ReplaceAll(call.marker, call.text, call.options);
    EXPECT_EQ(backend->SaveAs(result), DocumentStatus::Ok);
    backend->Quit();
    if (output) *output = result;
    // An unreadable result becomes one odd paragraph, so the caller's text comparison fails with a
    // telling message instead of dereferencing an empty optional.
    return ReadDocumentParagraphs(result).value_or(std::vector<std::string>{"<unreadable>"});
}

std::string DocumentPartOf(const fs::path& docx, const fs::path& folder) {
    const fs::path out = folder / "part.xml";
    // Uses only Python's standard library, so this needs a python3 on the PATH but not
    // python-docx.
    const std::string command = "python3 -c \"import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1])"
                                ".read('word/document.xml'))\" '" + docx.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return DocFileBytes(out);
}

}  // namespace

struct DocSubstituteCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::string text;
    std::vector<Replacement> calls;
    std::string expected;
};

class DocumentSubstituteTest : public ::testing::TestWithParam<DocSubstituteCase> {};

TEST_P(DocumentSubstituteTest, OnePassOverTheText) {
    EXPECT_EQ(SubstituteText(GetParam().text, GetParam().calls), GetParam().expected);
}

// A letter, digit or underscore next to a marker prevents a whole-word match, so X170, ax17 and
// _x25 stay, while Chinese characters and punctuation do not. At one position the longer marker
// wins even if it was called later: x1XXX gives b, not aXXX. For equal markers the first call
// counts, ignoring case: in "X17 X18" the result is √, the original space, then the space from the
// first X18 call. Inserted text isn't searched again, so the x92 brought in by x0 stays while the
// original x92 becomes 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentSubstituteTest,
    ::testing::Values(
        DocSubstituteCase{"WholeWordAnyCase", "x17 X17 X170 ax17", {{"X17", "√", kDocWhole}}, "√ √ X170 ax17"},
        DocSubstituteCase{"InWord", "X170 ax17", {{"X17", "√", kDocInWord}}, "√0 a√"},
        DocSubstituteCase{"ChineseAndPunctuationEndWords", "名称x25，(x25)_x25", {{"x25", "A", kDocWhole}}, "名称A，(A)_x25"},
        DocSubstituteCase{"LongestMarkerWins", "x1XXX x1", {{"x1", "a", kDocInWord}, {"x1XXX", "b", kDocInWord}}, "b a"},
        DocSubstituteCase{"FirstCallWins", "X17 X18", {{"X17", "√", kDocWhole}, {"X18", " ", kDocWhole}, {"x17", " ", kDocWhole}, {"X18", "√", kDocWhole}}, "√  "},
        DocSubstituteCase{"InsertedTextNotSearched", "x0 x92", {{"x0", "x92 ^p & <b>", kDocWhole}, {"x92", "1.5", kDocWhole}}, "x92 ^p & <b> 1.5"},
        DocSubstituteCase{"EmptyTextRemovesMarker", "[x25]", {{"x25", "", kDocWhole}}, "[]"},
        DocSubstituteCase{"MatchCase", "x17 X17", {{"X17", "√", {true, true}}}, "x17 √"},
        DocSubstituteCase{"NoCalls", "x17", {}, "x17"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentDocxTest, MarkerSplitOverRunsTakesTheFirstRunsFormatting) {
    DocTempFolder folder;
    fs::path result;
    // The marker x25 is cut in two: x ends the bold run and 25 starts the italic one, with a
    // proofing mark between them.
    const auto paragraphs = DocFill(folder.Path(),
                                    "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>名称 x</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                                    "<w:r><w:rPr><w:i/></w:rPr><w:t>25 尾</w:t></w:r></w:p>",
                                    {{"x25", "合格", kDocWhole}}, &result);
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0], "名称 合格 尾");
    const std::string part = DocumentPartOf(result, folder.Path());
    // The whole replacement lands in the bold run; the italic run loses its 25 and keeps " 尾". Its
    // leading space is why the preserve attribute must appear, though the fixture had none.
    EXPECT_NE(part.find("<w:b/></w:rPr><w:t xml:space=\"preserve\">名称 合格</w:t>"), std::string::npos) << part;
    EXPECT_NE(part.find("<w:i/></w:rPr><w:t xml:space=\"preserve\"> 尾</w:t>"), std::string::npos) << part;
}

TEST(DocumentDocxTest, TextsGoInAsPlainTextWithBreaksAndTabs) {
    DocTempFolder folder;
    fs::path result;
    // XML 1.0 forbids the \x01 character and \xff can't occur in UTF-8; both are dropped, leaving
    // "e f". The pair \r\n counts as one break, not two.
    const auto paragraphs = DocFill(folder.Path(), DocParagraph("[x0]") + DocParagraph("x1"),
                                    {{"x0", "a<b>&\"c\"\nd\te\x01\xff f", kDocWhole}, {"x1", "line1\r\nline2", kDocWhole}},
                                    &result);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0], "[a<b>&\"c\"\nd\te f]");
    EXPECT_EQ(paragraphs[1], "line1\nline2");
    const std::string part = DocumentPartOf(result, folder.Path());
    // Breaks and tabs must be elements of their own between text elements, not raw characters
    // inside them.
    EXPECT_NE(part.find("a&lt;b&gt;&amp;\"c\"</w:t><w:br/><w:t xml:space=\"preserve\">d</w:t><w:tab/>"), std::string::npos)
        << part;
}

TEST(DocumentDocxTest, TableCellsAreSearchedAndTheTemplateStaysUntouched) {
    DocTempFolder folder;
    const std::string body = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" +
                             DocParagraph("x42") + "</w:tc><w:tc>" + DocParagraph("x47") + "</w:tc></w:tr></w:tbl>";
    const fs::path templ = folder.Path() / "fixture.docx";
    MakeDocFixture(templ, body);
    // Taken before the backend opens the template, so the last check catches a change made at any
    // step.
    const std::string before = DocFileBytes(templ);
    const fs::path out = folder.Path() / "out.docx";
    auto backend = tvx::document::MakeDocxBackend();
    ASSERT_EQ(backend->CreateFromTemplate(templ), DocumentStatus::Ok);
    backend->ReplaceAll("x42", "25%", kDocWhole);
    backend->ReplaceAll("X47", "8.000", kDocWhole);
    ASSERT_EQ(backend->SaveAs(out), DocumentStatus::Ok);
    backend->Quit();
    // Cell paragraphs are listed in document order. The second value also shows the marker X47
    // finding x47.
    EXPECT_EQ(ReadDocumentParagraphs(out), (std::vector<std::string>{"25%", "8.000"}));
    EXPECT_EQ(DocFileBytes(templ), before);
}

TEST(DocumentDocxTest, AnIndependentReaderOpensTheResult) {
    // Declares python and may end the test here, so it comes before any files are made.
    TVX_DOCX_READER_OR_END(python);
    DocTempFolder folder;
    fs::path result;
    DocFill(folder.Path(),
            DocParagraph("产品名称: x0XXX") + "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + DocParagraph("x42") + "</w:tc></w:tr></w:tbl>",
            {{"x0XXX", "浮筒\n液位", kDocWhole}, {"x42", "0%", kDocWhole}}, &result);
    const fs::path listing = folder.Path() / "listing.txt";
    // python-docx leaves table text out of d.paragraphs, so the cells are printed separately on a
    // second line.
    const std::string command = python + " -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                                "print('|'.join(p.text for p in d.paragraphs)); "
                                "print('|'.join(c.text for t in d.tables for r in t.rows for c in r.cells))\" '" +
                                result.string() + "' > '" + listing.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The first newline is the line break inside the paragraph, the other two come from print.
    EXPECT_EQ(DocFileBytes(listing), "产品名称: 浮筒\n液位\n0%\n");
}

TEST(DocumentDocxTest, TemplatesThatCannotBeUsedAreRefused) {
    DocTempFolder folder;
    const fs::path notZip = folder.Path() / "plain.docx";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the backend reads them.
    std::ofstream(notZip) << "not a package";
    const fs::path noPart = folder.Path() / "nopart.docx";
    ASSERT_EQ(tvx::document::WritePackage(noPart, {{"other.xml", "<a/>"}}), DocumentStatus::Ok);
    const fs::path badXml = folder.Path() / "badxml.docx";
    ASSERT_EQ(tvx::document::WritePackage(badXml, {{"word/document.xml", "<w:document"}}), DocumentStatus::Ok);
    auto backend = tvx::document::MakeDocxBackend();
    EXPECT_EQ(backend->CreateFromTemplate(folder.Path() / "missing.docx"), DocumentStatus::TemplateUnreadable);
    // A folder given as the template counts as unreadable, like a missing file.
    EXPECT_EQ(backend->CreateFromTemplate(folder.Path()), DocumentStatus::TemplateUnreadable);
    EXPECT_EQ(backend->CreateFromTemplate(notZip), DocumentStatus::NotADocument);
    EXPECT_EQ(backend->CreateFromTemplate(noPart), DocumentStatus::NotADocument);
    EXPECT_EQ(backend->CreateFromTemplate(badXml), DocumentStatus::NotADocument);
    // After five refusals on the same backend there is still nothing to save, and the attempt must
    // not create a file.
    EXPECT_EQ(backend->SaveAs(folder.Path() / "out.docx"), DocumentStatus::NoDocument);
    EXPECT_FALSE(fs::exists(folder.Path() / "out.docx"));
}

TEST(DocumentDocxTest, AFolderWithoutWriteAccessLeavesNoFile) {
    DocTempFolder folder;
    const fs::path templ = folder.Path() / "fixture.docx";
    MakeDocFixture(templ, DocParagraph("x0"));
    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    // Replaces the rights with read and enter only. Reading has to stay, or the emptiness check
    // below couldn't list the folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // A user such as root can write despite these rights, so the refusal couldn't be observed.
    if (::access(locked.c_str(), W_OK) == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("running with rights that write anywhere");
    }
    auto backend = tvx::document::MakeDocxBackend();
    ASSERT_EQ(backend->CreateFromTemplate(templ), DocumentStatus::Ok);
    backend->ReplaceAll("x0", "a", kDocWhole);
    EXPECT_EQ(backend->SaveAs(locked / "out.docx"), DocumentStatus::SaveFailed);
    // Also rules out a partly written or temporary file left by the failed save.
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST(DocumentDocxTest, SavingOverAnEarlierDocumentReplacesItWhole) {
    DocTempFolder folder;
    const fs::path out = folder.Path() / "result.docx";
    // Must be the path DocFill saves to, so that its save meets an existing file.
    std::ofstream(out) << "an earlier file, much longer than nothing";
    const auto paragraphs = DocFill(folder.Path(), DocParagraph("x9"), {{"x9", "new", kDocWhole}});
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"new"}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before comparing. The exact
    // list shows that saving leaves no helper file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fixture.docx", "result.docx"}));
}

TEST(DocumentRecordingTest, RecordsTheCallsInOrder) {
    tvx::document::RecordingBackend backend;
    // Set before the calls, since SaveAs returns the field's value at that moment; the create
    // status keeps its default, Ok.
    backend.saveStatus = DocumentStatus::SaveFailed;
    EXPECT_EQ(backend.CreateFromTemplate("/t/Template.docx"), DocumentStatus::Ok);
    backend.ReplaceAll("x0", "a", kDocWhole);
    EXPECT_EQ(backend.SaveAs("/t/out.docx"), DocumentStatus::SaveFailed);
    backend.Quit();
    ASSERT_EQ(backend.Calls().size(), 4u);
    EXPECT_EQ(backend.Calls()[0].path, "/t/Template.docx");
    EXPECT_EQ(backend.Calls()[2].path, "/t/out.docx");
    EXPECT_EQ(backend.Calls()[3].kind, tvx::document::RecordingBackend::Kind::Quit);
    // The replacement is entry 1 of the four, and filtering by kind must give it alone.
    EXPECT_EQ(backend.Replacements(), (std::vector<Replacement>{{"x0", "a", kDocWhole}}));
}
