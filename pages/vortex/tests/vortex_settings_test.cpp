// Page 9.1 of Galvent, Hostrane and Ilvarin in-process at their entries of
// the room's profiles against their simulated instruments: the show, the
// low-flow cut-off's checks, its start and each plug-in's cancel, write
// protection, the backup's question, and the instrument record compared
// with the golden files of pages/vortex/tests/golden (UTF-8, CR LF, the
// time line aside) or line by line where a read fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "controls/message_box.h"
#include "level/level_commands.h"
#include "plugin_tests/golden_text.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/vortex/float_table.h"
#include "tvx/pages/vortex/vortex_settings_dlg.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/test.h"
#include "vortex/vortex_commands.h"
#include "tavrix_rights.h"

namespace vortex_settings_test {
namespace {

namespace fs = std::filesystem;
namespace simvortex = tvx::sim::vortex;
using S = tvx::pages::vortex::CSettingsDlg;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::InstrumentSetup;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using tvx::plugin::testing::StoreBlock;
using tvx::sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;

// What sets one plug-in apart in these tests. The profile is held as a function, so the constants
// below keep an address only and no profile is built during static initialisation.
struct VortexPlugin {
    const char* word;
    const char* model;
    tvx::plugin::PluginProfile (*profile)();
};

// Each plug-in has its own builder and takes its name as the argument. These wrappers give the
// three one signature, which the pointer in VortexPlugin needs.
tvx::plugin::PluginProfile GalventProfile() { return tvx::pages::vortex::Profile("Galvent"); }
tvx::plugin::PluginProfile HostraneProfile() { return tvx::pages::vortex::FloatProfile("Hostrane"); }
tvx::plugin::PluginProfile IlvarinProfile() { return tvx::pages::vortex::LineVortexProfile("Ilvarin"); }

const VortexPlugin kGalvent{"Galvent", "galvent", &GalventProfile};
const VortexPlugin kHostrane{"Hostrane", "hostrane", &HostraneProfile};
const VortexPlugin kIlvarin{"Ilvarin", "ilvarin", &IlvarinProfile};

// Builds the harness's setup from the plug-in's own entry for page 9.1. The result of Find is
// dereferenced at once, so a profile without that entry cannot be used here.
PageSetup SettingsEntry(const VortexPlugin& plugin) {
    const tvx::plugin::PluginProfile p = plugin.profile();
    return {*p.Find(9, 1), p.resourceModules, plugin.word, plugin.model, 0, p.decoder, p.units};
}

// The two bytes that open the data of each request built here; a backup consists of nothing else.
Bytes Guard() { return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}; }

// Block 10's write: the percent unit and `value`, 20 bytes.
Bytes Threshold201(float value) {
    // The layout is guard (2), block, two zeros and unit (4), then the value as a big-endian float
    // (4). For 5.0 the bytes after the guard are 0A 00 00 39 40 A0 00 00, and ten zeros fill up
    // the 20.
    Bytes b = Guard();
    for (std::uint8_t x : {10, 0, 0, 57}) b.push_back(x);
    Bytes v(4);
    tvx::hart::PutFloatBE(v.data(), value);
    b.insert(b.end(), v.begin(), v.end());
    b.resize(20, 0);
    return b;
}

// `command` answered with code 2 when `refused` says so (every time else).
void Refuse(tvx::plugin::testing::ModelHost& host, int command,
            std::function<bool(const tvx::sim::Request&)> refused = {}) {
    // A reference into the model: assigning its handler changes how the running instrument
    // answers.
    auto& entry = host.Model().commands[static_cast<std::size_t>(command)];
    // Copied before the handler is replaced, so that requests not refused still get the normal
    // answer.
    const tvx::sim::CommandHandler answer = entry.handler;
    // Both functions are captured by value because the handler outlives this call. A predicate
    // that counts must hold its counter by reference, and that counter must live as long as the
    // requests do.
    entry.handler = [answer, refused](InstrumentState& s, const tvx::sim::Request& r) {
        if (!refused || refused(r)) return tvx::sim::Reply{.responseCode = 2};
        return answer(s, r);
    };
}
std::function<bool(const tvx::sim::Request&)> BlockIs(std::uint8_t block) {
    // The block number is the third data byte, behind the two guard bytes. The length is tested
    // first, so a shorter request is not matched and goes to the normal answer.
    return [block](const tvx::sim::Request& r) { return r.data.size() > 2 && r.data[2] == block; };
}

// An instrument with the cut-off on at 5 % and the other flags `calFlags`.
void CutoffOn(InstrumentState& s, std::uint8_t calFlags = 0x00) {
    // The cut-off is bit 0x10 of the option byte: 0x13 has it, 0x03 does not.
    tvx::sim::level::SetCalFlags(s, calFlags, 0x13);
    StoreBlock(s, 10, 0, 0, 5.0f);
}
// `n` user-calibration points in blocks 3 and 5 (and bit 0x04 of block 0).
void UserPoints(InstrumentState& s, int n) {
    tvx::sim::level::SetCalFlags(s, 0x04, 0x13);
    // Block 3 takes the full `n`, even where fewer points are stored below.
    StoreBlock(s, 3, static_cast<std::uint8_t>(n), 0);
    // At most 16 points are stored. Point 0 is 100 with 1.00 and point 6 is 700 with 1.06; for `n`
    // = 20 the count says 20 while the points end at index 15.
    for (int i = 0; i < n && i < 16; ++i)
        StoreBlock(s, 5, static_cast<std::uint8_t>(i), 0, 100.0f * static_cast<float>(i + 1),
                   1.0f + 0.01f * static_cast<float>(i));
}

// Shared ground of all the fixtures here: it opens page 9.1 of one plug-in, scripts the boxes and
// the file dialog ahead of the click that brings them up, and reads the saved record back.
class VortexSettingsHarness : public PageHarness {
protected:
    explicit VortexSettingsHarness(const VortexPlugin& plugin) : PageHarness(SettingsEntry(plugin)) {}

