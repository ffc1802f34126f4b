// Page 7.1 with the options of its entry, each against its default: the
// rows as data (a template of eleven rows), the read-back's most points,
// the download's steps of a family's form, the conversion, the spread
// preset, the calibration-point file, the step before the popup, the
// cancel button and the texts of PV unit 253.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "controls/message_box.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/resources.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
using plugin::testing::Block201;
using plugin::testing::Block201Units;
using plugin::testing::Block202;
using plugin::testing::CommandBytes;
using plugin::testing::PageSetup;
using plugin::testing::SentWithData;
using plugin::testing::StoreBlock;
using sim::InstrumentState;
using P = CUserTrimDlg;

// The template of a family's form with eleven rows, the file buttons and a
// cancel button; its count list offers "2" to "11".
constexpr const char* kElevenModule = "usertrim11_test";
constexpr int kCancelButton = 19075;
// No template line defines this id, so a row built on it is the one the page has to leave out.
constexpr int kMissingControl = 29997;

// Five standard rows plus six make eleven, each as collected, standard, acquire. The ids must stay
// distinct within one dialog: the standard column jumps from 19073 to 19084 because 19074 is
// already the first added acquire button, and the acquire column skips 19075, the cancel button.
UserTrimRows ElevenRows() {
    UserTrimRows rows = StandardUserTrimRows();
    const int collected[] = {19058, 19059, 19060, 19061, 19062, 19063};
    const int standard[] = {19069, 19070, 19071, 19072, 19073, 19084};
    const int acquire[] = {19074, 19076, 19077, 19078, 19079, 19080};
    for (int i = 0; i < 6; ++i) rows.push_back({collected[i], standard[i], acquire[i]});
    return rows;
}

// Builds the dialog's text. The count list starts at "2", so list index n stands for n + 2 points,
// which the tests rely on when they select or check an index.
std::string ElevenTemplate() {
    std::string t = "dialog 19045 420 318\n  font \"宋体\" 9\n  style child\n";
    t += "  edit 19055 10 10 60 12 readonly\n  edit 19056 10 24 60 12 readonly\n";
    t += "  edit 19009 10 38 60 12 editable disabled\n  edit 19010 10 52 60 12 editable disabled\n";
    t += "  combo 19018 10 66 40 80 droplist items=\"2|3|4|5|6|7|8|9|10|11\" write\n";
    t += "  button 19002 10 84 60 14 \"spread\" write\n";
    t += "  button 19134 10 100 60 14 \"load\"\n  button 19135 10 116 60 14 \"save\"\n";
    t += "  button 19075 10 132 60 14 \"cancel\"\n";
    int y = 10;
    // Drawing the rows from ElevenRows keeps the template and the options on the same ids. With 16
    // units a row, the last one sits at y = 10 + 10 × 16 = 170, above the buttons at 290.
    for (const UserTrimRow& r : ElevenRows()) {
        const std::string at = " " + std::to_string(y) + " 60 12";
        t += "  edit " + std::to_string(r.collected) + " 100" + at + " editable disabled\n";
        t += "  edit " + std::to_string(r.standard) + " 170" + at + " editable disabled\n";
        t += "  button " + std::to_string(r.acquire) + " 240" + at + " \"acquire\" disabled\n";
        y += 16;
    }
    t += "  button 19000 100 290 60 14 \"read\"\n  button 19001 170 290 60 14 \"download\" write\nend\n";
    return t;
}

