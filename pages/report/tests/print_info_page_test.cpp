// Page 5.2 in-process: the six header keys of Data.tva shown and written
// as one save, the question when an edit is empty (only "确定" writes), a
// file that cannot be written, and the transmitter texts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "program_folder.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/resources.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using InfoPage = CPrintInfoDlg;
// The fixture hands this name to the page and Key() reads back through it. Two tests also spell
// the section out inside their file text, so a changed name has to be changed there too.
constexpr const char* kSection = "Kestrin_RP_PRINT";

// Tests here run in the order Open() (when the simulated transmitter needs values), AnswerBox() or
// ExpectMessageBox() for a box that is due, then Show() or Write(). A box opens inside the call
// that causes it, so its answer has to be in place beforehand.
class PrintInfoPageTest : public plugin::testing::PageHarness {
protected:
    PrintInfoPageTest()
        : PageHarness(PageSetup{{5, 2, InfoPage::kDialogId, "CPrintInfoDlg", &plugin::MakePage<CPrintInfoDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(PrintHeaderOptions{kSection})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    // The reference form of dynamic_cast throws std::bad_cast if the harness holds another page
    // type, so a wrong setup fails at once.
    InfoPage& Info() { return dynamic_cast<InfoPage&>(Page()); }
    // Reads from the file, not from the page, and goes through GetIniText, so escapes are already
    // resolved: a stored backslash and n come back as a line break.
    std::string Key(const char* key) { return texts::GetIniText(kSection, key, DataFilePath()); }
    void Type(int id, const std::string& text) { Info().SetItemText(id, text); }
    // Answers the next plug-in box: a button id, or 0 for Escape, -1 for the close box.
    void AnswerBox(int button) {
        // The handler runs after AnswerBox() has returned, which is why button is captured by
        // value. The text is recorded before the box is dismissed, while its control can still be
        // read.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else if (button < 0) ui::test::CloseBox(box.GetWindow());
            else ui::test::Click(box, button);
        });
    }
    // A failed ASSERT_TRUE returns from Write() alone; the calling test carries on with its next
    // line.
    void Write() { ASSERT_TRUE(ui::test::Click(Info(), InfoPage::kWriteButton)); }

    report_tests::ProgramFolderCopy folder;
    // Filled by the handler of AnswerBox(), one entry per box answered. A test that loops has to
    // clear it between rounds.
    std::vector<std::string> boxTexts;
};

TEST_F(PrintInfoPageTest, WithoutDataFileSixZerosAreShownAndWrittenWithoutAQuestion) {
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12, 14, 15}));
    // One progress run with three steps, one for each of the commands 12, 14 and 15.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    for (int id : InfoPage::kHeaderEdits) EXPECT_EQ(Shown(id), "0.000") << id;
    // "0.000" counts as filled in, so the untouched page is written without the question about
    // empty edits.
    Write();
    EXPECT_TRUE(boxTexts.empty());
    ASSERT_TRUE(std::filesystem::exists(folder.DataFile()));
    for (std::string_view key : kPrintHeaderKeys) EXPECT_EQ(Key(std::string(key).c_str()), "0.000") << key;
}

TEST_F(PrintInfoPageTest, TheTransmitterDataUnderTheHeader) {
    Open([](sim::InstrumentState& s) {
        s.message = "PT 0042";
        s.sensorLowerLimit = -250.0f;
        s.sensorUpperLimit = 250.0f;
        s.lowerRange = 0.0f;
        s.upperRange = 100.0f;
        s.transferFunction = 1;
        s.damping = 0.5f;
    });
    Show();
    // Just the first seven characters, the length of "PT 0042", are compared; what the page shows
    // after them is left open.
    EXPECT_EQ(Shown(InfoPage::kProductNo).substr(0, 7), "PT 0042");
    // Limits are shown with three decimals, so -250.0f becomes "-250.000", and two spaces stand
    // before the unit.
    EXPECT_EQ(Shown(InfoPage::kSensorLimits), "-250.000 ～ 250.000  kPa");
    EXPECT_EQ(Shown(InfoPage::kRange), "0.000 ～ 100.000  kPa");
    EXPECT_EQ(Shown(InfoPage::kDamping), "0.500S");
    EXPECT_FALSE(Shown(InfoPage::kOutput).empty());
}