    // Opens with the given instrument state, shows the page and forgets the traffic of the show. A
    // test that checks the show's own reads therefore calls Open() and Show() itself.
    void ShowWith(const InstrumentSetup& setup = {}) {
        Open(setup);
        Show();
        Instrument().ClearRecords();
    }
    // The cast to a reference throws if the harness holds some other page, so no test goes on with
    // the wrong one.
    S& Settings() { return dynamic_cast<S&>(Page()); }
    // The assertion ends only this helper, not the calling test, which goes on after a failed
    // click.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    void Type(int id, const std::string& text) { Page().Item(id).SetText(text); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    // 0 is cut-off on, 1 is off, and -1 means that nothing is chosen.
    int Choice() { return Page().GetCombo(S::kCutoffChoice).GetCurSel(); }
    std::vector<CommandBytes> SentNow() { return tvx::plugin::testing::SentWithData(Instrument()); }
    // The plug-in's next box left by `button` (0: Escape, -1: the close box),
    // its text kept.
    void AnswerBox(int button) {
        // Only registers the answer; it runs when the box opens, inside the click. So it is called
        // before the click, once for each box expected, in the order in which they come.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            // Kept while the box still exists; after the button its controls can no longer be
            // read.
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else if (button < 0) ui::test::CloseBox(box.GetWindow());
            else ui::test::Click(box, button);
        });
    }
    // Presses `button` with one plain box of `text` expected.
    void PressRefused(int button, const std::string& text) {
        // The list of boxes also holds those shown earlier, so the check is for exactly one more
        // than before.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(button);
        const auto shown = ui::test::MessageBoxes();
        ASSERT_EQ(shown.size(), before + 1) << text;
        EXPECT_EQ(shown.back().text, text);
    }
    fs::path RecordFile() const { return fs::path(folder.Path()) / "record.txt"; }
    // The record saved from 19001 into `file`.
    std::string SaveRecord(const fs::path& file) {
        // The file dialog opens inside the click, so its answer has to be ready first.
        ui::test::ExpectFileDialog(file.string());
        Click(S::kSave);
        // Binary, so that the CR LF ends arrive as written. A file that does not exist gives an
        // empty string.
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string SaveRecord() { return SaveRecord(RecordFile()); }
    // With TVX_UPDATE_GOLDEN set the record becomes the golden file (to
    // be read through before it is committed).
    void ExpectGolden(const std::string& record, const std::string& name) {
        // In this mode nothing is compared: the file is overwritten and the check returns, so a
        // run with the variable set proves nothing about the record.
        if (std::getenv("TVX_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(fs::path(VORTEX_GOLDEN_DIR) / name, std::ios::binary) << record;
            return;
        }
        const std::string golden = plugin_tests::GoldenText(VORTEX_GOLDEN_DIR, name);
        // The record's time line is brought to the golden file's before the comparison, as it
        // differs from run to run.
        EXPECT_EQ(plugin_tests::AtGoldenTime(record, golden), golden) << name;
    }
    static bool Has(const std::string& record, const std::string& line) {
        // The line end is part of the search. "小流量切除：" is thus found only where nothing follows
        // the colon, which is how the tests below prove that a value was left out.
        return record.find(line + "\r\n") != std::string::npos;
    }
    // The plain boxes' texts in the order shown. Comparing the whole list also proves that no
    // second box came.
    std::vector<std::string> SavedBoxes() {
        std::vector<std::string> texts;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes()) texts.push_back(b.text);
        return texts;
    }

    // A program folder of the test's own, where the records are saved.
    tvx::plugin::testing::PrivateProgramFolder folder;
    // Filled by AnswerBox() and not emptied by a new show, so a test that loops clears it itself.
    std::vector<std::string> boxes;
};