// A family's form: a prelude that reads block 2, the flags mask 0xC5, the
// pair codes 1, 2, 3, the collected column unconverted, and a step before
// the popup that may refuse.
class FamilyTrim : public CUserTrimDlg {
public:
    using CUserTrimDlg::CUserTrimDlg;
    // Left empty, it stands for a popup closed without a value.
    std::optional<double> answer;
    int captures = 0;
    int preparations = 0;
    bool prepared = true;

protected:
    // Adds one read of block 2 ahead of the download's own commands. PreludeSteps has to agree
    // with the number of commands sent here, because the progress total includes them.
    bool DownloadPrelude() override { return ReadBlock(2, 0); }
    int PreludeSteps() const override { return 1; }
    // Differs from the default mask 0xC3 in two bits: 0x3D & 0xC5 leaves 0x05, where 0x3D & 0xC3
    // leaves 0x01.
    std::uint8_t ClearMask() const override { return 0xC5; }
    // Each code goes out in front of the float at the same position in a point's block, so the
    // order matters.
    std::array<std::uint8_t, 3> PairCodes() const override { return {1, 2, 3}; }
    // Must stay the inverse of StoredValue for each column. If only one of the two skipped the
    // conversion, a collected value read and sent back would be off by a factor of 1000.
    double ShownValue(Column column, double stored) const override {
        return column == Column::Collected ? stored : CUserTrimDlg::ShownValue(column, stored);
    }
    std::optional<float> StoredValue(Column column, float shown) const override {
        return column == Column::Collected ? std::optional<float>(shown) : CUserTrimDlg::StoredValue(column, shown);
    }
    // Counts the call before answering, so a refusal is counted too.
    bool PrepareCapture() override {
        ++preparations;
        return prepared;
    }
    std::optional<double> Capture() override {
        ++captures;
        return answer;
    }
};

// The standard page with a scripted popup.
class OneValueTrim : public CUserTrimDlg {
public:
    using CUserTrimDlg::CUserTrimDlg;
    int captures = 0;

protected:
    std::optional<double> Capture() override {
        ++captures;
        return 1.0;
    }
};

// Sets the options to values that differ visibly from the defaults, so a test can tell from the
// page or the sent bytes which of the two was used.
UserTrimOptions ElevenForm() {
    UserTrimOptions o;
    o.rows = ElevenRows();
    // As twelfth row it must not count: RowCount stays 11 and the log gets one note, the figure
    // given in kForms.
    o.rows.push_back({kMissingControl, 19085, 19081});   // not in the template: noted, left out
    o.mostReadPoints = 16;
    o.tooManyPointsText = "校准点数不合理!";
    // Stored values are multiplied by 0.001 to be shown and divided by it to be sent: 10000 shows
    // as 10, and a typed 10 goes out as 10000.
    o.conversion = plugin::ScaledConversion(0.001);
    // The prefix takes a two-digit row number from 00 to 10, which gives eleven keys.
    o.pointFile = UserTrimPointFile{"DEMARCATEFLUX", 11};
    // Upper limit first, then lower.
    o.spreadPreset = std::array<float, 2>{100.0f, 0.0f};
    // The mask 0xC3 belongs to the cancel button alone and is separate from ClearMask's 0xC5. It
    // has to drop bit 0x04, which 0xC5 would keep, or the read-back would still find a
    // calibration. The list holds the blocks written after the flags.
    o.cancel = UserTrimCancel{kCancelButton, "是否取消用户校准?", "警告", "取消用户校准失败!", "错误", 0xC3, {255}};
    o.specialUnitText = "校准单位不能是Specal,建议更改主变量单位为mm";
    o.specialUnitLabel = "KPa";
    return o;
}

struct FormCase {
    const char* what;
    UserTrimOptions options;
    std::vector<std::string> modules;
    plugin::PageFactory factory;
    // Rows the page really has, not the rows listed in the options: the family lists twelve and
    // has eleven.
    int rows;
    // Log lines expected when the window is made, one for each row left out.
    std::size_t notes;
};
// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

// The order counts: the point-file suite picks the family's form as kForms[1]. The array also has
// to stand before the instantiations below, which copy from it during static initialisation.
const FormCase kForms[] = {
    {"Default", UserTrimOptions{}, {"pages", "framework"}, &plugin::MakePage<OneValueTrim>, 5, 0},
    {"ElevenRows", ElevenForm(), {kElevenModule, "pages", "framework"}, &plugin::MakePage<FamilyTrim>, 11, 1},
};

class UserTrimFormTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<FormCase> {
protected:
    // GetParam can be used this early because it is static and GoogleTest sets the parameter
    // before it constructs the fixture.
    UserTrimFormTest()
        : PageHarness(PageSetup{{7, 1, P::kDialogId, "CUserTrimDlg", GetParam().factory, plugin::HideRule::WhenVisible,
                                 plugin::PageOptions::Of(GetParam().options)},
                                GetParam().modules,
                                "Kestrin_RP"}) {
        // Registered for both cases, but the default form does not name this module in its list
        // and so keeps the standard template.
        ui::RegisterTemplates(kElevenModule, ElevenTemplate());
    }
    // Tells the forms apart by row count, so a further form with eleven rows would be taken for
    // the family's.
    bool Family() const { return GetParam().rows == 11; }
    // A cast to the wrong page type throws std::bad_cast, which fails the test at once.
    P& Trim() { return dynamic_cast<P&>(Page()); }
    // Sets the sink after Open and before the test calls Show, so the notes written while the
    // window is made are caught and lines from Open itself are not.
    void OpenLogged(const std::function<void(InstrumentState&)>& setup = {}) {
        Open(setup);
        ThePlugin().SetLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
    // Answers the next plug-in box with `button`, keeping its text.
    void AnswerBox(int button) {
        // Queues the answer, so it has to be called before the click that brings up the box. The
        // text is read first because the click ends the box.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, button);
        });
    }
    std::vector<CommandBytes> Sent() { return SentWithData(Instrument()); }
    std::vector<std::string> log;
    std::vector<std::string> boxTexts;
};

TEST_P(UserTrimFormTest, AnUncalibratedReadBackReadsEveryRow) {
    const int rows = GetParam().rows;
    OpenLogged([rows](InstrumentState& s) {
        // Flags without bit 0x04 mean no user calibration.
        StoreBlock(s, 0, 0x01, 0);
        for (int i = 0; i < rows; ++i) StoreBlock(s, 5, static_cast<std::uint8_t>(i), 0, i + 0.5f, 1000.0f * i);
    });
    Show();
    EXPECT_EQ(Trim().RowCount(), rows);
    Instrument().ClearRecords();
    ui::test::Click(Page(), P::kReadButton);
    // Two reads come before one read for each row: 7 commands on the default form, 13 on the
    // family's. The progress total below counts only the rows.
    EXPECT_EQ(Instrument().Commands(), std::vector<int>(static_cast<std::size_t>(2 + rows), 202));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{rows}));
    // The default's last row has index 4, giving 4 + 0.5 and 4 × 1000. The family's has index 10,
    // giving 10.5 and 10000 × 0.001 = 10.
    const UserTrimRow& last = Trim().TableRow(rows - 1);
    // The family's form shows the standard ×0.001 and the collected value as held.
    EXPECT_EQ(Shown(last.collected), Family() ? "10.5000" : "4.50000");
    EXPECT_EQ(Shown(last.standard), Family() ? "10.0000" : "4000.000");
    EXPECT_FALSE(Page().Item(last.collected).IsEnabled());
    EXPECT_EQ(log.size(), GetParam().notes) << "noted once, when the window is made";
    Show();
    EXPECT_EQ(log.size(), GetParam().notes);
}

TEST_P(UserTrimFormTest, ACalibrationOfEveryRowOpensThemAll) {
    const int rows = GetParam().rows;
    OpenLogged([rows](InstrumentState& s) {
        // Bit 0x04 marks the instrument as calibrated, and block 3 then holds the number of
        // points.
        StoreBlock(s, 0, 0x04, 0);
        StoreBlock(s, 3, static_cast<std::uint8_t>(rows), 0);
        for (int i = 0; i < rows; ++i) StoreBlock(s, 5, static_cast<std::uint8_t>(i), 0, i + 1.0f, 10.0f * i);
    });
    Show();
    ui::test::Click(Page(), P::kReadButton);
    // The list begins at two points, so five points are index 3 and eleven are index 9.
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), rows - 2);
    for (int i = 0; i < rows; ++i) {
        EXPECT_TRUE(Page().Item(Trim().TableRow(i).collected).IsEnabled()) << i;
        EXPECT_TRUE(Page().Item(Trim().TableRow(i).acquire).IsEnabled()) << i;
    }
    EXPECT_EQ(Shown(P::kInfo), "已经过" + std::to_string(rows) + "点用户校准");
}