TEST_F(PrintInfoPageTest, AFailedReadShowsNoTransmitterValueOfTheShowBefore) {
    Open([](sim::InstrumentState& s) {
        s.message = "PT 0042";
        s.damping = 0.5f;
    });
    Show();
    ASSERT_EQ(Shown(InfoPage::kDamping), "0.500S");
    // The first Show() has filled the fields, so blanks after the second one prove that old values
    // are cleared. With all three commands silent there is still a single box, not one per
    // command.
    Instrument().SetSilent({12, 14, 15});
    AnswerBox(controls::kMessageBoxMiddleId);
    Show();
    ASSERT_EQ(boxTexts.size(), 1u);
    for (int id : {InfoPage::kProductNo, InfoPage::kSensorLimits, InfoPage::kRange, InfoPage::kDamping, InfoPage::kOutput})
        EXPECT_EQ(Shown(id), "") << id;
}

TEST_F(PrintInfoPageTest, AnEmptyVerifierAsksAndOnlyTheConfirmingButtonWrites) {
    const struct {
        const char* what;
        // Uses the convention of AnswerBox(): a button id, 0 for Escape, -1 for the close box.
        int answer;
        bool written;
    } cases[] = {
        {"确定", controls::kMessageBoxLeftId, true},
        {"退出", controls::kMessageBoxRightId, false},
        {"Escape", 0, false},
        {"close box", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file's existence is the evidence of a write. Without the removal, the file written
        // in the "确定" round would still be there and the three refusing rounds would fail.
        std::filesystem::remove(folder.DataFile());
        boxTexts.clear();
        Open();
        Show();
        Type(19017, "校准报告");
        Type(19007, "仪表厂");
        Type(19008, "KR-3051");
        Type(19009, "0.5%");
        Type(19010, "张三");
        // The other five edits hold text, so this shows that one empty edit is enough to raise the
        // question.
        Type(19011, "");
        AnswerBox(c.answer);
        Write();
        EXPECT_EQ(boxTexts, (std::vector<std::string>{InfoPage::kIncompleteText}));
        EXPECT_EQ(std::filesystem::exists(folder.DataFile()), c.written);
        if (c.written) {
            EXPECT_EQ(Key("Title"), "校准报告");
            EXPECT_EQ(Key("Precision"), "0.5%");
            EXPECT_EQ(Key("PeopleNo"), "");   // read back empty, not "0.000"
            // The percent sign is dropped and the number kept as it stands: "0.5%" gives 0.5, not
            // 0.005.
            EXPECT_EQ(PrecisionValue(Key("Precision")), 0.5);
        }
    }
}

TEST_F(PrintInfoPageTest, OneSaveKeepsTheOtherSectionsAndABackslashNReadsAsALineBreak) {
    // Both sections hold a Title, so a write to the wrong section would show up in "shared". Extra
    // is a key the page does not know.
    folder.WriteData("[PRINT]\nTitle=shared\n[Kestrin_RP_PRINT]\nTitle=old\nExtra=kept\n");
    Show();
    EXPECT_EQ(Shown(19017), "old");
    for (int id : InfoPage::kHeaderEdits) Type(id, "x");
    // In the source this is a backslash followed by n, two characters typed into the edit. They
    // become a line break when the key is read back.
    Type(19017, "第一行\\n第二行");
    Write();
    EXPECT_EQ(Key("Title"), "第一行\n第二行");
    EXPECT_EQ(texts::GetIniText("PRINT", "Title", DataFilePath()), "shared");
    EXPECT_EQ(Key("Extra"), "kept");
    const auto doc = ini::IniDocument::Load(folder.DataFile());
    ASSERT_TRUE(doc);
    // Keys already in the section keep their places, here Title and Extra; the five new ones
    // follow in the page's own order.
    EXPECT_EQ(doc->Keys(kSection), (std::vector<std::string>{"Title", "Extra", "Manufacture", "Model", "Precision",
                                                              "People", "PeopleNo"}));
}

TEST_F(PrintInfoPageTest, ADamagedTextShowsEmptyAndTheBoxNamesItsKey) {
    const struct {
        const char* what;
        // The NUL case passes a length because a plain literal would end at the NUL. The escape
        // case splits its literal because \x takes every hex digit that follows and would swallow
        // ABC.
        std::string manufacture;   // the bytes after "Manufacture="
    } cases[] = {
        {"a NUL", std::string("仪\0表厂ABC", 10)},
        {"a stray byte", "仪\xFF表厂ABC"},
        {"an escape", "仪表厂\x1B" "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteData("[Kestrin_RP_PRINT]\r\nTitle=校准报告\r\nManufacture=" + c.manufacture +
                         "\r\nModel=KR-3051\r\n");
        // The file has just been rewritten behind the page's back; clearing the cache makes this
        // round read its own bytes rather than those of the round before.
        ini::testing::ClearReadCache();
        Open();
        ui::test::ExpectMessageBox(ui::kIdOk, "文件 Data.tva 中的 Manufacture 不是完整的文本，没有使用该文件的数据。");
        // The list of boxes grows over the rounds, so each round checks for one more than before
        // instead of a fixed count.
        const std::size_t before = ui::test::MessageBoxes().size();
        Show();
        EXPECT_EQ(ui::test::MessageBoxes().size(), before + 1);
        // Damage blanks its own key alone: Title before it and Model after it are still shown. A
        // damaged key shows empty, while a missing one gets "0.000".
        EXPECT_EQ(Shown(19007), "");
        EXPECT_EQ(Shown(19017), "校准报告");
        EXPECT_EQ(Shown(19008), "KR-3051");
        EXPECT_EQ(Shown(19010), "0.000");   // missing: the header's default
    }
}

TEST_F(PrintInfoPageTest, AFileThatCannotBeWrittenIsReportedAndLeftAlone) {
    // A folder in the file's place: it can be neither read nor replaced.
    std::filesystem::create_directory(folder.DataFile());
    Show();
    for (int id : InfoPage::kHeaderEdits) Type(id, "x");
    ui::test::ExpectMessageBox(ui::kIdOk, InfoPage::kNotWrittenText);
    Write();
    EXPECT_TRUE(std::filesystem::is_directory(folder.DataFile()));
    // The count covers the whole test, so it also shows that Show() raises no box over the
    // unreadable file; the one box comes from Write().
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
}

// ---- The options of the page on its entry ----

// A template with the level form's seventeen edits: the six, eight line
// labels, three contents, and the two transmitter lines.
constexpr const char* kSeventeenModule = "print17_test";
constexpr const char* kSeventeenTemplate = R"(
dialog 19040 420 318
  font "宋体" 9
  style child
  edit 19017 10 10 100 12 editable
  edit 19050 10 24 50 12 editable
  edit 19007 70 24 100 12 editable
  edit 19051 10 38 50 12 editable
  edit 19008 70 38 100 12 editable
  edit 19052 10 52 50 12 readonly
  edit 19009 70 52 100 12 editable
  edit 19010 10 66 100 12 editable
  edit 19011 10 80 100 12 editable
  edit 19055 10 94 50 12 editable
  edit 19012 70 94 100 12 readonly
  edit 19056 10 108 50 12 editable
  edit 19013 70 108 100 12 readonly
  edit 19057 10 122 50 12 editable
  edit 19014 70 122 100 12 editable
  edit 19058 10 136 50 12 editable
  edit 19015 70 136 100 12 editable
  edit 19059 10 150 50 12 editable
  edit 19016 70 150 100 12 editable
  button 19000 10 170 50 14 "写入"
end
)";
// No edit in kSeventeenTemplate has this id. The field that names it is neither shown nor written,
// and costs one line in the log.
constexpr int kMissingEdit = 29998;