// What holds for all three plug-ins alike; where they differ, the suites further down have their
// own tests.
class EverySettingsTest : public VortexSettingsHarness, public ::testing::WithParamInterface<VortexPlugin> {
protected:
    EverySettingsTest() : VortexSettingsHarness(GetParam()) {}
};

TEST_P(EverySettingsTest, TheShowReadsBlocksZeroAndTenAndTheListFollowsTheState) {
    struct Case {
        const char* what;
        std::uint8_t option;
        int choice;
        bool open;
    };
    // The two option bytes differ in bit 0x10 alone: 0x13 selects entry 0 and opens the value,
    // 0x03 selects entry 1 and closes it.
    for (const Case& c : {Case{"on", 0x13, 0, true}, Case{"off", 0x03, 1, false}}) {
        SCOPED_TRACE(c.what);
        Open([&](InstrumentState& s) {
            tvx::sim::level::SetCalFlags(s, 0x00, c.option);
            // Block 10 holds the threshold. The same 7.25 stands in both cases, so the value must
            // be shown even while the cut-off is off.
            StoreBlock(s, 10, 0, 0, 7.25f);
        });
        Show();
        // Two reads, one for each block, and the same number of progress steps.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Shown(S::kCutoffValue), "7.250");
        EXPECT_EQ(Choice(), c.choice);
        EXPECT_EQ(Enabled(S::kCutoffValue), c.open);
        EXPECT_EQ(Shown(S::kFactoryHint), "(发送阻尼8046即可恢复出厂设置)");
        EXPECT_EQ(Shown(S::kRangeHint), "设置小流量值的范围为0%～20%");
        // The choice opens or closes the value and keeps its text.
        ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), c.open ? 1 : 0));
        // The choice just made is the opposite one, so the field's state must have turned over.
        EXPECT_EQ(Enabled(S::kCutoffValue), !c.open);
        EXPECT_EQ(Shown(S::kCutoffValue), "7.250");
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
    }
}

TEST_P(EverySettingsTest, UnderWriteProtectionOnlyTheSaveStaysOpen) {
    // The protection as the record holds it from another page's read.
    Open([](InstrumentState& s) { CutoffOn(s); });
    // Set between Open() and Show(): the show sends only the two block reads, so it takes the
    // protection from the transport's record and not from the instrument.
    tvx::hart::PluginTransport().Record().writeProtect = 1;
    Show();
    // The backup is closed as well, since it makes the instrument store data. Saving the record
    // only reads, so it stays open.
    for (int id : {S::kCutoffChoice, S::kWriteCutoff, S::kBackup, S::kCutoffValue}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(S::kSave));
}

TEST_P(EverySettingsTest, WriteUnchangedSendsAndShowsNothing) {
    ShowWith([](InstrumentState& s) { CutoffOn(s); });
    // Neither the list nor the value was touched, so the press ends before the first read, without
    // a box.
    Click(S::kWriteCutoff);
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(EverySettingsTest, TheBackupGoesOutOnlyOnGoOn) {
    struct Case {
        const char* what;
        int button;
        bool sent;
    };
    // Four ways to leave the question. Only the left button agrees; Escape and the close box count
    // as a refusal, just as the right button does.
    for (const Case& c : {Case{"退出", controls::kMessageBoxRightId, false}, Case{"Escape", 0, false},
                          Case{"close box", -1, false}, Case{"确定", controls::kMessageBoxLeftId, true}}) {
        SCOPED_TRACE(c.what);
        ShowWith();
        AnswerBox(c.button);
        Click(S::kBackup);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back(), "确定要把当前数据备份到仪表吗？");
        // The list lives as long as the test, and the next round expects exactly one box again.
        boxes.clear();
        // The request carries the two guard bytes and no more.
        if (c.sent) EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{240, Guard()}}));
        else EXPECT_TRUE(Instrument().Commands().empty());
    }
}

TEST_P(EverySettingsTest, ARefusedBackupShowsTheFailureBox) {
    ShowWith();
    Refuse(Instrument(), 240);
    // Two answers in order: the first agrees to the question, the second leaves the failure box
    // that the refusal brings.
    AnswerBox(controls::kMessageBoxLeftId);
    AnswerBox(controls::kMessageBoxMiddleId);
    Click(S::kBackup);
    ASSERT_EQ(boxes.size(), 2u);
    // A single 240: after the refusal the backup is not tried again by itself.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{240}));
}

