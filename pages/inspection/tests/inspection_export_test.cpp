/*
 * Checks the inspection record export from three sides: the marker tables against each other and
 * the template document, the order of calls sent to a recording backend, and the finished document
 * read back as text or drawn by a word processor. Most exports start from one filled record whose
 * texts differ per control, so a value in the wrong place shows up. The two forms share one
 * template document and differ in marker case, in whole-word search and in the headings and
 * captions they fill in. The remaining tests cover failure outcomes, dialog settings and the
 * message box for an outcome.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inspection_longest.h"
#include "inspection_test_folder.h"
#include "tvx/document/document.h"
#include "tvx/document/testing/docx_reader.h"
#include "tvx/pages/inspection/inspection_export.h"
#include "tvx/texts/texts.h"
#include "ui/gtest.h"
#include "ui/test.h"
#include "tavrix_rights.h"

namespace fs = std::filesystem;
using namespace tvx::pages::inspection;
using tvx::document::DocumentStatus;
using tvx::document::RecordingBackend;
using tvx::document::Replacement;

namespace {

// Lowers the ASCII letters A to Z only, whatever the locale. The bytes of a multi-byte UTF-8
// character lie outside that range, so Chinese text passes through unchanged while "X17" becomes
// "x17".
std::string ExpLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// A record with a text of its own in every field of the marker table.
InspectionEntries FilledExpRecord() {
    // Boxes are left unset, so a test checks just the ones it needs and the rest export as blanks.
    // The date is chosen with a one-digit month and day, so the expected "2024年03月05日" also proves
    // the zero padding.
    InspectionEntries entries;
    for (const MarkerRow& row : QuellanMarkerTable()) entries.texts[row.control] = "值" + std::to_string(row.control);
    // Replaces the generated text of the first marker row. The value equals the Quellan heading,
    // so a test that looks for headings has to overwrite this control first, or it would find the
    // heading's words in the product field.
    entries.texts[19057] = "浮筒液位变送器";
    entries.year = 2024;
    entries.month = 3;
    entries.day = 5;
    return entries;
}

// A small template whose one paragraph holds the given text.
void MakeExpFixture(const fs::path& path, const std::string& text) {
    // The text goes into the XML unescaped, so callers may pass marker names and plain characters
    // but no ampersand or angle bracket. Such characters are tested through the field values,
    // which the export itself writes. The space attribute keeps leading, trailing and repeated
    // blanks, which the expected results count.
    const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
        R"(<w:p><w:r><w:t xml:space="preserve">)" + text + R"(</w:t></w:r></w:p></w:body></w:document>)";
    // A failed ASSERT leaves this helper only, not the test that called it. The caller then goes
    // on with no fixture or an old one, and its own outcome check reports the follow-up.
    ASSERT_EQ(tvx::document::WritePackage(path, {{"word/document.xml", document}}), DocumentStatus::Ok);
}

fs::path TemplateInProgramFolder() { return fs::path(tvx::texts::ProgramFolder()) / "Template.docx"; }

class InspectionExportTest : public ::testing::Test {
protected:

    // Exports into a one-paragraph fixture and gives the paragraph.
    std::string ExportIntoFixture(const InspectionFormat& format, const InspectionEntries& entries,
                                  const std::string& text) {
        // Both names are reused on each call, so a test may call this several times; each call
        // writes the fixture anew and exports over the earlier output.
        const fs::path templ = Folder() / "fixture.docx";
        const fs::path out = Folder() / "out.docx";
        MakeExpFixture(templ, text);
        const ExportOutcome outcome =
            ExportInspectionDocument(format, entries, tvx::document::MakeDocxBackend, templ, out);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
        // export the read below still runs and the placeholder text makes the caller's comparison
        // fail too.
        EXPECT_EQ(outcome.kind, ExportOutcome::Kind::Done) << outcome.text;
        const auto paragraphs = tvx::document::ReadDocumentParagraphs(out);
        return paragraphs && paragraphs->size() == 1 ? paragraphs->front() : "<no paragraph>";
    }

    inspection_testing::TestFolder folder_;
    const fs::path& Folder() const { return folder_.Path(); }
};

}  // namespace

TEST(InspectionTablesTest, TheMarkerTablesAndTheirForms) {
    // The sizes are asserted before the rows are indexed, since the checks below reach up to row
    // 92 in both tables.
    ASSERT_EQ(QuellanMarkerTable().size(), 93u);
    ASSERT_EQ(RostivMarkerTable().size(), 93u);
    EXPECT_EQ(QuellanMarkerTable().front().control, 19057);
    EXPECT_EQ(QuellanMarkerTable().front().marker, "x0XXXXXXXXXXXXXXXXX");
    EXPECT_EQ(QuellanMarkerTable()[8].marker.size(), 49u);
    EXPECT_EQ(QuellanMarkerTable().back().control, 19212);
    EXPECT_EQ(QuellanMarkerTable().back().marker, "x94");
    EXPECT_EQ(RostivMarkerTable()[8].marker, "X" + QuellanMarkerTable()[8].marker.substr(1));
    EXPECT_EQ(RostivMarkerTable()[17].marker, "X25");
    EXPECT_EQ(RostivMarkerTable()[91].marker, "X102");
    // Row for row, both tables name the same control and the same marker apart from its first
    // letter. That is what lets one template document serve both forms, and lets later tests walk
    // the Quellan table while checking a Rostiv export.
    for (std::size_t i = 0; i < 93; ++i) {
        EXPECT_EQ(RostivMarkerTable()[i].control, QuellanMarkerTable()[i].control);
        EXPECT_EQ(RostivMarkerTable()[i].marker.substr(1), QuellanMarkerTable()[i].marker.substr(1));
    }
    EXPECT_EQ(QuellanInspectionFormat().templateTexts.size(), 87u);
    EXPECT_EQ(RostivInspectionFormat().templateTexts.size(), 54u);
    EXPECT_EQ(RostivInspectionFormat().templateTexts.back(), 19228);
    // Each record names its instrument and its sensing element.
    EXPECT_EQ(QuellanInspectionFormat().heading, "浮筒液位变送器");
    EXPECT_EQ(RostivInspectionFormat().heading, "浮球液位变送器");
    EXPECT_EQ(QuellanInspectionFormat().elementCaptions[0], "浮筒长度");
    EXPECT_EQ(RostivInspectionFormat().elementCaptions[1], "浮球重量");
}

// A marker found inside a longer one would eat part of it when the form searches within words:
// with "X17" ticked, "X170" turns into "√0". The search also ignores case, so both sides are
// lowered before comparing.
TEST(InspectionTablesTest, NoMarkerIsContainedInAnother) {
    for (const InspectionFormat* format : {&QuellanInspectionFormat(), &RostivInspectionFormat()}) {
        const std::vector<std::string> markers = AllMarkers(*format);
        // The count agrees with the distinct markers an export sends: 93 table rows, 6 for heading
        // and captions, 1 for the date and 10 for the box marks.
        ASSERT_EQ(markers.size(), 110u);
        for (const std::string& a : markers) {
            for (const std::string& b : markers) {
                // Compares addresses, not contents, so a marker is skipped only against itself.
                // The same text listed twice still fails, as each copy contains the other.
                if (&a != &b) { EXPECT_EQ(ExpLower(b).find(ExpLower(a)), std::string::npos) << a << " in " << b; }
            }
        }
    }
}

TEST(InspectionTablesTest, TheTemplateDocumentHoldsEveryMarkerAsAWordAndNoOtherMarker) {
    const auto paragraphs = tvx::document::ReadDocumentParagraphs(TemplateInProgramFolder());
    ASSERT_TRUE(paragraphs) << TemplateInProgramFolder();
    const std::vector<std::string> markers = AllMarkers(QuellanInspectionFormat());
    std::vector<Replacement> places;
    // These options ask for a whole word in exact case, which is stricter than the export. The
    // export passes false for the second one and so accepts "x17" for "X17".
    for (const std::string& marker : markers) places.push_back({marker, "", {true, true}});
    std::vector<int> found(markers.size(), 0);
    for (const std::string& paragraph : *paragraphs) {
        for (std::size_t i = 0; i < markers.size(); ++i) {
            // Presence is detected by replacing the marker with nothing and seeing whether the
            // paragraph changed. The counter therefore counts paragraphs holding the marker, not
            // occurrences within one paragraph.
            if (tvx::document::SubstituteText(paragraph, {{markers[i], "", {true, true}}}) != paragraph) ++found[i];
        }
        // The fixed text, the places taken out: no marker of either form, in-word, any case.
        const std::string fixed = ExpLower(tvx::document::SubstituteText(paragraph, places));
        // The markers of both forms are tried, although the places were removed with Quellan's
        // alone. Rostiv searches within words, so fixed text that merely contained the letters of
        // a marker would be altered in its export.
        for (const InspectionFormat* format : {&QuellanInspectionFormat(), &RostivInspectionFormat()}) {
            for (const std::string& marker : AllMarkers(*format)) {
                EXPECT_EQ(fixed.find(ExpLower(marker)), std::string::npos) << marker << " in \"" << paragraph << "\"";
            }
        }
    }
    for (std::size_t i = 0; i < markers.size(); ++i) EXPECT_EQ(found[i], 1) << markers[i];
}

// The performance table of the template document: every column wide enough
// for its longest value (measurement points "100%", standard outputs
// "12.000", six-character readings elsewhere) at the table's font size and
// cell margins, counting a digit or point as 0.6 of the font's height (more
// than SimSun and its stand-ins take), so no number breaks across lines.
TEST(InspectionTablesTest, ThePerformanceTableIsWideEnoughForItsValues) {
    // Reads the template's XML directly, because column widths and font sizes do not appear in the
    // paragraph text. If the stream does not open, the string is empty and the caption check below
    // stops the test.
    std::ifstream in(INSPECTION_TEMPLATE_XML, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string xml = buffer.str();
    const std::size_t caption = xml.find("标准输出mA");
    ASSERT_NE(caption, std::string::npos);
    // The table is the one around the caption: the nearest opening tag before it and the first
    // closing tag after it. The closing bracket in the search text keeps it from matching longer
    // tag names such as the table's properties.
    const std::size_t start = xml.rfind("<w:tbl>", caption), end = xml.find("</w:tbl>", caption);
    ASSERT_NE(start, std::string::npos);
    const std::string table = xml.substr(start, end - start);
    // Collects the integer that follows each occurrence of the given text; atoi stops at the
    // closing quote. The text includes the attribute name, so this relies on the width or value
    // being the first attribute of its element.
    auto numbers = [&table](const std::string& before) {
        std::vector<int> out;
        for (std::size_t at = table.find(before); at != std::string::npos; at = table.find(before, at + 1))
            out.push_back(std::atoi(table.c_str() + at + before.size()));
        return out;
    };
    const std::vector<int> columns = numbers("<w:gridCol w:w=\"");
    ASSERT_EQ(columns.size(), 10u);
    const std::vector<int> sizes = numbers("<w:sz w:val=\"");
    ASSERT_FALSE(sizes.empty()) << "the table's font size is its own";
    // Font sizes in this XML are in half points. The largest one in the table is applied to every
    // column, so the estimate errs towards needing more width.
    const int halfPoints = *std::max_element(sizes.begin(), sizes.end());
    const std::vector<int> left = numbers("<w:left w:w=\""), right = numbers("<w:right w:w=\"");
    // Exactly one left and one right margin means no cell sets its own. With an override, adding
    // the first value to each column would give the wrong sum for that cell.
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    // One entry per column, in column order, matching the ten columns asserted above.
    const std::vector<std::string> longest{"100%", "12.000", "1000.0", "1000.0", "100.00",
                                           "100.00", "100.00", "100.00", "100.00", "100.00"};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Twips: 20 a point, a character 0.6 of the font's points.
        const double text = static_cast<double>(longest[i].size()) * 0.6 * halfPoints / 2.0 * 20.0;
        // For example, a size value of 18 is 9 points, so the six characters of "12.000" need
        // about 6 × 0.6 × 9 × 20 = 648 twips, and the column must hold that plus both margins.
        EXPECT_GE(columns[i], static_cast<int>(text) + left[0] + right[0]) << "column " << i << " for " << longest[i];
    }
    int total = 0;
    for (int w : columns) total += w;
    // The page's width less its side margins.
    auto attribute = [&xml](const std::string& name) {
        // The search starts at the section properties, so the width found is the page's and not a
        // table's or cell's. The added 2 skips the equals sign and the opening quote. An absent
        // attribute gives 0, and a page width of 0 then fails the check on textWidth.
        const std::size_t at = xml.find(name + "=\"", xml.find("<w:sectPr>"));
        return at == std::string::npos ? 0 : std::atoi(xml.c_str() + at + name.size() + 2);
    };
    const int textWidth = attribute("w:w") - attribute("w:left") - attribute("w:right");
    ASSERT_GT(textWidth, 0);
    EXPECT_LE(total, textWidth) << "within the page's text width";
}

// The calls an export makes, recorded by the backend it got.
std::vector<RecordingBackend::Call> RecordExport(const InspectionFormat& format, const InspectionEntries& entries) {
    // The export takes ownership of its backend, so the test cannot ask it for the calls
    // afterwards. This one copies them out in its destructor, where the recording base is still
    // alive.
    struct KeepingBackend : RecordingBackend {
        std::vector<RecordingBackend::Call>* out = nullptr;
        ~KeepingBackend() override { *out = Calls(); }
    };
    std::vector<RecordingBackend::Call> calls;
    const ExportOutcome outcome = ExportInspectionDocument(
        format, entries,
        [&calls] {
            auto backend = std::make_unique<KeepingBackend>();
            // Has to be set before the backend is handed over, since the destructor writes through
            // this pointer without a check. The vector it points to is declared outside the export
            // call and so outlives the backend.
            backend->out = &calls;
            return std::unique_ptr<tvx::document::DocumentBackend>(std::move(backend));
        },
        "/program/Template.docx", "/records/out.docx");
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::Done);
    return calls;
}

using ExpMarks = std::vector<std::pair<std::string, std::string>>;

// Compares a recorded export with the fixed order of calls: index 0 creates, 1 is the heading, 2
// to 6 the captions, 7 to 99 the table rows, 100 the date, then the marks from 101 on, and finally
// save and quit. The marks are passed in because they depend on the checked boxes.
void ExpectExportCalls(const std::vector<RecordingBackend::Call>& calls, const InspectionFormat& format,
                       const InspectionEntries& entries, const ExpMarks& marks) {
    const std::vector<MarkerRow>& table = *format.markers;
    // The heading and the five captions of the sensing element come first.
    constexpr std::size_t kOwn = 6, kRows = 1 + kOwn;
    // With Quellan's 10 marks this is 1 + 6 + 93 + 1 + 10 + 2 = 113 calls. Being an ASSERT, it
    // also keeps the indexing below within the vector.
    ASSERT_EQ(calls.size(), 1u + kOwn + 93u + 1u + marks.size() + 2u);
    EXPECT_EQ(calls[0].kind, RecordingBackend::Kind::Create);
    EXPECT_EQ(calls[0].path, "/program/Template.docx");
    // Whether markers must stand as whole words comes from the form; case is ignored for both. The
    // same options are expected on each replacement.
    const tvx::document::ReplaceOptions options{format.wholeWord, false};
    EXPECT_EQ(calls[1].replacement, (Replacement{"x104", std::string(format.heading), options}));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[2 + i].replacement,
                  (Replacement{"x" + std::to_string(105 + i), std::string(format.elementCaptions[i]), options}));
    }
    for (std::size_t i = 0; i < 93; ++i) {
        EXPECT_EQ(calls[kRows + i].kind, RecordingBackend::Kind::Replace);
        EXPECT_EQ(calls[kRows + i].replacement, (Replacement{table[i].marker, entries.Text(table[i].control), options}));
    }
    EXPECT_EQ(calls[kRows + 93].replacement, (Replacement{"X103", "2024年03月05日", options}));
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(calls[kRows + 94 + i].replacement, (Replacement{marks[i].first, marks[i].second, options})) << i;
    }
    EXPECT_EQ(calls[calls.size() - 2].kind, RecordingBackend::Kind::Save);
    EXPECT_EQ(calls[calls.size() - 2].path, "/records/out.docx");
    EXPECT_EQ(calls.back().kind, RecordingBackend::Kind::Quit);
}

// Three checked boxes give three ticks. An unchecked box still sends its marker with a single
// space, so no marker name is left in the printed record, not even for a pair with neither box
// checked.
TEST(InspectionCallsTest, QuellanSendsTheRowsTheDateAndTheMarksAsWholeWords) {
    InspectionEntries entries = FilledExpRecord();
    entries.boxes[19168] = true;
    entries.boxes[19177] = true;
    entries.boxes[19175] = true;
    ExpectExportCalls(RecordExport(QuellanInspectionFormat(), entries), QuellanInspectionFormat(), entries,
                      {{"X17", "√"}, {"X18", " "}, {"X26", " "}, {"X120", "√"},
                       {"X19", " "}, {"X22", " "},   // neither box of the pair
                       {"X20", "√"}, {"X23", " "}, {"X21", " "}, {"X24", " "}});
}

TEST(InspectionCallsTest, RostivSendsItsCapitalMarkersInWord) {
    InspectionEntries entries = FilledExpRecord();
    entries.boxes[19169] = true;
    entries.boxes[19174] = true;
    entries.boxes[19178] = true;
    // A pair with both boxes set is sent twice, once for each box, which makes 12 marks instead of
    // 10. The first pass puts the tick at X21 and a space at X24; the second finds both markers
    // already replaced, so in a document the first box wins.
    entries.boxes[19181] = true;   // both of a pair, as a template may leave them
    ExpectExportCalls(RecordExport(RostivInspectionFormat(), entries), RostivInspectionFormat(), entries,
                      {{"X17", " "}, {"X18", "√"}, {"X26", "√"}, {"X120", " "}, {"X19", " "}, {"X22", " "},
                       {"X20", " "}, {"X23", " "}, {"X21", "√"}, {"X24", " "}, {"X21", " "}, {"X24", "√"}});
    EXPECT_EQ(RostivMarkerTable()[0].marker, "X0XXXXXXXXXXXXXXXXX");
}

TEST_F(InspectionExportTest, MarkersAreFoundAsTheFormAsks) {
    InspectionEntries entries;
    entries.boxes[19168] = true;
    entries.year = 2024;
    entries.month = 3;
    entries.day = 5;
    // As whole words, "X170" stays and the lower-case "x17" and "x103" are still found. The three
    // blanks before the date are the two from the fixture with the space for the unchecked X18
    // between them.
    EXPECT_EQ(ExportIntoFixture(QuellanInspectionFormat(), entries, "x17 X170 X18 x103"), "√ X170   2024年03月05日");
    // Searching within words, X17 also matches the start of "X170" and leaves "√0". The two blanks
    // at the end are the fixture's own and the one for X18.
    EXPECT_EQ(ExportIntoFixture(RostivInspectionFormat(), entries, "x17 X170 X18"), "√ √0  ");
}

TEST_F(InspectionExportTest, FieldTextsStayAsTyped) {
    InspectionEntries entries;
    // A value that looks like a marker of a later row. It must come out as "x92", while the real
    // x92 place gets the text of control 19210, so text already filled in is not searched again.
    entries.texts[19057] = "x92";
    // Characters that are special in a word processor's find and replace and in XML. They have to
    // arrive literally, neither expanded nor read as tags.
    entries.texts[19064] = "^p ^& & <b>";
    entries.texts[19210] = "0.100 %";
    // Contains "X25", which Rostiv would match within the word. The real x25 place belongs to a
    // control with no text here and becomes empty, so only the fixture's blank remains behind
    // "UX250".
    entries.texts[19065] = "UX250";
    EXPECT_EQ(ExportIntoFixture(QuellanInspectionFormat(), entries, "x0XXXXXXXXXXXXXXXXX|x2XXXXXXXXXXXXXXXXX|x92"),
              "x92|^p ^& & <b>|0.100 %");
    EXPECT_EQ(ExportIntoFixture(RostivInspectionFormat(), entries, "X3XXXXXXXXXXXXXXXXX x25"), "UX250 ");
}

TEST_F(InspectionExportTest, PairsWithBothOrNeitherBoxChecked) {
    InspectionEntries both;
    // Both boxes of the X19 and X22 pair. The expected result holds one tick, at X19, because the
    // replacements for the second box no longer find either marker.
    both.boxes[19176] = true;
    both.boxes[19179] = true;
    EXPECT_EQ(ExportIntoFixture(QuellanInspectionFormat(), both, "[X19][X22][X17][X18]"), "[√][ ][ ][ ]");
}

TEST_F(InspectionExportTest, AFilledRecordInTheTemplateDocumentReadsInAnIndependentReader) {
    TVX_DOCX_READER_OR_END(python);
    // Kept to show at the end that exporting leaves the shared template document byte for byte as
    // it was.
    const std::string before = inspection_testing::FileBytes(TemplateInProgramFolder());
    for (const InspectionFormat* format : {&QuellanInspectionFormat(), &RostivInspectionFormat()}) {
        InspectionEntries entries = FilledExpRecord();
        entries.texts[19058] = "第一行\n第二行";
        entries.boxes[19168] = true;
        entries.boxes[19175] = true;
        const fs::path out = Folder() / "record.docx";
        const ExportOutcome outcome =
            ExportInspectionDocument(*format, entries, tvx::document::MakeDocxBackend, TemplateInProgramFolder(), out);
        ASSERT_EQ(outcome.kind, ExportOutcome::Kind::Done) << outcome.text;
        const fs::path listing = Folder() / "listing.txt";
        // The library's paragraph list leaves out text inside tables, so the cells are listed
        // after it. Merged cells may be listed repeatedly, which does no harm as the checks below
        // look for presence and not for counts.
        const std::string command =
            python + " -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
            "print('\\n'.join([p.text for p in d.paragraphs] + "
            "[c.text for t in d.tables for r in t.rows for c in r.cells]))\" '" +
            out.string() + "' > '" + listing.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string text = inspection_testing::FileBytes(listing);
        for (const MarkerRow& row : QuellanMarkerTable()) {
            // This control holds the two-line text, which is checked on its own after the loop,
            // both in the listing and as a single paragraph.
            if (row.control == 19058) continue;
            EXPECT_NE(text.find(entries.Text(row.control)), std::string::npos) << row.control;
        }
        EXPECT_NE(text.find("第一行\n第二行"), std::string::npos);
        EXPECT_NE(text.find("2024年03月05日"), std::string::npos);
        EXPECT_NE(text.find("合格 √"), std::string::npos);
        EXPECT_NE(text.find("右手 √"), std::string::npos);
        const std::string lower = ExpLower(text);
        // The comparison ignores case because the template's markers and Rostiv's differ in the
        // case of their first letter.
        for (const std::string& marker : AllMarkers(*format)) {
            EXPECT_EQ(lower.find(ExpLower(marker)), std::string::npos) << marker;
        }
        // The line feed is a line break inside its paragraph.
        const auto paragraphs = tvx::document::ReadDocumentParagraphs(out);
        ASSERT_TRUE(paragraphs);
        EXPECT_NE(std::find(paragraphs->begin(), paragraphs->end(), "第一行\n第二行"), paragraphs->end());
    }
    EXPECT_EQ(inspection_testing::FileBytes(TemplateInProgramFolder()), before);
}

// The word processor's own rendering of a filled record (LibreOffice:
// `soffice --headless --convert-to pdf`, read back with pdftotext and
// pdfinfo): every number of the performance table on one line of its cell,
// and the record on its one page. The template's table rows have an exact
// line height, so a stand-in for SimSun with a taller line does not push the
// last rows onto a second page.
TEST_F(InspectionExportTest, TheWordProcessorDrawsTheRecordOnOnePageWithNoNumberBroken) {
    INSPECTION_OFFICE_OR_END(soffice);
    for (const InspectionFormat* format : {&QuellanInspectionFormat(), &RostivInspectionFormat()}) {
        SCOPED_TRACE(std::string(format->heading));
        InspectionEntries entries = FilledExpRecord();
        // The performance table as a technician fills it, each column's
        // longest value.
        const int points[] = {19011, 19012, 19013, 19014, 19015}, outputs[] = {19050, 19051, 19052, 19055, 19056};
        const int depths[] = {19059, 19060, 19061, 19062, 19063}, weights[] = {19066, 19067, 19068, 19069, 19070};
        const char* pointTexts[] = {"0%", "25%", "50%", "75%", "100%"};
        const char* outputTexts[] = {"4.000", "8.000", "12.000", "16.000", "20.000"};
        for (int row = 0; row < 5; ++row) {
            entries.texts[points[row]] = pointTexts[row];
            entries.texts[outputs[row]] = outputTexts[row];
            entries.texts[depths[row]] = "1000.0";
            entries.texts[weights[row]] = "1000.0";
        }
        // Thirty readings, six columns of five rows. The count of "100.00" further down depends on
        // this list.
        for (const int reading : {19073, 19084, 19085, 19086, 19087, 19090, 19091, 19092, 19093, 19094, 19074, 19088, 19089,
                                  19095, 19096, 19097, 19098, 19099, 19100, 19101, 19075, 19102, 19103, 19104, 19105,
                                  19106, 19107, 19108, 19109, 19110})
            entries.texts[reading] = "100.00";
        const fs::path out = Folder() / "rendered.docx";
        const ExportOutcome outcome =
            ExportInspectionDocument(*format, entries, tvx::document::MakeDocxBackend, TemplateInProgramFolder(), out);
        ASSERT_EQ(outcome.kind, ExportOutcome::Kind::Done) << outcome.text;
        const fs::path pdf = Folder() / "rendered.pdf";
        // Both forms write to the same names, so the first form's PDF is removed; otherwise a
        // conversion that produced nothing could be judged by the old file.
        fs::remove(pdf);
        ASSERT_EQ(inspection_testing::OfficeToPdf(soffice, Folder(), "rendered.docx"), "");
        const std::string read = "pdftotext '" + pdf.string() + "' '" + (Folder() / "rendered.txt").string() +
                                 "' && pdfinfo '" + pdf.string() + "' > '" + (Folder() / "rendered.info").string() + "'";
        ASSERT_EQ(std::system(read.c_str()), 0);
        const std::string text = inspection_testing::FileBytes(Folder() / "rendered.txt");
        std::istringstream lines(text);
        std::vector<std::string> words;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream w(line);
            for (std::string word; w >> word;) words.push_back(word);
        }
        // Counts words equal to the value, so "0%" is not counted within "50%". A number broken
        // across lines becomes two shorter words, such as "100." and "00", and drops out of the
        // count.
        auto whole = [&words](const std::string& value) {
            return static_cast<int>(std::count(words.begin(), words.end(), value));
        };
        for (const char* value : outputTexts) EXPECT_EQ(whole(value), 1) << value << " is broken across lines:\n" << text;
        for (const char* value : pointTexts) EXPECT_EQ(whole(value), 1) << value << ":\n" << text;
        // Two columns of five rows hold this value, hence 10.
        EXPECT_EQ(whole("1000.0"), 10) << text;
        EXPECT_EQ(whole("100.00"), 30) << text;
        EXPECT_NE(text.find("检验日期"), std::string::npos);
        const std::string info = inspection_testing::FileBytes(Folder() / "rendered.info");
        const std::size_t pages = info.find("Pages:");
        ASSERT_NE(pages, std::string::npos) << info;
        // Skips the six characters of "Pages:"; atoi passes over the blanks that follow.
        EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << "the record spills onto a further page";
    }
}

// The record at its longest real values (the instrument's 32-character
// message in the "产品编号" cell, 8 digits in every number cell) still on
// one A4 page as the word processor draws it, the message whole on its line
// in "产品编号" and in "MESSAGE", for both forms.
TEST_F(InspectionExportTest, TheWordProcessorDrawsTheLongestRecordOnOnePage) {
    INSPECTION_OFFICE_OR_END(soffice);
    for (const InspectionFormat* format : {&QuellanInspectionFormat(), &RostivInspectionFormat()}) {
        SCOPED_TRACE(std::string(format->heading));
        InspectionEntries entries = FilledExpRecord();
        // Overwrites the generated texts where a longest value is given; a control without one
        // keeps its generated text.
        for (const auto& [id, text] : inspection_testing::LongestRecordTexts()) entries.texts[id] = text;
        for (const MarkerRow& row : *format->markers) {
            EXPECT_FALSE(entries.Text(row.control).empty()) << row.control << " has no longest value";
        }
        const fs::path out = Folder() / "longest.docx";
        const ExportOutcome outcome =
            ExportInspectionDocument(*format, entries, tvx::document::MakeDocxBackend, TemplateInProgramFolder(), out);
        ASSERT_EQ(outcome.kind, ExportOutcome::Kind::Done) << outcome.text;
        fs::remove(Folder() / "longest.pdf");
        ASSERT_EQ(inspection_testing::OfficeToPdf(soffice, Folder(), "longest.docx"), "");
        EXPECT_EQ(inspection_testing::PdfPageCount(Folder() / "longest.pdf"), 1) << "the record spills onto a further page";
        const std::string read = "pdftotext '" + (Folder() / "longest.pdf").string() + "' '" +
                                 (Folder() / "longest.txt").string() + "'";
        ASSERT_EQ(std::system(read.c_str()), 0);
        const std::string text = inspection_testing::FileBytes(Folder() / "longest.txt");
        std::size_t lines = 0;
        for (std::size_t at = text.find(inspection_testing::kLongestMessage); at != std::string::npos;
             at = text.find(inspection_testing::kLongestMessage, at + 1))
            ++lines;
        // One occurrence for each of the two cells that show the message. A break in either cell
        // splits the text, so the search finds fewer than two.
        EXPECT_EQ(lines, 2u) << "the message is broken across lines:\n" << text;
    }
}

// Each record's document is titled as its page names the instrument and
// captions the sensing element's rows as its own: the displacer's for
// Quellan, the float's for Rostiv, never the other's.
TEST_F(InspectionExportTest, TheDocumentNamesItsInstrumentAndItsElement) {
    const InspectionFormat* formats[] = {&QuellanInspectionFormat(), &RostivInspectionFormat()};
    for (std::size_t f = 0; f < 2; ++f) {
        const InspectionFormat& format = *formats[f];
        const InspectionFormat& other = *formats[1 - f];
        SCOPED_TRACE(std::string(format.heading));
        const fs::path out = Folder() / "named.docx";
        InspectionEntries entries = FilledExpRecord();
        entries.texts[19057] = "UTD-1";   // a product name that names no instrument kind
        const ExportOutcome outcome =
            ExportInspectionDocument(format, entries, tvx::document::MakeDocxBackend, TemplateInProgramFolder(), out);
        ASSERT_EQ(outcome.kind, ExportOutcome::Kind::Done) << outcome.text;
        const auto paragraphs = tvx::document::ReadDocumentParagraphs(out);
        ASSERT_TRUE(paragraphs);
        // Compares whole paragraphs. Both headings end in "液位变送器", so a search within paragraphs
        // would find that bare name in either document, while here it is found only if it stands
        // alone.
        auto has = [&paragraphs](std::string_view text) {
            return std::find(paragraphs->begin(), paragraphs->end(), std::string(text)) != paragraphs->end();
        };
        EXPECT_TRUE(has(format.heading));
        EXPECT_FALSE(has(other.heading));
        EXPECT_FALSE(has("液位变送器"));
        for (std::size_t i = 0; i < format.elementCaptions.size(); ++i) {
            EXPECT_TRUE(has(format.elementCaptions[i])) << format.elementCaptions[i];
            EXPECT_FALSE(has(other.elementCaptions[i])) << other.elementCaptions[i];
        }
    }
}

TEST_F(InspectionExportTest, FailuresGiveTheirMessagesAndLeaveNoFile) {
    const fs::path out = Folder() / "out.docx";
    // The template path points into the test's own folder, where no such file was put, so opening
    // it fails. The message must name the full path.
    const ExportOutcome noTemplate = ExportInspectionDocument(QuellanInspectionFormat(), FilledExpRecord(),
                                                              tvx::document::MakeDocxBackend, Folder() / "Template.docx", out);
    EXPECT_EQ(noTemplate.kind, ExportOutcome::Kind::TemplateFailed);
    EXPECT_EQ(noTemplate.text, "模板文件打开失败: " + (Folder() / "Template.docx").string());
    EXPECT_EQ(noTemplate.caption, "错误");
    EXPECT_FALSE(fs::exists(out));

    // The factory returns null, and the template is the real one, so the outcome can only come
    // from the lack of a backend.
    const ExportOutcome noBackend = ExportInspectionDocument(
        QuellanInspectionFormat(), FilledExpRecord(), [] { return std::unique_ptr<tvx::document::DocumentBackend>(); },
        TemplateInProgramFolder(), out);
    EXPECT_EQ(noBackend.kind, ExportOutcome::Kind::NoBackend);
    EXPECT_EQ(noBackend.text, "Application创建失败!");
    EXPECT_EQ(noBackend.icon, ui::kMbIconWarning);
    EXPECT_FALSE(fs::exists(out));

    const fs::path locked = Folder() / "locked";
    fs::create_directory(locked);
    // Without write permission no file can be created inside. Read and execute stay, because the
    // check at the end has to list the folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Accounts such as root may write despite the permissions. The save would then succeed, so
    // this part cannot be tested there.
    if (::access(locked.c_str(), W_OK) == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("running with rights that write anywhere");
    }
    const ExportOutcome noSave = ExportInspectionDocument(QuellanInspectionFormat(), FilledExpRecord(),
                                                          tvx::document::MakeDocxBackend, TemplateInProgramFolder(),
                                                          locked / "out.docx");
    EXPECT_EQ(noSave.kind, ExportOutcome::Kind::SaveFailed);
    EXPECT_EQ(noSave.text, "检验记录单保存失败: " + (locked / "out.docx").string());
    EXPECT_EQ(noSave.icon, ui::kMbIconError);
    // The whole folder is checked and not just the output name, so a leftover temporary file would
    // fail the test as well.
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST(InspectionPathsTest, TheDialogsAndThePaths) {
    EXPECT_EQ(ExportSaveDialog().filter, "(*.docx)|*.docx|(*.pdf)|*.pdf|");
    EXPECT_EQ(ExportSaveDialog().title, "保存");
    EXPECT_EQ(ExportSaveDialog().defaultExtension, "docx");
    EXPECT_TRUE(ExportSaveDialog().overwritePrompt);
    EXPECT_EQ(TemplateSaveDialog().title, "保存模板");
    EXPECT_EQ(TemplateSaveDialog().defaultExtension, "tep");
    EXPECT_FALSE(TemplateOpenDialog().save);
    EXPECT_EQ(TemplateOpenDialog().filter, "模版文件(*.tep)|*.tep|");
    EXPECT_EQ(TemplateDocumentPath(), TemplateInProgramFolder());
    // The extension is recognised in upper case too, as a user may type it in the save dialog.
    EXPECT_TRUE(IsPdfPath("/r/record.PDF"));
    EXPECT_FALSE(IsPdfPath("/r/record.docx"));
}

class InspectionOutcomeBoxTest : public ui::test::UiTest {};

TEST_F(InspectionOutcomeBoxTest, AFailureShowsItsBoxAndSuccessNone) {
    // A default outcome counts as success, so no box may appear and none is announced beforehand.
    ShowExportOutcome(ui::Window{}, ExportOutcome{});
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // The answer is registered before the call that shows the box, so the box gets its OK when it
    // opens.
    ui::test::ExpectMessageBox(ui::kIdOk, "Application创建失败!");
    ShowExportOutcome(ui::Window{}, ExportOutcome{ExportOutcome::Kind::NoBackend, "Application创建失败!", "警告",
                                                  ui::kMbIconWarning});
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    EXPECT_EQ(ui::test::MessageBoxes()[0].flags, ui::kMbOk | ui::kMbIconWarning);
}