// Eighteen fields, of which seventeen have an edit. Their order here is the order of the keys in
// the written section. Title03 carries a fixed text, which is shown and written whatever its edit
// holds.
PrintHeaderOptions SeventeenKeys() {
    PrintHeaderOptions o;
    o.section = "LevelPRINT";
    o.fields = {{"Title", 19017, std::nullopt, true},   {"Manufacture", 19007, std::nullopt, true},
                {"Model", 19008, std::nullopt, true},   {"Precision", 19009, std::nullopt, true},
                {"People", 19010, std::nullopt, true},  {"PeopleNo", 19011, std::nullopt, true},
                {"Title01", 19050},                     {"Title02", 19051},
                {"Title03", 19052, std::string("精度")}, {"Title04", 19055},
                {"Title05", 19056},                     {"Title06", 19057},
                {"Title07", 19058},                     {"Title08", 19059},
                {"Content6", 19014},                    {"Content7", 19015},
                {"Content8", 19016},                    {"Nowhere", kMissingEdit}};
    // Command 14 is left out, so the page sends two commands and reports two progress steps.
    o.readCommands = {12, 15};
    o.writtenWait = std::chrono::milliseconds(666);
    o.transmitterFields = {{19012, TransmitterText::ProductNo}, {19013, TransmitterText::Range}};
    return o;
}
// The prefix goes in front of each key in the file, so the field "Title" is stored as
// "JorvaleTitle". Edit 19011 is stored under VerifiedPeople here instead of PeopleNo.
PrintHeaderOptions PrefixedKeys() {
    PrintHeaderOptions o;
    o.section = "JorvalePRINT";
    o.keyPrefix = "Jorvale";
    o.fields = {{"Title", 19017, std::nullopt, true},  {"Manufacture", 19007, std::nullopt, true},
                {"Model", 19008, std::nullopt, true},  {"Precision", 19009, std::nullopt, true},
                {"People", 19010, std::nullopt, true}, {"VerifiedPeople", 19011, std::nullopt, true}};
    return o;
}