TEST_P(EverySettingsTest, AFileThatCannotBeWrittenIsToldBeforeAnythingIsSentAndAnOldOneStays) {
    ShowWith();
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    // The folder does not exist, so the file cannot be created. The empty command list below shows
    // that this comes out before the long read of the instrument starts.
    SaveRecord(fs::path(folder.Path()) / "no such folder" / "record.txt");
    EXPECT_TRUE(Instrument().Commands().empty());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, S::kSaveFailedText);

    // A save whose file cannot be replaced keeps the file as it was.
    if (::geteuid() == 0) {
        // Root may write into a folder whatever its permissions say, so the refusal would not
        // come.
        TAVRIX_SKIP_WITH_RIGHTS("run unprivileged to see the refusal");
    }
    const fs::path locked = fs::path(folder.Path()) / "locked";
    fs::create_directories(locked);
    { std::ofstream(locked / "record.txt") << "earlier record"; }
    // Takes away the right to write in the folder, while the old file itself can still be written.
    // The refusal expected below therefore depends on the save putting a new file in the old one's
    // place instead of writing into it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    Instrument().ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    // SaveRecord() reads the file back after the click, so this is what the failed save has left
    // there.
    const std::string kept = SaveRecord(locked / "record.txt");
    // Given back before the checks, so that the folder can be cleaned up whatever they find.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(kept, "earlier record");
    EXPECT_TRUE(Instrument().Commands().empty());
}

TEST_P(EverySettingsTest, AnInstrumentMessageIsWrittenAsItStands) {
    // The message is packed ASCII: capitals only.
    ShowWith([](InstrumentState& s) { s.message = "%S%N%D"; });
    const std::string record = SaveRecord();
    // The text looks like printf conversions. It must come out unchanged at the very start of the
    // record, so it must not be used as a format.
    EXPECT_EQ(record.rfind("        产品编号：%S%N%D\r\n", 0), 0u) << record;
}

// Three failed shows, each followed by the whole way back: empty fields, a record without a state,
// writes held back, and at last a good read after which the write goes out.
TEST_P(EverySettingsTest, AFailedReadShowsNoCutOffAndWritesNoneUntilARead) {
    // Before, the cut-off state and value of the record (or an earlier
    // read) showed as read.
    struct Case {
        const char* what;
        std::uint8_t refusedBlock;
        bool earlierShow;
    };
    // Either block failing is enough to leave both fields empty. The third case adds an earlier
    // good show, whose 5.000 must not stay behind.
    for (const Case& c : {Case{"block 0 refused", 0, false}, Case{"block 10 refused", 10, false},
                          Case{"block 10 refused after a good show", 10, true}}) {
        SCOPED_TRACE(c.what);
        Open([](InstrumentState& s) { CutoffOn(s); });
        if (c.earlierShow) {
            Show();
            ASSERT_EQ(Shown(S::kCutoffValue), "5.000");
        }
        auto& entry = Instrument().Model().commands[202];
        // The normal handler is kept here because Refuse() replaces it; it is put back once the
        // failed show has been checked.
        const tvx::sim::CommandHandler answer = entry.handler;
        Refuse(Instrument(), 202, BlockIs(c.refusedBlock));
        int failureBoxes = 0;
        // Counts the failure boxes through a reference to a variable of this round, so no script
        // may be left over when the round ends.
        ui::test::OnModal(19025, [&failureBoxes](ui::Dialog& box) {
            ++failureBoxes;
            ui::test::Click(box, 19001);
        });
        Show();
        // One box for the whole show, whichever of the two reads was refused.
        EXPECT_EQ(failureBoxes, 1) << "the read's failure";
        EXPECT_EQ(Shown(S::kCutoffValue), "");
        EXPECT_FALSE(Enabled(S::kCutoffValue));
        // No entry at all is selected: either one would claim a state that was not read.
        EXPECT_EQ(Choice(), -1);
        // The instrument answers again from here on. What is held back below is due to the page
        // not having read, and no longer to a refusal.
        entry.handler = answer;
        // The record's cut-off line without a state the show did not read.
        const std::string record = SaveRecord();
        // The record's reads now succeed, yet the line ends at its colon, since the state belongs
        // to the show that failed.
        EXPECT_TRUE(Has(record, "        小流量切除：")) << record;
        Instrument().ClearRecords();
        // With nothing chosen the press is silent, so the number of boxes is compared too.
        const std::size_t shown = ui::test::MessageBoxes().size();
        Click(S::kWriteCutoff);
        EXPECT_TRUE(Instrument().Commands().empty()) << "nothing chosen, nothing sent";
        EXPECT_EQ(ui::test::MessageBoxes().size(), shown);
        EXPECT_EQ(failureBoxes, 1);
        // A cancel chosen (the instrument's own state or not) waits for a
        // read: it would clear a threshold no read brought.
        for (int choice : {1, 0}) {
            ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), choice));
            // The value field is open only for entry 0; a cancel takes no value.
            if (choice == 0) Type(S::kCutoffValue, "6");
            ui::test::OnModal(19025, [&failureBoxes](ui::Dialog& box) {
                ++failureBoxes;
                ui::test::Click(box, 19001);
            });
            Click(S::kWriteCutoff);
            EXPECT_TRUE(Instrument().Commands().empty()) << choice;
            // One box came from the show and each held-back write adds one: 2 after the cancel, 3
            // after the start.
            EXPECT_EQ(failureBoxes, choice == 1 ? 2 : 3);
        }
        // After a read that brings them, it goes.
        Show();
        Instrument().ClearRecords();
        Type(S::kCutoffValue, "6");
        Click(S::kWriteCutoff);
        // One read of block 0, then three writes. The typed 6 differs from the stored 5, so this
        // is a real change.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201}));
        EXPECT_EQ(Shown(S::kCutoffValue), "6.000");
        // Removes scripts that were not used up; they refer to this round's counter, which is
        // about to go out of scope.
        ui::test::ClearScripts();
    }
}

