// The record's three operations through the page in the page harness, in
// Quellan's and Rostiv's forms: "保存模板" and "读取模板" with scripted file
// dialogs, "生成检验记录单" with a recording backend (the calls and their
// order), into the program folder's Template.docx, its failures, and the
// PDF of the record (Qt backend offscreen).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tvx/document/document.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/inspection/inspection_export.h"
#include "tvx/pages/inspection/inspection_template.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/quellan/record_host_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "record_buttons_fixture.h"
#include "tvx/texts/texts.h"
#include "tavrix_rights.h"

namespace tvx::pages::quellan {
namespace {

namespace fs = std::filesystem;
namespace insp = tvx::pages::inspection;
using namespace buttons_testing;
using tvx::document::RecordingBackend;
using tvx::document::Replacement;

class RecordButtonsHarness : public plugin::testing::PageHarness {
protected:
    // The harness takes its host setup here so that the shared fixture template can be laid over
    // it without arguments; the PDF tests lay the same fixture over a Qt harness.
    RecordButtonsHarness() : PageHarness(ButtonsHostSetup()) {}
};
using RecordButtonsTest = RecordButtonsFixture<RecordButtonsHarness>;

// ---- Templates ----

TEST_F(RecordButtonsTest, SavingATemplateWritesTheFormsKeysUnderANameWithItsExtension) {
    struct Case {
        bool rostiv;
        // Rostiv's file has 33 keys fewer: the six strokes of five rows (30) and the three
        // results, which its templates do not carry.
        std::size_t keys;
    };
    for (const Case c : {Case{false, 97}, Case{true, 64}}) {
        SCOPED_TRACE(c.rostiv ? "Rostiv" : "Quellan");
        ShowForm(c.rostiv ? RostivRecordForm() : QuellanRecordForm());
        std::vector<std::chrono::milliseconds> waits;
        // The observer writes into a vector local to this pass of the loop, so it has to be taken
        // off again before the vector goes out of scope.
        plugin::ObservePageWaits([&](std::chrono::milliseconds ms) { waits.push_back(ms); });
        // The name is given without an extension. The reads below open the same name with ".tep"
        // added, so they find their keys only if the page appended it.
        const fs::path file = folder.Path() / (c.rostiv ? "rostiv" : "quellan");
        ASSERT_TRUE(Press(R::kSaveTemplate, file.string()));
        plugin::ObservePageWaits({});
        const auto keys = tvx::ini::ReadSection(file.string() + ".tep", "TEMPLATE");
        EXPECT_EQ(keys.size(), c.keys);
        // Neither field was typed into: the file has to hold the initial texts of the form too,
        // not just what the user changed.
        EXPECT_EQ(tvx::ini::ReadString(file.string() + ".tep", "TEMPLATE", "19013", "", 1024), "50%");
        EXPECT_EQ(tvx::ini::ReadString(file.string() + ".tep", "TEMPLATE", "19229", "", 1024), "合格");
        // Exactly one wait of 500 ms belongs to a save; a second or a longer one fails the
        // comparison.
        EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)}));
        const auto dialogs = ui::test::FileDialogsShown();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_TRUE(dialogs.back().save);
        EXPECT_EQ(dialogs.back().title, "保存模板");
        EXPECT_EQ(dialogs.back().filter, "(*.tep)|*.tep|");
        EXPECT_EQ(dialogs.back().defaultExtension, "tep");
        EXPECT_TRUE(dialogs.back().overwritePrompt);
    }
    // A successful save is silent in both forms.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordButtonsTest, ATemplateComesBackThroughThePageAndLeavesTheDeviceFieldsAndTheDate) {
    ShowForm(QuellanRecordForm());
    // The text has a line feed in it, which an ini value cannot hold as it stands on its one line.
    // The comparison after the load shows that it survives the way through the file.
    Put(19057, "浮筒液位变送器\n第二行");
    Put(19229, "不合格");
    Put(R::kStrokeCells[1][2], "50.02");
    ASSERT_TRUE(ui::test::Click(Rec(), 19176));
    const fs::path file = folder.Path() / "record.tep";
    ASSERT_TRUE(Press(R::kSaveTemplate, file.string()));

    // The form is shown again before the load, and the tag, product number, message and date get
    // values that the saved file was not made with. If the load touched them, the checks below
    // would find something else.
    ShowForm(QuellanRecordForm());
    Put(R::kTag, "LT-7");
    Put(R::kProductNumber, "NO-1");
    Put(R::kMessage, "MSG");
    Rec().GetDatePicker(R::kDatePicker).SetDate({2023, 1, 2});
    ASSERT_TRUE(Press(R::kLoadTemplate, file.string()));
    EXPECT_EQ(Cell(19057), "浮筒液位变送器\n第二行");
    EXPECT_EQ(Cell(19229), "不合格");
    EXPECT_EQ(Cell(R::kStrokeCells[1][2]), "50.02");
    EXPECT_EQ(Rec().GetButton(19176).GetCheck(), 1);
    EXPECT_EQ(Rec().GetButton(19179).GetCheck(), 0);
    EXPECT_EQ(Cell(R::kTag), "LT-7");
    EXPECT_EQ(Cell(R::kProductNumber), "NO-1");
    EXPECT_EQ(Cell(R::kMessage), "MSG");
    EXPECT_EQ(Rec().GetDatePicker(R::kDatePicker).GetDate(), (ui::Date{2023, 1, 2}));
    const auto dialogs = ui::test::FileDialogsShown();
    // The last dialog is the one for loading. Its filter carries a description, unlike the one for
    // saving.
    EXPECT_FALSE(dialogs.back().save);
    EXPECT_EQ(dialogs.back().filter, "模版文件(*.tep)|*.tep|");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordButtonsTest, TheFormsTemplatesCrossAsTheirKeysSay) {
    // A Rostiv template into Quellan: the strokes and results it lacks are "0.000".
    ShowForm(RostivRecordForm());
    Put(19064, "UTD-20");
    const fs::path rostiv = folder.Path() / "rostiv.tep";
    ASSERT_TRUE(Press(R::kSaveTemplate, rostiv.string()));
    ShowForm(QuellanRecordForm());
    // A value is typed first, so that the "0.000" found afterwards must have been written by the
    // load and was not simply left in the cell.
    Put(R::kStrokeCells[0][0], "1.5");
    ASSERT_TRUE(Press(R::kLoadTemplate, rostiv.string()));
    EXPECT_EQ(Cell(19064), "UTD-20");
    for (const auto& stroke : R::kStrokeCells)
        for (int id : stroke) EXPECT_EQ(Cell(id), "0.000") << id;
    for (int id : {R::kBasicError, R::kHysteresis, R::kRepeatability}) EXPECT_EQ(Cell(id), "0.000") << id;

    // A Quellan template into Rostiv: its strokes and results stay.
    Put(R::kStrokeCells[0][0], "2.5");
    // This file holds "2.5" for the first stroke cell, while Rostiv's page below holds "9.9". The
    // cell staying at "9.9" shows that Rostiv passes over the stroke keys even when the file has
    // them.
    const fs::path quellan = folder.Path() / "quellan.tep";
    ASSERT_TRUE(Press(R::kSaveTemplate, quellan.string()));
    ShowForm(RostivRecordForm());
    Put(R::kStrokeCells[0][0], "9.9");
    ASSERT_TRUE(Press(R::kLoadTemplate, quellan.string()));
    EXPECT_EQ(Cell(R::kStrokeCells[0][0]), "9.9");
    // The text has by now been typed in Rostiv, loaded and saved in Quellan, and loaded in Rostiv
    // again.
    EXPECT_EQ(Cell(19064), "UTD-20");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordButtonsTest, BoxValuesLoadAsTheyStandAndARefusedTemplateChangesNothing) {
    ShowForm(QuellanRecordForm());
    // The text looks like a marker, a Word search code and a tag at once. It has to come back
    // character for character.
    Put(19057, "x17 ^p <b>");
    const fs::path saved = folder.Path() / "saved.tep";
    ASSERT_TRUE(Press(R::kSaveTemplate, saved.string()));
    std::string good;
    {
        // Read in binary, so that the edited copies differ from the saved file in the edits alone
        // and keep its line ends.
        std::ifstream in(saved, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes a copy of the good template with the first occurrence of each "from" replaced, and
    // returns its path. A "from" that is not found fails the test, since the copy would then be a
    // valid template and prove nothing.
    const auto edited = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string text = good;
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        const fs::path file = folder.Path() / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        // The file was just written behind the reader's back; clearing the cache makes the next
        // load read it from disk.
        tvx::ini::testing::ClearReadCache();
        return file;
    };
    // Clicking cannot check 19168 and 19169 together, as they are a pair, but a file can say so.
    // The 2 for 19174 tries a value other than 0 and 1, and it counts as checked.
    const fs::path boxes =
        edited("boxes.tep", {{"19168=0", "19168=1"}, {"19169=0", "19169=1"}, {"19174=0", "19174=2"}});
    ShowForm(QuellanRecordForm());
    ASSERT_TRUE(Press(R::kLoadTemplate, boxes.string()));
    EXPECT_EQ(Rec().GetButton(19168).GetCheck(), 1);
    EXPECT_EQ(Rec().GetButton(19169).GetCheck(), 1) << "no pairing on load";
    EXPECT_EQ(Rec().GetButton(19174).GetCheck(), 1);
    EXPECT_EQ(Rec().GetButton(19175).GetCheck(), 0);
    EXPECT_EQ(Cell(19057), "x17 ^p <b>");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());

    // Refused, by name or as unreadable: every field and box as it was.
    const std::string cut = good.substr(0, good.size() / 2);
    const fs::path half = folder.Path() / "half.tep";
    std::ofstream(half, std::ios::binary) << cut;
    const fs::path other = folder.Path() / "other.tep";
    std::ofstream(other) << "[OTHER]\n19057=nothing\n";
    // The first two rows damage one value each: "0x1p4" is not accepted as a number, and the line
    // break leaves "5" on one line and "0%" on the next. For half.tep just the file name is
    // expected, because the key at which the cut lands depends on the length of the template. The
    // last two have no TEMPLATE section or no file at all.
    const struct {
        fs::path file;
        std::string box;
    } refusals[] = {
        {edited("hex.tep", {{"19175=0", "19175=0x1p4"}}), "文件 hex.tep 中的 19175 不是完整的数值，没有使用该文件的数据。"},
        {edited("split.tep", {{"19013=50%", "19013=5\r\n0%"}}), "文件 split.tep 中的 19013 不是完整的文本，没有使用该文件的数据。"},
        {half, "half.tep"},
        {other, "模板文件读取失败!"},
        {folder.Path() / "missing.tep", "模板文件读取失败!"},
    };
    // "kept" is typed after the good template was saved, and box 19168 is still checked from
    // boxes.tep while the good text has it at 0. A load that applied part of a refused file before
    // giving up would change one of them.
    Put(19064, "kept");
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.file.filename().string());
        // Boxes add up over the rows, so the count is compared with the one before the press: one
        // box for each refusal.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, r.box);
        ASSERT_TRUE(Press(R::kLoadTemplate, r.file.string()));
        ASSERT_EQ(ui::test::MessageBoxes().size(), before + 1);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
        EXPECT_EQ(Cell(19064), "kept");
        EXPECT_EQ(Cell(19013), "50%");
        EXPECT_EQ(Rec().GetButton(19168).GetCheck(), 1);
    }
    // Cancel: nothing.
    ASSERT_TRUE(Press(R::kLoadTemplate, std::nullopt));
    // Both buttons are pressed with no file name, which stands for a cancelled dialog.
    ASSERT_TRUE(Press(R::kSaveTemplate, std::nullopt));
    EXPECT_EQ(Cell(19064), "kept");
}