TEST_P(UserTrimFormTest, ACountPastTheMostPoints) {
    // Default: 17 points read as five; the family's form refuses past 16.
    OpenLogged([](InstrumentState& s) {
        StoreBlock(s, 0, 0x04, 0);
        // Seventeen is one past the family's limit of 16 and past what either form has rows for.
        // All seventeen points are stored, so the smaller number of reads comes from the page and
        // not from missing data.
        StoreBlock(s, 3, 17, 0);
        for (std::uint8_t i = 0; i < 17; ++i) StoreBlock(s, 5, i, 0, i + 1.0f, 10.0f * i);
    });
    Show();
    Instrument().ClearRecords();
    if (Family()) ui::test::ExpectMessageBox(ui::kIdOk, "校准点数不合理!");
    ui::test::Click(Page(), P::kReadButton);
    // The family stops after the two reads that tell it the count. The default goes on with its
    // five rows, 2 + 5 = 7. Neither selects an entry in the count list.
    EXPECT_EQ(Instrument().Commands().size(), Family() ? 2u : 7u);
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), -1);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_P(UserTrimFormTest, TheDownloadTakesTheFormsSteps) {
    OpenLogged([](InstrumentState& s) {
        StoreBlock(s, 0, 0x3D, 0x03);
        // Gives the family's prelude a block 2 to read; the default form does not ask for it.
        StoreBlock(s, 2, 0, 0);
    });
    Show();
    // Index 0 means two points.
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 0));
    for (int i = 0; i < 2; ++i) {
        Page().SetItemText(Trim().TableRow(i).collected, std::to_string(i + 1));
        Page().SetItemText(Trim().TableRow(i).standard, std::to_string((i + 1) * 10));
    }
    Instrument().ClearRecords();
    // The left button agrees to the question that comes before the download.
    AnswerBox(controls::kMessageBoxLeftId);
    ui::test::Click(Page(), P::kDownloadButton);
    std::vector<CommandBytes> expected;
    if (Family()) {
        // The prelude's read comes first. The typed standards 10 and 20 go out as 10000 and 20000
        // by the 0.001 conversion, while the collected 1 and 2 go out as typed.
        expected = {
            {202, Block202(2)},
            {202, Block202(0)},
            {201, Block201(0, 0x3D & 0xC5, 0x03)},
            {201, Block201(3, 2, 0)},
            {201, Block201Units(5, 0, 0, {{{1, 1.0f}, {2, 10000.0f}, {3, 0.0f}}})},
            {201, Block201Units(5, 1, 0, {{{1, 2.0f}, {2, 20000.0f}, {3, 0.0f}}})},
        };
    } else {
        expected = {
            {202, Block202(0)},
            {201, Block201(0, 0x3D & 0xC3, 0x03)},
            {201, Block201(3, 2, 0)},
            {201, Block201(5, 0, 0, std::array<float, 3>{1.0f, 10.0f, 0.0f})},
            {201, Block201(5, 1, 0, std::array<float, 3>{2.0f, 20.0f, 0.0f})},
        };
    }
    // The masks give 0x05 for the family and 0x01 for the default. Once 0x04 is set again both end
    // at 0x05, so only the first flags write shows which mask was used.
    const std::uint8_t kept = Family() ? (0x3D & 0xC5) : (0x3D & 0xC3);
    expected.push_back({202, Block202(0)});
    // The second byte falls from 0x03 to 0x01: collected values and standards rise together, so
    // the direction bit 0x02 is cleared.
    expected.push_back({201, Block201(0, kept | 0x04, 0x01)});
    expected.push_back({201, Block201(251, 0, 0)});
    expected.push_back({201, Block201(255, 0, 0)});
    EXPECT_EQ(Sent(), expected);
    // One step for each command, the prelude included: 10 for the family, 9 for the default.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{Family() ? 10 : 9}));
}