// The model words serve as test names; the parameter holds a plain C string, so it is turned into
// a std::string.
INSTANTIATE_TEST_SUITE_P(VortexRoom, EverySettingsTest, ::testing::Values(kGalvent, kHostrane, kIlvarin),
                         [](const ::testing::TestParamInfo<VortexPlugin>& info) { return std::string(info.param.model); });

// ---- Galvent ----

class GalventSettingsTest : public VortexSettingsHarness {
protected:
    GalventSettingsTest() : VortexSettingsHarness(kGalvent) {}
};

TEST_F(GalventSettingsTest, TheValueIsTakenFromZeroToTwenty) {
    struct Case {
        const char* typed;
        const char* refusal;   // null: accepted
    };
    // Both ends belong to the range: 0 and 20 go out, while 20.001 and -0.5 are refused. Text that
    // is no number gets the same box as a value out of range, and an empty field has a box of its
    // own.
    for (const Case& c : {Case{"20", nullptr}, Case{"0", nullptr}, Case{"20.001", "小流量设置值不合理!"},
                          Case{"-0.5", "小流量设置值不合理!"}, Case{"abc", "小流量设置值不合理!"},
                          Case{"", "请输入数据 ！！！"}}) {
        SCOPED_TRACE(c.typed);
        ShowWith();
        ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 0));
        Type(S::kCutoffValue, c.typed);
        if (c.refusal) {
            PressRefused(S::kWriteCutoff, c.refusal);
            // A refused value stops the write before block 0 is even read.
            EXPECT_TRUE(Instrument().Commands().empty());
        } else {
            Click(S::kWriteCutoff);
            EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201}));
        }
    }
}

TEST_F(GalventSettingsTest, StartingSetsTheBitAndTheValue) {
    // Flags 0x24 and option 0x03 are values to be kept: the write has to bring back 0x24 and add
    // only the cut-off, 0x03 | 0x10 = 0x13.
    ShowWith([](InstrumentState& s) { tvx::sim::level::SetCalFlags(s, 0x24, 0x03); });
    ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 0));
    Type(S::kCutoffValue, "5.0");
    Click(S::kWriteCutoff);
    // The order counts: block 0 is read for its current flags, written back with the bit set, then
    // the threshold follows, and block 255 ends the sequence.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                    {201, Block201(0, 0x24, 0x13)},
                                                    {201, Threshold201(5.0f)},
                                                    {201, Block201(255, 0, 0)}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4}));
    // The state is the bit itself, 0x10, and not 1.
    EXPECT_EQ(Settings().CutoffState(), 0x10);
    EXPECT_EQ(Shown(S::kCutoffValue), "5.000");
    EXPECT_TRUE(Enabled(S::kCutoffValue));
}

// ---- Each plug-in's cancel ----

struct CancelCase {
    VortexPlugin plugin;
    // Only the writes are listed, since the read of block 0 comes first for each plug-in.
    std::vector<std::string> order;   // "0", "10", "255": the writes after 202 block 0
    // What block 10 of the instrument holds after the cancel, which is not always what the page
    // still shows.
    float thresholdAfter;
};

class CancelTest : public VortexSettingsHarness, public ::testing::WithParamInterface<CancelCase> {
protected:
    CancelTest() : VortexSettingsHarness(GetParam().plugin) {}
};