struct HeaderCase {
    const char* what;
    PrintHeaderOptions options;
    std::vector<std::string> modules;
    std::vector<int> read;
    std::vector<std::string> keys;   // the section after a write, in order
    std::size_t notes;               // lines of the plug-in's log
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HeaderCase. Failures then print the case's name instead of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }
// The first case sets nothing but the section, so it pins the built-in defaults: six keys, no
// prefix and the commands 12, 14 and 15.
const HeaderCase kFormCases[] = {
    {"Default", PrintHeaderOptions{"LevelPRINT"}, {"pages", "framework"}, {12, 14, 15},
     {"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo"}, 0},
    {"SeventeenKeys", SeventeenKeys(), {kSeventeenModule, "pages", "framework"}, {12, 15},
     {"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo", "Title01", "Title02", "Title03", "Title04",
      "Title05", "Title06", "Title07", "Title08", "Content6", "Content7", "Content8"},
     1},
    {"PrefixedKeys", PrefixedKeys(), {"pages", "framework"}, {12, 14, 15},
     {"JorvaleTitle", "JorvaleManufacture", "JorvaleModel", "JorvalePrecision", "JorvalePeople",
      "JorvaleVerifiedPeople"},
     0},
};

// GetParam() is static and the parameter is set before the fixture is built, so it can already be
// used in the initializer of the PageHarness base.
class PrintInfoFormTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<HeaderCase> {
protected:
    PrintInfoFormTest()
        : PageHarness(PageSetup{{5, 2, InfoPage::kDialogId, "CPrintInfoDlg", &plugin::MakePage<CPrintInfoDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(GetParam().options)},
                                GetParam().modules,
                                "Kestrin_RP"}) {
        // Runs after the base is constructed but before the test body calls Open(), and for all
        // cases, including the two that do not list this module.
        ui::RegisterTemplates(kSeventeenModule, kSeventeenTemplate);
    }
    report_tests::ProgramFolderCopy folder;
};

TEST_P(PrintInfoFormTest, ReadsShowsAndWritesItsKeysInOrderInOneSave) {
    const HeaderCase& c = GetParam();
    Open([](sim::InstrumentState& s) { s.message = "LT 0007"; });
    std::vector<std::string> log;
    // Set before Show(), so notes made while showing and while writing both land in log.
    ThePlugin().SetLogSink([&log](std::string_view line) { log.emplace_back(line); });
    Show();
    EXPECT_EQ(Instrument().Commands(), c.read);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{static_cast<int>(c.read.size())}));
    EXPECT_EQ(Shown(19012).substr(0, 7), "LT 0007");
    // There is no data file yet, so each field shows its fixed text or else "0.000".
    for (const PrintHeaderField& f : c.options.fields)
        if (f.edit != kMissingEdit) {
            EXPECT_EQ(Shown(f.edit), f.fixed.value_or("0.000")) << f.key;
        }
    // Every edit typed (the fixed one too): the fixed value is what is written.
    for (const PrintHeaderField& f : c.options.fields)
        if (f.edit != kMissingEdit) Page().SetItemText(f.edit, "v" + std::to_string(f.edit));
    ASSERT_TRUE(ui::test::Click(Page(), InfoPage::kWriteButton));
    const auto doc = ini::IniDocument::Load(folder.DataFile());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Keys(c.options.section), c.keys);
    for (const PrintHeaderField& f : c.options.fields) {
        if (f.edit == kMissingEdit) continue;
        const std::string key = c.options.keyPrefix + f.key;
        // An ordinary field returns what was typed, for example "v19008" for edit 19008; Title03
        // returns "精度" although "v19052" was put into its edit.
        EXPECT_EQ(texts::GetIniText(c.options.section, key, DataFilePath()),
                  f.fixed.value_or("v" + std::to_string(f.edit))) << key;
    }
    // Showing and writing together leave one line for the missing edit, not one each.
    EXPECT_EQ(log.size(), c.notes);
    if (c.notes) {
        EXPECT_NE(log[0].find(std::to_string(kMissingEdit)), std::string::npos) << log[0];
    }
}

// The what text becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores, unlike the free-form what texts in the loops above.
INSTANTIATE_TEST_SUITE_P(Options, PrintInfoFormTest, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace tvx::pages