TEST_P(UserTrimFormTest, ResetShowsThePresetLimitsAndTheSpecialUnitTexts) {
    OpenLogged([](InstrumentState& s) {
        // Unit 253 is the one IsPvUnitSpecial reports as special.
        s.rangeUnit = 253;
        s.lowerRange = -5.0f;
        s.upperRange = 50.0f;
    });
    Show();
    // The default shows the instrument's own range, -5 to 50. The family's preset takes its place
    // whatever the instrument holds.
    EXPECT_EQ(Shown(P::kUpper), Family() ? "100.000" : "50.000");
    EXPECT_EQ(Shown(P::kLower), Family() ? "0.000" : "-5.000");
    if (!Family()) {   // the family's template has no unit fields
        EXPECT_EQ(Shown(P::kCollectedUnit), "kPa");
    }
    // No count has been chosen, yet the unit's box still appears, so the unit is checked before
    // the count.
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kDownloadButton);
    EXPECT_EQ(boxTexts, (std::vector<std::string>{GetParam().options.specialUnitText}));
}

TEST_P(UserTrimFormTest, TheStepBeforeThePopup) {
    OpenLogged();
    Show();
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 0));
    // Without a standard value in its row, an acquisition ends in a warning before it reaches the
    // preparation or the popup.
    Page().SetItemText(Trim().TableRow(0).standard, "10");
    if (!Family()) {
        ui::test::Click(Page(), Trim().TableRow(0).acquire);
        EXPECT_EQ(dynamic_cast<OneValueTrim&>(Page()).captures, 1);
        return;
    }
    auto& family = dynamic_cast<FamilyTrim&>(Page());
    // The answer is in place before the refused attempt, so a capture count of zero can only come
    // from the refusal.
    family.answer = 3.25;
    family.prepared = false;
    ui::test::Click(Page(), Trim().TableRow(0).acquire);
    EXPECT_EQ(family.preparations, 1);
    EXPECT_EQ(family.captures, 0) << "a refused preparation opens no popup";
    family.prepared = true;
    ui::test::Click(Page(), Trim().TableRow(0).acquire);
    EXPECT_EQ(family.captures, 1);
    // The captured value reaches the collected field without the 0.001 factor.
    EXPECT_EQ(Shown(Trim().TableRow(0).collected), "3.25000");
}

TEST_P(UserTrimFormTest, TheCancelButtonAsksThenClearsTheFlags) {
    OpenLogged([](InstrumentState& s) {
        // 0x3C already contains 0x04, so the flags are 0x3D; masking with 0xC3 leaves 0x01, which
        // reads back as not calibrated.
        StoreBlock(s, 0, 0x3C | 0x04 | 0x01, 0x02);
        StoreBlock(s, 3, 2, 0);
    });
    Show();
    Instrument().ClearRecords();
    if (!Family()) {
        EXPECT_FALSE(Page().Item(kCancelButton)) << "the standard template has none";
        return;
    }
    // Answering no must leave the instrument untouched, without even the read of the flags.
    ui::test::ExpectMessageBox(ui::kIdNo, "是否取消用户校准?");
    ui::test::Click(Page(), kCancelButton);
    EXPECT_TRUE(Instrument().Commands().empty());
    ui::test::ExpectMessageBox(ui::kIdYes, "是否取消用户校准?");
    ui::test::Click(Page(), kCancelButton);
    const std::vector<CommandBytes> sent = Sent();
    // Guards the indexing below, since a shorter list would be read past its end.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(sent[1], (CommandBytes{201, Block201(0, (0x3C | 0x04 | 0x01) & 0xC3, 0x02)}));
    EXPECT_EQ(sent[2], (CommandBytes{201, Block201(255, 0, 0)}));
    // Then the read-back.
    EXPECT_EQ(sent.size(), 3u + 2u + 11u);
    EXPECT_EQ(Shown(P::kInfo), P::kNotCalibratedText);
    // A failure: the error box, no read-back.
    Instrument().Model().refusals.refuse(201, sim::rc::kInvalidSelection, 1);
    Instrument().ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdYes, "是否取消用户校准?");
    ui::test::ExpectMessageBox(ui::kIdOk, "取消用户校准失败!");
    ui::test::Click(Page(), kCancelButton);
    // The flags are read and their write is refused. Neither block 255 nor a read-back follows.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201}));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_P(UserTrimFormTest, ThePointFileKeepsTheStandardTexts) {
    // The process id keeps tests running in parallel from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("tavrix_usertrim_" + std::to_string(::getpid()) + ".txt");
    fs::remove(file);
    OpenLogged();
    Show();
    // Index 1 means three points, so rows 3 to 10 stay without a standard value.
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 1));
    for (int i = 0; i < 3; ++i) Page().SetItemText(Trim().TableRow(i).standard, std::to_string(i * 50));
    if (!Family()) {
        // No file on the standard form: its template has no such buttons.
        EXPECT_FALSE(Page().Item(P::kSavePointsButton));
        // Called directly, as there is no button to click. Without a point file in the options it
        // must write nothing.
        Trim().SaveCalPoints();
        EXPECT_FALSE(fs::exists(file));
        return;
    }
    ui::test::ExpectFileDialog(file.string());
    ui::test::Click(Page(), P::kSavePointsButton);
    const auto doc = ini::IniDocument::Load(file);
    ASSERT_TRUE(doc);
    // The count's key comes first, then one key for each of the eleven rows, padded to two digits,
    // used or not.
    std::vector<std::string> keys{"TRIMPOINT"};
    for (int i = 0; i < 11; ++i) keys.push_back("DEMARCATEFLUX" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(doc->Keys("USERDATASTATE"), keys);
    // The field's text is saved as typed: the conversion would have made 100000 of it.
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEFLUX02"), "100");
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEFLUX10"), "");
    // Loaded into a fresh page: three rows filled and opened, no collected values.
    Show();
    ui::test::ExpectFileDialog(file.string());
    ui::test::Click(Page(), P::kLoadPointsButton);
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), 1);
    EXPECT_EQ(Shown(Trim().TableRow(2).standard), "100");
    EXPECT_TRUE(Page().Item(Trim().TableRow(2).acquire).IsEnabled());
    // Only the three rows of the saved count are opened; the fourth stays closed.
    EXPECT_FALSE(Page().Item(Trim().TableRow(3).standard).IsEnabled());
    EXPECT_EQ(Shown(Trim().TableRow(0).collected), "");
    fs::remove(file);
}