TEST_P(CancelTest, TheCancelWritesInThePluginsOrderAndKeepsTheShownValue) {
    // Starts with the cut-off on at 5 % and flags 0x24, so that a lost flag or a changed threshold
    // can be seen.
    ShowWith([](InstrumentState& s) { CutoffOn(s, 0x24); });
    ASSERT_TRUE(ui::test::Select(Page().Item(S::kCutoffChoice), 1));
    Click(S::kWriteCutoff);
    std::vector<CommandBytes> expected{{202, Block202(0)}};
    for (const std::string& w : GetParam().order) {
        // The bit goes and the rest stays: 0x13 becomes 0x03, and 0x24 is unchanged.
        if (w == "0") expected.push_back({201, Block201(0, 0x24, 0x03)});
        if (w == "10") expected.push_back({201, Threshold201(0.0f)});
        if (w == "255") expected.push_back({201, Block201(255, 0, 0)});
    }
    EXPECT_EQ(SentNow(), expected);
    // The read and the listed writes are one step each: 1 + 3 = 4 for Galvent and Ilvarin, 1 + 2 =
    // 3 for Hostrane.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{static_cast<int>(expected.size())}));
    EXPECT_EQ(Settings().CutoffState(), 0);
    // The page keeps 5.000 in the closed field even where 0 was just written to the instrument.
    EXPECT_EQ(Shown(S::kCutoffValue), "5.000");
    EXPECT_FALSE(Enabled(S::kCutoffValue));
    EXPECT_EQ(Choice(), 1);
    // Read from the simulated instrument's store, not from the page.
    EXPECT_FLOAT_EQ(tvx::sim::pressure::StoredCalBlock(Instrument().State(), 10).pairs[0].value,
                    GetParam().thresholdAfter);
}

// Galvent clears the threshold before the bit and Ilvarin after it. Hostrane leaves block 10
// alone, so its 5.0 survives the cancel.
INSTANTIATE_TEST_SUITE_P(VortexRoom, CancelTest,
                         ::testing::Values(CancelCase{kGalvent, {"10", "0", "255"}, 0.0f},
                                           CancelCase{kHostrane, {"0", "255"}, 5.0f},
                                           CancelCase{kIlvarin, {"0", "10", "255"}, 0.0f}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.plugin.model);
                         });

// ---- The records ----

TEST_F(GalventSettingsTest, AGasRecordWithSevenPointsMatchesItsGoldenFile) {
    ShowWith([](InstrumentState& s) {
        UserPoints(s, 7);
        StoreBlock(s, 10, 0, 0, 5.0f);
        StoreBlock(s, 11, 0, 0, 12.5f);
        // The stored record is taken, changed in one field and put back, so the other fields keep
        // the instrument's values. The vortex configuration below is handled in the same way.
        simvortex::FlowRecord f = simvortex::StoredFlowRecord(s);
        f.flowMode = 2;
        simvortex::SetFlowRecord(s, f);
        simvortex::VortexConfig v = simvortex::StoredVortexConfig(s);
        // A bore for which the record has no name: the line must say so and not be dropped.
        v.bore = 19;
        v.medium = 1;
        v.channelBits = 0x0A;
        simvortex::SetVortexConfig(s, v);
    });
    const std::string record = SaveRecord();
    // Three steps more than the nine of the uncalibrated record in the next test.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{12}));
    ExpectGolden(record, "galvent_gas_calibrated.txt");
    EXPECT_TRUE(Has(record, "        口径：未知"));
    // In a gas mode the liquid's line is left out altogether, not written empty.
    EXPECT_EQ(record.find("被测液体密度"), std::string::npos);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(GalventSettingsTest, ALiquidRecordWithoutCalibrationMatchesItsGoldenFile) {
    ShowWith();
    const std::string record = SaveRecord();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{9}));
    ExpectGolden(record, "galvent_liquid.txt");
    const std::string end = "        ----------- 用户校准----------------------------------------\r\n\r\n"
                            "                用户校准：未校准\r\n";
    // Compared at the very end of the record: after "not calibrated" no table may follow.
    EXPECT_EQ(record.substr(record.size() - end.size()), end);
}

TEST_F(GalventSettingsTest, ARefusedVortexConfigurationEndsTheRecordAfterTheTransmitter) {
    ShowWith([](InstrumentState& s) { CutoffOn(s); });
    // Without a condition every 150 is refused, so already the transmitter section has to do
    // without it.
    Refuse(Instrument(), 150);
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string record = SaveRecord();
    // One box for the whole save, and the part read so far is still written to the file.
    EXPECT_EQ(SavedBoxes(), (std::vector<std::string>{S::kSaveFailedText}));
    EXPECT_EQ(record.rfind("        产品编号：GALVENT VORTEX FLOWMETER\r\n", 0), 0u);
    // The totalizer unit comes with 150: its line stands without it.
    EXPECT_TRUE(Has(record, "        累积流量单位："));
    EXPECT_TRUE(Has(record, "        瞬时流量单位：m3/h"));
    const std::string tail = "        报警下限：0.000000 %\r\n\r\n";
    // Checked before the subtraction below; with a shorter record it would wrap round and substr
    // would throw.
    ASSERT_GE(record.size(), tail.size());
    EXPECT_EQ(record.substr(record.size() - tail.size()), tail);
}