TEST_F(RecordButtonsTest, ATemplateThatCannotBeWrittenIsReportedAndTheOldFileStays) {
    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "old.tep") << "[TEMPLATE]\n19057=old\n";
    // Without write permission on the folder, no file can be created in it or renamed into it,
    // although old.tep can still be read.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not hold back a process running as root. The test then ends here, since
    // the save would succeed.
    if (::access(locked.c_str(), W_OK) == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("running with rights that write anywhere");
    }
    ShowForm(QuellanRecordForm());
    ui::test::ExpectMessageBox(ui::kIdOk, "模板文件保存失败!");
    ASSERT_TRUE(Press(R::kSaveTemplate, (locked / "old.tep").string()));
    // The old file must be the same byte for byte, and the count of one entry below shows that no
    // temporary file stayed beside it.
    EXPECT_EQ(inspection_testing::FileBytes(locked / "old.tep"), "[TEMPLATE]\n19057=old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// ---- Export ----

// Hands every call on to a recording the test keeps (the export owns and
// ends its backend).
class ForwardingBackend : public tvx::document::DocumentBackend {
public:
    // The recording is held by reference and must outlive the backend. In return, its calls can
    // still be read once the export has destroyed this object.
    explicit ForwardingBackend(RecordingBackend& to) : to_(to) {}
    // The status is the recording's own, so the export goes on or stops as it would with the
    // recording itself.
    tvx::document::DocumentStatus CreateFromTemplate(const fs::path& path) override { return to_.CreateFromTemplate(path); }
    void ReplaceAll(std::string_view marker, std::string_view text, tvx::document::ReplaceOptions options) override {
        to_.ReplaceAll(marker, text, options);
    }
    tvx::document::DocumentStatus SaveAs(const fs::path& path) override { return to_.SaveAs(path); }
    void Quit() override { to_.Quit(); }

private:
    RecordingBackend& to_;
};

// The calls of a record with 19168 checked, everything else as it starts.
std::vector<Replacement> ExpectedCalls(const insp::InspectionFormat& format, const CInspectionRecordDlg& record) {
    // The list comes from the same function and the record's present entries, so comparing with it
    // shows that the page passes the calls on complete and in order. Their content is pinned by
    // the literal checks in the test.
    return insp::InspectionDocumentCalls(format, record.Entries());
}

TEST_F(RecordButtonsTest, TheExportMakesTheCallsOfTheFormInOrderFromThePage) {
    for (bool rostiv : {false, true}) {
        SCOPED_TRACE(rostiv ? "Rostiv" : "Quellan");
        ShowForm(rostiv ? RostivRecordForm() : QuellanRecordForm());
        Put(19057, "浮筒液位变送器");
        // One checked box is enough to have both kinds of mark among the ten.
        ASSERT_TRUE(ui::test::Click(Rec(), 19168));
        RecordingBackend recording;
        Rec().SetDocumentBackend([&recording] { return std::make_unique<ForwardingBackend>(recording); });
        const fs::path out = folder.Path() / "record.docx";
        ASSERT_TRUE(Press(R::kExport, out.string()));
        const auto& calls = recording.Calls();
        // The heading and the element's five captions, the 93 rows, the date,
        // the 10 marks; create, save and quit.
        ASSERT_EQ(calls.size(), 6u + 93u + 1 + 10 + 3);
        // The template is opened before any replacement, and the save comes after the last one,
        // with quit behind it; a replacement made after the save would be missing in the file.
        EXPECT_EQ(calls.front().kind, RecordingBackend::Kind::Create);
        EXPECT_EQ(calls.front().path, tvx::texts::ProgramFolder() + "Template.docx");
        EXPECT_EQ(calls[calls.size() - 2].kind, RecordingBackend::Kind::Save);
        EXPECT_EQ(calls[calls.size() - 2].path, out.string());
        EXPECT_EQ(calls.back().kind, RecordingBackend::Kind::Quit);
        // Create, save and quit are left out here, so the indices are 0 to 5 for the heading and
        // captions, 6 to 98 for the 93 rows, 99 for the date and 100 to 109 for the marks.
        const std::vector<Replacement> replaced = recording.Replacements();
        // The first option is set for Quellan and clear for Rostiv, and it is the same in all the
        // calls of a form, those for the date and the marks included.
        const tvx::document::ReplaceOptions options{!rostiv, false};
        EXPECT_EQ(replaced[0], (Replacement{"x104", rostiv ? "浮球液位变送器" : "浮筒液位变送器", options}));
        EXPECT_EQ(replaced[1], (Replacement{"x105", rostiv ? "浮球长度" : "浮筒长度", options}));
        EXPECT_EQ(replaced[6], (Replacement{rostiv ? "X0XXXXXXXXXXXXXXXXX" : "x0XXXXXXXXXXXXXXXXX", "浮筒液位变送器", options}));
        EXPECT_EQ(replaced[98].marker, rostiv ? "X94" : "x94");
        EXPECT_EQ(replaced[99], (Replacement{"X103", "2024年03月05日", options}));
        EXPECT_EQ(replaced[100], (Replacement{"X17", "√", options}));
        // An unchecked box is replaced by a blank, not skipped, because its marker would otherwise
        // remain in the document.
        EXPECT_EQ(replaced[101], (Replacement{"X18", " ", options}));
        EXPECT_EQ(replaced[102], (Replacement{"X26", " ", options}));
        EXPECT_EQ(replaced, ExpectedCalls(rostiv ? insp::RostivInspectionFormat() : insp::QuellanInspectionFormat(), Rec()));
        EXPECT_EQ(Rec().SavePath(), out.string());
        EXPECT_EQ(Rec().TemplateDocumentPath(), fs::path(tvx::texts::ProgramFolder() + "Template.docx"));
        const auto dialogs = ui::test::FileDialogsShown();
        EXPECT_EQ(dialogs.back().title, "保存");
        EXPECT_EQ(dialogs.back().filter, "(*.docx)|*.docx|(*.pdf)|*.pdf|");
        EXPECT_EQ(dialogs.back().defaultExtension, "docx");
        EXPECT_TRUE(dialogs.back().overwritePrompt);
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordButtonsTest, AFilledRecordGoesIntoTheTemplateDocument) {
    ShowForm(QuellanRecordForm());
    // Each field gets a text with its own id, so a value that is lost can be named in the failure.
    for (int id : R::TextFields()) Put(id, "值" + std::to_string(id));
    // This text is itself a marker. A replacement that ran over text already put in would turn it
    // into the value of another field.
    Put(19057, "x92");
    Put(19064, "第一行\n第二行");
    ASSERT_TRUE(ui::test::Click(Rec(), 19168));
    const std::string before = inspection_testing::FileBytes(tvx::texts::ProgramFolder() + "Template.docx");
    // No extension is given; the document is then read as record.docx.
    const fs::path out = folder.Path() / "record";
    ASSERT_TRUE(Press(R::kExport, out.string()));
    const auto paragraphs = tvx::document::ReadDocumentParagraphs(folder.Path() / "record.docx");
    ASSERT_TRUE(paragraphs);
    std::string text;
    for (const std::string& p : *paragraphs) text += p + "\n";
    for (int id : R::TextFields()) {
        // These two were given other texts above and have checks of their own below.
        if (id == 19057 || id == 19064) continue;
        EXPECT_NE(text.find("值" + std::to_string(id)), std::string::npos) << id;
    }
    EXPECT_NE(text.find("x92"), std::string::npos) << "a typed marker stays as typed";
    EXPECT_TRUE(std::any_of(paragraphs->begin(), paragraphs->end(),
                            [](const std::string& p) { return p.find("第一行\n第二行") != std::string::npos; }))
        << "a line feed is a line break inside its paragraph";
    EXPECT_NE(text.find("2024年03月05日"), std::string::npos);
    EXPECT_NE(text.find("√"), std::string::npos);
    // No marker stands as a word of its own any more (but the typed one).
    std::vector<std::string> words;
    std::string word;
    // The blank at the end closes the last word. Bytes of Chinese characters lie outside the
    // ranges tested, so they separate words just as punctuation does.
    for (char ch : text + " ") {
        const bool part = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        // Capitals are folded to small letters here and in the markers below, so "X17" and "x17"
        // count as the same word.
        if (part) word.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
        else if (!word.empty()) words.push_back(std::exchange(word, std::string()));
    }
    for (const std::string& marker : insp::AllMarkers(insp::QuellanInspectionFormat())) {
        std::string m = marker;
        for (char& ch : m) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        // Whole words are counted, so "x9" is not found inside "x92". The one typed "x92" is the
        // single hit allowed.
        const auto count = std::count(words.begin(), words.end(), m);
        EXPECT_EQ(count, m == "x92" ? 1 : 0) << marker;
    }
    // The export fills in a copy; the template in the program folder must stay as it was for the
    // next record.
    EXPECT_EQ(inspection_testing::FileBytes(tvx::texts::ProgramFolder() + "Template.docx"), before);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RecordButtonsTest, ExportFailuresShowTheirBoxesAndLeaveNoFile) {
    ShowForm(QuellanRecordForm());
    // Cancel: nothing at all.
    ASSERT_TRUE(Press(R::kExport, std::nullopt));
    // A cancelled dialog must not leave a path behind, as SavePath holds the name of the last
    // export.
    EXPECT_TRUE(Rec().SavePath().empty());

    // No backend.
    Rec().SetDocumentBackend([] { return std::unique_ptr<tvx::document::DocumentBackend>(); });
    ui::test::ExpectMessageBox(ui::kIdOk, "Application创建失败!");
    ASSERT_TRUE(Press(R::kExport, (folder.Path() / "a.docx").string()));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    // The mask keeps the icon bits of the box flags and drops those for the buttons.
    EXPECT_EQ(ui::test::MessageBoxes().back().flags & 0xF0u, ui::kMbIconWarning);
    EXPECT_FALSE(fs::exists(folder.Path() / "a.docx"));
    // The real backend is put back so that the cases below reach their own failures and not this
    // one.
    Rec().SetDocumentBackend(&tvx::document::MakeDocxBackend);

    // A folder that cannot be written.
    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // With rights that ignore the permission bits this case alone is left out, and the rest of the
    // test still runs.
    if (::access(locked.c_str(), W_OK) != 0) {
        ui::test::ExpectMessageBox(ui::kIdOk, "检验记录单保存失败: " + (locked / "b.docx").string());
        ASSERT_TRUE(Press(R::kExport, (locked / "b.docx").string()));
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
        EXPECT_TRUE(fs::is_empty(locked));
    }

    // A program folder without Template.docx.
    {
        // The template is removed from a program folder made for this block, not from the one the
        // other cases use.
        plugin::testing::PrivateProgramFolder program;
        fs::remove(fs::path(program.Path()) / "Template.docx");
        ui::test::ExpectMessageBox(ui::kIdOk, "模板文件打开失败: " + program.Path() + "Template.docx");
        ASSERT_TRUE(Press(R::kExport, (folder.Path() / "c.docx").string()));
        EXPECT_FALSE(fs::exists(folder.Path() / "c.docx"));
    }
    // The locked folder was made by the test itself. Anything else left here would be the remains
    // of one of the failed exports.
    EXPECT_TRUE(std::none_of(fs::directory_iterator(folder.Path()), fs::directory_iterator(),
                             [](const fs::directory_entry& e) { return e.path().filename() != "locked"; }))
        << "no document and no temporary file";
}

}  // namespace
}  // namespace tvx::pages::quellan
