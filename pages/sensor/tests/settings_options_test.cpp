// Page 9.2 with the options of its entry against the defaults: the cut-off's
// bounds and texts, the backup question, the record's headings, pre-reads,
// progress and sections, and the controls a form hides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "controls/message_box.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
using plugin::testing::PageSetup;
using P = CSettingsDlg;
// An id that LevelForm lists among its hidden controls so that one entry finds no control. The
// hide test then looks for this number in the log line.
constexpr int kMissingControl = 29996;

// A form whose record is its own two sections: the first ends the record.
class TwoSectionSettings : public CSettingsDlg {
public:
    using CSettingsDlg::CSettingsDlg;

protected:
    // The first section returns false, which must end the record there. The saved file is compared
    // whole, so any trace of "never" from the second section would fail the test.
    std::vector<RecordSection> RecordSections() override {
        return {[this](std::string& out) {
                    out += Heading("时间");
                    return false;
                },
                [](std::string& out) {
                    out += "never";
                    return true;
                }};
    }
};

// The values differ from the defaults the other form is tested with. For example, 10 is within
// these bounds of 0 to 20 but above the default upper bound.
SettingsOptions LevelForm() {
    SettingsOptions o;
    o.cutoff = CutoffBounds{0.0, 20.0, "请输入切除值!", "切除值不合理!"};
    o.backupQuestion = plugin::PageText::Literal("确定备份数据吗?");
    o.heading = RecordHeading{11, 42};
    o.recordPreReads = {12};
    o.recordProgress = 9;
    o.hiddenControls = {P::kWriteFlowCutoff, kMissingControl};
    return o;
}

struct FormCase {
    const char* what;
    SettingsOptions options;
    plugin::PageFactory factory;
    const char* emptyText;
    const char* unreasonableText;
    bool takesTen;              // a cut-off of 10 % is within the bounds
    std::string question;       // the backup's
    bool flowCutoffShown;
    // Log lines expected after two shows of the form. The record test also takes a count other
    // than zero as the mark of LevelForm.
    std::size_t notes;
};
// gtest finds this overload by its argument type and names the form in its messages instead of
// dumping the struct's bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

const FormCase kForms[] = {
    {"Default", SettingsOptions{}, &plugin::MakePage<CSettingsDlg>, P::kEnterDataText, P::kUnreasonableText, false,
     "确定要把当前数据备份到仪表吗？", true, 0},
    {"LevelForm", LevelForm(), &plugin::MakePage<TwoSectionSettings>, "请输入切除值!", "切除值不合理!", true,
     "确定备份数据吗?", false, 1},
};

class SettingsOptionsTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<FormCase> {
protected:
    // gtest sets the parameter before it constructs the fixture, so GetParam() can already supply
    // the factory and options here.
    SettingsOptionsTest()
        : PageHarness(PageSetup{{9, 2, P::kDialogId, "CSettingsDlg", GetParam().factory, plugin::HideRule::WhenVisible,
                                 plugin::PageOptions::Of(GetParam().options)},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {
        NameSection("IDD_DIALOG9_2_001");
    }
    // The sink goes in between Open and Show so that lines logged while the page is first shown
    // are kept. The records are cleared last, which leaves a test with just the commands its own
    // clicks cause.
    void ShowFresh() {
        Open();
        ThePlugin().SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        Show();
        Instrument().ClearRecords();
    }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    std::vector<std::string> log;
};

TEST_P(SettingsOptionsTest, TheCutoffTakesItsBoundsAndTexts) {
    const FormCase& c = GetParam();
    struct Entry {
        std::string typed;
        const char* refusal;   // null: accepted
    };
    // 3 passes on both forms and 10 tells their upper bounds apart. 20.5 and -0.1 lie outside both
    // ranges, and an empty field has a text of its own.
    const Entry entries[] = {{"3", nullptr},
                             {"10", c.takesTen ? nullptr : c.unreasonableText},
                             {"20.5", c.unreasonableText},
                             {"-0.1", c.unreasonableText},
                             {"", c.emptyText}};
    for (const Entry& e : entries) {
        ShowFresh();
        ASSERT_TRUE(ui::test::Select(Page().Item(P::kCutoffChoice), 0));
        Page().SetItemText(P::kCutoffValue, e.typed);
        // The box is modal, so its answer has to be in place before the click that opens it.
        if (e.refusal) ui::test::ExpectMessageBox(ui::kIdOk, e.refusal);
        Click(P::kWriteCutoff);
        EXPECT_EQ(Instrument().Commands().empty(), e.refusal != nullptr) << e.typed;
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_P(SettingsOptionsTest, TheBackupAsksItsQuestion) {
    ShowFresh();
    std::vector<std::string> texts;
    // The handler collects the texts, so comparing them with a list of one shows both the wording
    // and that the question came once.
    ui::test::OnModal(controls::kMessageBoxDialogId, [&texts](ui::Dialog& box) {
        texts.push_back(box.GetItemText(controls::kMessageBoxTextId));
        ui::test::Click(box, controls::kMessageBoxRightId);
    });
    Click(P::kBackup);
    EXPECT_EQ(texts, (std::vector<std::string>{GetParam().question}));
    EXPECT_TRUE(Instrument().Commands().empty());
}

TEST_P(SettingsOptionsTest, TheFormHidesItsControlsAndNotesAMissingOne) {
    ShowFresh();
    EXPECT_EQ(Page().Item(P::kWriteFlowCutoff).IsVisible(), GetParam().flowCutoffShown);
    EXPECT_TRUE(Page().Item(P::kBackup).IsVisible());
    // A second show must not repeat the note: the log still has to hold one line for LevelForm and
    // none for the default form.
    Show();
    ASSERT_EQ(log.size(), GetParam().notes);
    if (!log.empty()) {
        EXPECT_NE(log[0].find(std::to_string(kMissingControl)), std::string::npos) << log[0];
    }
}

TEST_P(SettingsOptionsTest, TheRecordTakesItsPreReadsSectionsAndHeadings) {
    const bool level = GetParam().notes != 0;
    // The process id keeps test runs going on at the same time from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("tvx_settings_options_" + std::to_string(::getpid()) + ".txt");
    ShowFresh();
    ui::test::ExpectFileDialog(file.string());
    Click(P::kSave);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(file);
    if (level) {
        // This is the whole file: 8 blanks, 11 hyphens, a blank, the title, 42 hyphens and two
        // line ends.
        EXPECT_EQ(text, std::string(8, ' ') + std::string(11, '-') + " 时间" + std::string(42, '-') + "\r\n\r\n");
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{9}));
    } else {
        // The standard nine sections, each heading with 22 dashes in front.
        const std::string heading = std::string(8, ' ') + std::string(22, '-') + " ";
        std::size_t headings = 0;
        // Nine sections give eight headings because the device number at the top stands without
        // one.
        for (std::size_t at = text.find(heading); at != std::string::npos; at = text.find(heading, at + 1)) ++headings;
        EXPECT_EQ(headings, 8u) << text;
        EXPECT_EQ(Instrument().Commands().front(), 12);
        EXPECT_TRUE(Instrument().ProgressSteps().empty());
    }
}

// The form's name becomes the test's suffix, so it may hold only characters gtest allows there,
// with no blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Options, SettingsOptionsTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace tvx::pages