// Only the vortex section's 150 refused: the transmitter's went through.
TEST_F(GalventSettingsTest, ARefusedSecondVortexConfigurationLeavesTheVortexLinesOut) {
    ShowWith([](InstrumentState& s) { CutoffOn(s); });
    int seen = 0;
    // Refuses the second 150 only. The counter is captured by reference, so the copies that
    // Refuse() makes of this function all count in the same variable.
    Refuse(Instrument(), 150, [&seen](const tvx::sim::Request&) { return ++seen == 2; });
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string record = SaveRecord();
    EXPECT_EQ(SavedBoxes(), (std::vector<std::string>{S::kSaveFailedText}));
    // The flow and cut-off lines, which do not need the refused answer, must still stand, and the
    // record stops right behind them.
    const std::string tail = "        流量模式：Liquid Qv\r\n\r\n        被测液体密度：0.99800 g/cm3\r\n\r\n"
                             "        小流量切除：开启\r\n\r\n        小流量切除值：5.000000 %\r\n\r\n";
    ASSERT_GE(record.size(), tail.size());
    EXPECT_EQ(record.substr(record.size() - tail.size()), tail);
    // The totalizer unit is filled in here, unlike in the test before, because the first 150 was
    // answered.
    EXPECT_TRUE(Has(record, "        累积流量单位：m3"));
}

// ---- Hostrane ----

class HostraneSettingsTest : public VortexSettingsHarness {
protected:
    HostraneSettingsTest() : VortexSettingsHarness(kHostrane) {}
};

TEST_F(HostraneSettingsTest, AGasRecordWithTwentyPointsMatchesItsGoldenFile) {
    ShowWith([](InstrumentState& s) {
        // Block 3 says 20 while UserPoints() stores only 16 points, so the golden file also
        // settles how a count above 16 is written.
        UserPoints(s, 20);
        StoreBlock(s, 10, 0, 0, 2.5f);
        simvortex::FlowRecord f = simvortex::StoredFlowRecord(s);
        f.flowMode = 2;
        f.alarmCurrentOutput = 1;
        simvortex::SetFlowRecord(s, f);
    });
    const std::string record = SaveRecord();
    // Twelve steps more than the seven of the uncalibrated liquid record below.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{19}));
    ExpectGolden(record, "hostrane_gas_calibrated.txt");
    EXPECT_EQ(record.find("被测液体密度"), std::string::npos);
    EXPECT_EQ(record.find("浮子密度"), std::string::npos);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(HostraneSettingsTest, ALiquidRecordListsTheLiquidAndTheFloatDensity) {
    ShowWith();
    const std::string record = SaveRecord();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{7}));
    // One string across four lines, so their order and the blank lines between them are checked as
    // well.
    const std::string lines = "        流量模式：Liquid Qv\r\n\r\n        被测液体密度：0.99800 g/cm3\r\n\r\n"
                              "        浮子密度：7.90000 g/cm3\r\n\r\n        小流量切除：未开启\r\n\r\n";
    EXPECT_NE(record.find(lines), std::string::npos) << record;
    EXPECT_EQ(record.find("被测气体"), std::string::npos);
}

TEST_F(HostraneSettingsTest, ARefusedFlowConfigurationWritesItsLinesWithoutValues) {
    ShowWith();
    // The refusal starts after the show, so only the save meets it.
    Refuse(Instrument(), 148);
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string record = SaveRecord();
    EXPECT_EQ(SavedBoxes(), (std::vector<std::string>{S::kSaveFailedText}));
    // Each caption stands, with the line end directly after it. The alarm current's caption has a
    // space behind its colon, which belongs to the text.
    for (const char* line : {"        累积流量单位：", "        100%量程：", "        报警电流输出： ", "        触点报警输出："})
        EXPECT_TRUE(Has(record, line)) << line;
    // The range line keeps its numbers, as it does not depend on 148.
    EXPECT_TRUE(Has(record, "        量程：0.000 ～ 16.000"));
    // The record ends after the transmitter section.
    EXPECT_EQ(record.find("浮子特性"), std::string::npos);
    const std::string tail = "        报警下限：0.000000 %\r\n\r\n";
    ASSERT_GE(record.size(), tail.size());
    EXPECT_EQ(record.substr(record.size() - tail.size()), tail);
}

