// Page 5.2 in-process: the six header keys of Data.tva shown and written
// as one save, the question when an edit is empty (only "确定" writes), a
// file that cannot be written, and the transmitter texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "program_folder.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using P = CPrintInfoDlg;
constexpr const char* kSection = "Kestrin_RP_PRINT";

class PrintInfoPageTest : public plugin::testing::PageHarness {
protected:
    PrintInfoPageTest()
        : PageHarness(PageSetup{{5, 2, P::kDialogId, "CPrintInfoDlg", &plugin::MakePage<CPrintInfoDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(PrintHeaderOptions{kSection})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    P& Info() { return dynamic_cast<P&>(Page()); }
    std::string Key(const char* key) { return texts::GetIniText(kSection, key, DataFilePath()); }
    void Type(int id, const std::string& text) { Info().SetItemText(id, text); }
    // Answers the next plug-in box: a button id, or 0 for Escape, -1 for the close box.
    void AnswerBox(int button) {
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else if (button < 0) ui::test::CloseBox(box.GetWindow());
            else ui::test::Click(box, button);
        });
    }
    void Write() { ASSERT_TRUE(ui::test::Click(Info(), P::kWriteButton)); }

    report_tests::ProgramFolderCopy folder;
    std::vector<std::string> boxTexts;
};

TEST_F(PrintInfoPageTest, WithoutDataFileSixZerosAreShownAndWrittenWithoutAQuestion) {
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12, 14, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    for (int id : P::kHeaderEdits) EXPECT_EQ(Shown(id), "0.000") << id;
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
    EXPECT_EQ(Shown(P::kProductNo).substr(0, 7), "PT 0042");
    EXPECT_EQ(Shown(P::kSensorLimits), "-250.000 ～ 250.000  kPa");
    EXPECT_EQ(Shown(P::kRange), "0.000 ～ 100.000  kPa");
    EXPECT_EQ(Shown(P::kDamping), "0.500S");
    EXPECT_FALSE(Shown(P::kOutput).empty());
}

TEST_F(PrintInfoPageTest, AnEmptyVerifierAsksAndOnlyTheConfirmingButtonWrites) {
    const struct {
        const char* what;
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
        std::filesystem::remove(folder.DataFile());
        boxTexts.clear();
        Open();
        Show();
        Type(19017, "校准报告");
        Type(19007, "仪表厂");
        Type(19008, "KR-3051");
        Type(19009, "0.5%");
        Type(19010, "张三");
        Type(19011, "");
        AnswerBox(c.answer);
        Write();
        EXPECT_EQ(boxTexts, (std::vector<std::string>{P::kIncompleteText}));
        EXPECT_EQ(std::filesystem::exists(folder.DataFile()), c.written);
        if (c.written) {
            EXPECT_EQ(Key("Title"), "校准报告");
            EXPECT_EQ(Key("Precision"), "0.5%");
            EXPECT_EQ(Key("PeopleNo"), "");   // read back empty, not "0.000"
            EXPECT_EQ(PrecisionValue(Key("Precision")), 0.5);
        }
    }
}

TEST_F(PrintInfoPageTest, OneSaveKeepsTheOtherSectionsAndABackslashNReadsAsALineBreak) {
    folder.WriteData("[PRINT]\nTitle=shared\n[Kestrin_RP_PRINT]\nTitle=old\nExtra=kept\n");
    Show();
    EXPECT_EQ(Shown(19017), "old");
    for (int id : P::kHeaderEdits) Type(id, "x");
    Type(19017, "第一行\\n第二行");
    Write();
    EXPECT_EQ(Key("Title"), "第一行\n第二行");
    EXPECT_EQ(texts::GetIniText("PRINT", "Title", DataFilePath()), "shared");
    EXPECT_EQ(Key("Extra"), "kept");
    const auto doc = ini::IniDocument::Load(folder.DataFile());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Keys(kSection), (std::vector<std::string>{"Title", "Extra", "Manufacture", "Model", "Precision",
                                                              "People", "PeopleNo"}));
}

TEST_F(PrintInfoPageTest, AFileThatCannotBeWrittenIsReportedAndLeftAlone) {
    // A folder in the file's place: it can be neither read nor replaced.
    std::filesystem::create_directory(folder.DataFile());
    Show();
    for (int id : P::kHeaderEdits) Type(id, "x");
    ui::test::ExpectMessageBox(ui::kIdOk, P::kNotWrittenText);
    Write();
    EXPECT_TRUE(std::filesystem::is_directory(folder.DataFile()));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
}

}  // namespace
}  // namespace tvx::pages