// The forms that keep a point file (the standard form has none).
class UserTrimPointFileTest : public UserTrimFormTest {};

// A point file gone since the dialog, or a folder in its place: named, and
// the page keeps what it showed.
TEST_P(UserTrimPointFileTest, APointFileThatCannotBeReadNamesItselfAndLeavesThePage) {
    // A folder under a file's name exists but cannot be read as a file, so a check for existence
    // alone would not catch it.
    const fs::path folderFile = fs::temp_directory_path() / ("tavrix_usertrim_dir_" + std::to_string(::getpid()) + ".txt");
    fs::create_directories(folderFile);
    const fs::path gone = fs::temp_directory_path() / ("tavrix_usertrim_gone_" + std::to_string(::getpid()) + ".txt");
    fs::remove(gone);
    // Each path gets a freshly opened page, so the second does not see what the first left behind.
    for (const fs::path& file : {gone, folderFile}) {
        SCOPED_TRACE(file.filename().string());
        OpenLogged();
        Show();
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 1));
        // These texts are not numbers, so finding "typed 2" afterwards shows that the field was
        // neither converted nor rewritten.
        for (int i = 0; i < 3; ++i) Page().SetItemText(Trim().TableRow(i).standard, "typed " + std::to_string(i));
        // The fixture lives through both rounds, and the first round's text would otherwise still
        // be in the list.
        boxTexts.clear();
        AnswerBox(controls::kMessageBoxMiddleId);
        ui::test::ExpectFileDialog(file.string());
        ui::test::Click(Page(), P::kLoadPointsButton);
        // The message gives the file's name without its folder.
        EXPECT_EQ(boxTexts, (std::vector<std::string>{"文件 " + file.filename().string() + " 无法读取"}));
        EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), 1);
        EXPECT_EQ(Shown(Trim().TableRow(2).standard), "typed 2");
        EXPECT_TRUE(Page().Item(Trim().TableRow(2).standard).IsEnabled());
    }
    fs::remove_all(folderFile);
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Options, UserTrimFormTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.what); });
// Only the family's form runs here. The tests of the base fixture are not repeated, because
// GoogleTest registers them under the base suite's name.
INSTANTIATE_TEST_SUITE_P(Options, UserTrimPointFileTest, ::testing::Values(kForms[1]),
                         [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace tvx::pages