TEST_F(HostraneSettingsTest, ARefusedLiquidPageWritesTheLiquidLinesWithoutValues) {
    // Before, the record's liquid and float densities (0, or an earlier
    // read's) were written as read.
    ShowWith();
    // 144 is asked for by page, and its first data byte is the page number. Only page 0 is
    // refused; an empty request is not matched, and testing for that first keeps the index valid.
    Refuse(Instrument(), 144, [](const tvx::sim::Request& r) { return !r.data.empty() && r.data[0] == 0; });
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string record = SaveRecord();
    EXPECT_EQ(SavedBoxes(), (std::vector<std::string>{S::kSaveFailedText}));
    // The units stand fixed in the lines, so only the numbers are left out; a 0 here would look
    // like a reading.
    for (const char* line : {"        流量模式：", "        被测液体密度： g/cm3", "        浮子密度： g/cm3"})
        EXPECT_TRUE(Has(record, line)) << line << "\n" << record;
}

TEST_F(HostraneSettingsTest, ARefusedPointCountWritesTheTableHeadAndNoRow) {
    // Three points are stored, so the rows would be there if the count could be read.
    ShowWith([](InstrumentState& s) { UserPoints(s, 3); });
    Refuse(Instrument(), 202, BlockIs(3));
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string record = SaveRecord();
    // The record ends with the table's head: without a count it is not known how many rows to ask
    // for.
    const std::string end = "        ----------- 用户校准----------------------------------------\r\n\r\n"
                            "        上限校准值:     采集值(Special)         校准值(%)\r\n";
    ASSERT_GE(record.size(), end.size());
    EXPECT_EQ(record.substr(record.size() - end.size()), end);
    EXPECT_EQ(SavedBoxes(), (std::vector<std::string>{S::kSaveFailedText}));
}

// ---- Ilvarin ----

class IlvarinSettingsTest : public VortexSettingsHarness {
protected:
    IlvarinSettingsTest() : VortexSettingsHarness(kIlvarin) {}
};

TEST_F(IlvarinSettingsTest, AGasQnRecordMatchesItsGoldenFile) {
    ShowWith([](InstrumentState& s) {
        CutoffOn(s);
        // Block 12 gets a value of its own, so that its line in the golden file cannot pass with a
        // default.
        StoreBlock(s, 12, 0, 0, 0.975f);
        simvortex::FlowRecord f = simvortex::StoredFlowRecord(s);
        f.flowMode = 3;
        f.fullRange = 90.0f;
        simvortex::SetFlowRecord(s, f);
        // With equal units the record could take either one without the test noticing.
        s.rangeUnit = 24;   // the range unit apart from the PV unit
    });
    const std::string record = SaveRecord();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{10}));
    ExpectGolden(record, "ilvarin_gas_qn.txt");
    // Looked for apart from the golden file, so it still holds on a run that rewrites that file.
    EXPECT_TRUE(Has(record, "        100%量程：90.000000"));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(IlvarinSettingsTest, AGasQmRecordListsTheGasLines) {
    ShowWith([](InstrumentState& s) {
        simvortex::FlowRecord f = simvortex::StoredFlowRecord(s);
        f.flowMode = 4;
        simvortex::SetFlowRecord(s, f);
    });
    const std::string record = SaveRecord();
    EXPECT_TRUE(Has(record, "        流量模式：Gas Qm"));
    // The stored float is 293.149994, and the record prints it directly with five places, so it
    // ends in 14999.
    EXPECT_TRUE(Has(record, "        被测气体温度：293.14999 Kelvin"));
    EXPECT_EQ(record.find("被测液体密度"), std::string::npos);
}

TEST_F(IlvarinSettingsTest, ARefusedVortexConfigurationLeavesOutTheDiscountAndVortexLines) {
    ShowWith();
    int seen = 0;
    // The first 150 goes through and the second is refused, the one that the discount and vortex
    // lines depend on.
    Refuse(Instrument(), 150, [&seen](const tvx::sim::Request&) { return ++seen == 2; });
    ui::test::ExpectMessageBox(ui::kIdOk, S::kSaveFailedText);
    const std::string record = SaveRecord();
    EXPECT_EQ(SavedBoxes(), (std::vector<std::string>{S::kSaveFailedText}));
    // The captions themselves must be absent, not merely their values.
    EXPECT_EQ(record.find("折扣系数"), std::string::npos);
    EXPECT_EQ(record.find("最大频率"), std::string::npos);
    // With those lines gone, the cut-off's line is the last one in the record.
    const std::string tail = "        小流量切除：未开启\r\n\r\n";
    ASSERT_GE(record.size(), tail.size());
    EXPECT_EQ(record.substr(record.size() - tail.size()), tail);
}

}  // namespace
}  // namespace vortex_settings_test
