// Galvent.so's page 7.1 loaded with dlopen against the simulated vortex
// flowmeter: the user calibration of 2 to 5 frequencies with their
// correction factors, sent and shown as typed or read; the read on
// showing, the read-back, the capture, the download, the factor file and
// the cancel of the user calibration.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"

namespace galvent_user_trim_test {
namespace {

namespace fs = std::filesystem;
namespace sim_vortex = tvx::sim::vortex;
using namespace std::chrono_literals;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Window ids of page 7.1. kCount is the combo box for the number of points: it offers 2 to 5, so
// its index is the number minus 2. kState and kPoints are the texts a read-back or a download
// fills.
constexpr int kTrimPage = 19045, kCount = 19018, kState = 19055, kPoints = 19057;
constexpr int kRead = 19000, kDownload = 19001, kSpread = 19002, kCancel = 19074, kLoad = 19134, kSave = 19135;
// The three arrays below share one index: entry i of each belongs to calibration point i. The ids
// have gaps, for example from 19017 to 19050 in kFactor, so a row's id cannot be computed from the
// first one.
constexpr std::array<int, 5> kFrequency{19011, 19012, 19013, 19014, 19015};
constexpr std::array<int, 5> kFactor{19016, 19017, 19050, 19051, 19052};
constexpr std::array<int, 5> kAcquire{19003, 19039, 19040, 19053, 19054};
// These box texts are compared in full, with their spaces, punctuation and spelling. A change to
// one of them in the plugin has to be made here as well.
constexpr const char* kPointsMissing = "请输入所选各校准点的频率值和修正系数 ! ! !";
constexpr const char* kNotMonotonic = "频率值不单调，请重新采集 ! ! !";
constexpr const char* kSpecialUnit = "校准单位不能是Specal,建议更改主变量单位为NM3/h";
constexpr const char* kFailed = "用户校准失败 ! ! !";
constexpr const char* kReadFailed = "读取数据失败 ! ! !";
constexpr const char* kNoFactor = "提示: 请先输入K系数!";

// Gives the three-decimal form the page uses for values read from the instrument, so 10.5 becomes
// "10.500". Text typed by the user or loaded from a file is expected unchanged and does not go
// through here. Anything over 31 characters would be cut by snprintf.
std::string Fixed3(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// Drives page 7.1 through its controls and compares what the simulator received with what the page
// shows. The simulator's state outlives an unload, so tests that loop over cases set what they
// need again in each pass.
class GalventUserTrimTest : public LevelFixture<> {
protected:
    GalventUserTrimTest() : LevelFixture<>(LevelPlugin{"Galvent", "galvent"}) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The folder goes last, after the base has finished with the plugin that may still use it.
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Changes the flow mode alone by writing back the stored record. It must be called before
    // Show, because the page reads the medium while it is being shown.
    void SetFlowMode(std::uint8_t mode) {
        sim_vortex::FlowRecord f = sim_vortex::StoredFlowRecord(host.State());
        f.flowMode = mode;
        sim_vortex::SetFlowRecord(host.State(), f);
    }
    // Block 0 with `flags`, block 3 with `count` and five points of
    // frequency 10.5 (i + 1) and factor 1 + i / 10.
    void StoreTable(std::uint8_t flags, std::uint8_t count, std::uint8_t options = 0) {
        // The calibrated flag is bit 0x04 of `flags`: with it the read-back shows 是, without it 否.
        StoreBlock(host.State(), 0, flags, options);
        StoreBlock(host.State(), 3, count, 0);
        // Five points are stored whatever `count` says. A read-back that ignored the count would
        // therefore show real values in rows that should stay empty.
        for (int i = 0; i < 5; ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, 10.5f * static_cast<float>(i + 1),
                       1.0f + static_cast<float>(i) / 10.0f);
    }
    static void Enter(int control, const std::string& text) { Page(kTrimPage).Child(control).SetText(text); }
    // Takes the combo index, not the number of points: Choose(0) means two points and Choose(1)
    // three.
    static bool Choose(int index) { return ui::test::Select(Page(kTrimPage).Child(kCount), index); }
    // Gives -1 while no number of points is chosen, as on a freshly shown page.
    static int Selection() { return ui::ComboBox(Page(kTrimPage).Child(kCount)).GetCurSel(); }
    static std::string At(int control) { return Shown(kTrimPage, control); }
    // Chooses the number of points from the number of factors, then types the rows: three factors
    // give index 1. There must be at least two factors and as many frequencies as factors, since
    // the loop runs over the factors and indexes both lists. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void Points(const std::vector<std::string>& frequencies, const std::vector<std::string>& factors) {
        ASSERT_TRUE(Choose(static_cast<int>(factors.size()) - 2));
        for (std::size_t i = 0; i < factors.size(); ++i) {
            Enter(kFrequency[i], frequencies[i]);
            Enter(kFactor[i], factors[i]);
        }
    }
    // Covers the boxes answered through AnswerBox. Those scripted with ExpectMessageBox are not in
    // `boxes`; the read-back test relies on that when it expects the list to be empty after such a
    // box. Without a box the result is an empty string.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }
    fs::path File(const char* name) const { return fs::path(folder->Path()) / name; }
    // The temporary stream is closed at the end of its statement, so the text is complete on disk
    // before the cache is dropped. Without the clearing, a test that rewrites the same path could
    // be served the previous text. Binary mode keeps the \r\n as given.
    static void WriteFile(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        tvx::ini::testing::ClearReadCache();
    }
    // The default "<missing>" tells a key that is absent from one that is present but empty.
    static std::string Key(const fs::path& file, const std::string& key) {
        return tvx::ini::ReadString(file, "USERDATASTATE", key, "<missing>", 256);
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(GalventUserTrimTest, ShowingReadsTheRangeAndBothMediumPagesAndShowsTheMedium) {
    const struct {
        std::uint8_t mode;
        const char* medium;
    } cases[] = {{0, "液体"}, {1, "液体"}, {2, "气体"}, {3, "气体"}};
    // Each pass loads the plugin again, because the medium is read only when the page is shown.
    // Modes 0 and 1 must give the liquid text, 2 and 3 the gas text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medium);
        SetFlowMode(c.mode);
        // The last argument keeps the commands sent while the page is being shown. Tests that
        // leave it out find Sent() empty until they press a button.
        ASSERT_TRUE(Show(7, 1, kTrimPage, true));
        // The second 144 carries the flow mode itself: mode 2 expects {144, {2}}, while mode 1
        // makes both 144 commands alike. The three commands match the three progress steps.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {144, {1}}, {144, {c.mode}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        EXPECT_EQ(At(19007), c.medium);
        for (int id : {19056, 19009, 19010}) EXPECT_EQ(At(id), "NULL") << id;
        // With no number of points chosen, the point rows are locked. The buttons that work
        // without one, and the choice itself, are open.
        for (int id : {19009, 19010, kSpread, kFactor[0], kFrequency[0], kAcquire[0]}) EXPECT_FALSE(Enabled(kTrimPage, id)) << id;
        for (int id : {kCount, kDownload, kRead, kCancel, kLoad, kSave}) EXPECT_TRUE(Enabled(kTrimPage, id)) << id;
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(At(19021), "快速输入修正系数");
        EXPECT_EQ(At(19022), "频率值：");
        EXPECT_EQ(At(19023), "修正系数：");
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventUserTrimTest, AFailedReadOnShowingShowsOneBoxAndThePageStill) {
    // The second 144 goes out after a failed first one; a failed 15 ends the reads.
    const struct {
        // `occurrence` counts within one command number, so {144, 2} refuses the second 144 and
        // lets the first one pass.
        int command, occurrence;
        std::vector<int> sent;
    } cases[] = {{15, 1, {15}}, {144, 1, {15, 144, 144}}, {144, 2, {15, 144, 144}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command * 10 + c.occurrence);
        // The page is opened by hand instead of through Show, so that the refusal and the answer
        // to the box can be set up between the plugin's start and the page's reads.
        LoadAndStart();
        // A failed ASSERT inside LoadAndStart returns only from that helper, so the test has to
        // stop itself here.
        ASSERT_FALSE(HasFatalFailure());
        host.ClearRecords();
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.command), tvx::sim::rc::kInvalidSelection, c.occurrence);
        AnswerBox();
        library->setBtnDown(7, 1);
        EXPECT_EQ(host.Commands(), c.sent);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(Page(kTrimPage).IsVisible());
        EXPECT_EQ(At(19056), "NULL");
        ASSERT_TRUE(EndAndUnload());
        // `boxes` belongs to the fixture and grows over the passes. Without this the next case
        // would count two boxes.
        boxes.clear();
    }
}

TEST_F(GalventUserTrimTest, ADownloadSendsFrequenciesAndFactorsAsTyped) {
    struct Case {
        const char* what;
        std::vector<std::string> frequencies, factors;
        std::array<float, 3> f, k;
        // Holds the direction bit expected in block 0's second byte: 0x02 for falling frequencies,
        // 0 for rising. It also serves as the condition that picks the starting value.
        std::uint8_t falling;
    };
    // Falling frequencies go out in the order typed, not sorted. The third case shows that only
    // the frequencies need an order; the factors may be 3, 1, 2.
    const Case cases[] = {
        {"rising", {"100", "200", "300"}, {"1.1", "1.2", "1.3"}, {100, 200, 300}, {1.1f, 1.2f, 1.3f}, 0x00},
        {"falling", {"300", "200", "100"}, {"1.1", "1.2", "1.3"}, {300, 200, 100}, {1.1f, 1.2f, 1.3f}, 0x02},
        {"factors in no order", {"100", "200", "300"}, {"3", "1", "2"}, {100, 200, 300}, {3, 1, 2}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored second byte starts with the direction bit opposite to the one needed: 0x11
        // for the falling case, 0x13 for the rising ones. The download has to change the bit each
        // time, so a version that just copied the byte would fail.
        StoreBlock(host.State(), 0, 0x3D, c.falling ? 0x11 : 0x13);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        Points(c.frequencies, c.factors);
        // The answer is queued before the press, because the question opens and has to be closed
        // while Press is still running.
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kTrimPage, kDownload));
        // Ten steps stand for the ten commands below: three before the points, three points and
        // four after them.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
        const std::uint8_t p2 = c.falling ? 0x11 : 0x13;
        // The first write takes the calibrated flag away: 0x3D & 0xC3 is 0x01, with the second
        // byte unchanged. The count and the points follow while the flag is off, so a download
        // that breaks off in between does not leave the instrument marked as calibrated.
        std::vector<CommandBytes> expected = {{202, Block202(0)},
                                              {201, Block201Units(0, 0x3D & 0xC3, p2)},
                                              {201, Block201Units(3, 3, 0)}};
        for (std::uint8_t i = 0; i < 3; ++i)
            expected.push_back({201, Block201Units(5, i, 0, {{{12, c.f[i]}, {12, c.k[i]}, {12, 0.0f}}})});
        expected.push_back({202, Block202(0)});
        // Only now is the flag set, 0x01 | 0x04 = 0x05, together with the direction. For the
        // falling case the second byte goes from 0x11 to 0x13, for a rising one from 0x13 to 0x11.
        expected.push_back({201, Block201Units(0, (0x3D & 0xC3) | 0x04, static_cast<std::uint8_t>((p2 & ~0x02) | c.falling))});
        expected.push_back({201, Block201Units(251)});
        expected.push_back({201, Block201Units(255)});
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(At(kState), "是");
        EXPECT_EQ(At(kPoints), "3点");
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(GalventUserTrimTest, DownloadsThatCannotGoOutSendNothing) {
    struct Case {
        const char* what;
        std::uint8_t pvUnit;
        int count;   // -1: no selection
        std::vector<std::string> frequencies, factors;
        const char* text;   // nullptr: no box at all
    };
    // The second case with unit 253 has no number of points and still gets the unit box, so the
    // unit is checked before the count. The last case fails on 20, 20: the frequencies have to
    // differ from point to point, not merely keep their direction.
    const Case cases[] = {
        {"no count", 19, -1, {}, {}, nullptr},
        {"PV unit 253", 253, 3, {"1", "2", "3"}, {"1", "1", "1"}, kSpecialUnit},
        {"PV unit 253 without a count", 253, -1, {}, {}, kSpecialUnit},
        {"an empty factor", 19, 3, {"1", "2", "3"}, {"1", "", "1"}, kPointsMissing},
        {"a frequency that is no number", 19, 2, {"1", "abc"}, {"1", "1"}, kPointsMissing},
        {"equal frequencies", 19, 3, {"10", "20", "20"}, {"1", "1", "1"}, kNotMonotonic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both units are set in every case, as the simulator keeps the 253 of an earlier case
        // after the plugin is unloaded.
        host.State().pvUnit = host.State().rangeUnit = c.pvUnit;
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        // `count` only decides whether rows are typed at all; the number chosen comes from the
        // size of the factor list.
        if (c.count > 0) Points(c.frequencies, c.factors);
        if (c.text) AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kDownload));
        EXPECT_TRUE(Sent().empty());
        // LastBox gives an empty string when there was no box, so a null text is compared as "".
        // The size check below makes sure that a box without text is not taken for none.
        EXPECT_EQ(LastBox(), c.text ? c.text : "");
        EXPECT_EQ(boxes.size(), c.text ? 1u : 0u);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(GalventUserTrimTest, TheQuestionsExitAndARefusedWriteStopTheDownload) {
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    Points({"100", "200", "300"}, {"1.1", "1.2", "1.3"});
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    EXPECT_TRUE(Sent().empty()) << "退出 sends nothing";

    // A read-back first puts 是 on the page, so that the empty state expected at the end is a
    // visible change.
    StoreTable(0x04, 3);
    ASSERT_TRUE(Press(kTrimPage, kRead));
    EXPECT_EQ(At(kState), "是");
    // The read-back has replaced the typed rows with the stored points, so they are typed again.
    Points({"100", "200", "300"}, {"1.1", "1.2", "1.3"});
    host.ClearRecords();
    // The third 201 is the first point: the first one clears the flag and the second one writes
    // the count. Three counted writes therefore mean that points 1 and 2 and the closing writes
    // were not sent.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 3);
    // The answers are used in the order queued: the left button for the question, then the failure
    // box.
    AnswerBox(kBoxLeft);
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    EXPECT_EQ(Count(201), 3u) << "nothing after the refused write";
    EXPECT_EQ(LastBox(), kFailed);
    // After the failed download the page drops the state and the number of points, instead of
    // keeping what the earlier read-back had shown.
    EXPECT_EQ(At(kState), "");
    EXPECT_EQ(At(kPoints), "");
}

TEST_F(GalventUserTrimTest, TheReadBackShowsUpToFivePoints) {
    struct Case {
        const char* what;
        std::uint8_t flags, count;
        // How many points the page asks for, and so how many rows it fills. It is not always the
        // stored count: without the flag it is five, and for a count above five it is none.
        std::size_t pointReads;
        const char* state;
        const char* points;   // 19057 after the read
        int selection;
        bool rowsEnabled;
        const char* standardBox;   // "校准点数不合理!" or nullptr
    };
    // Without the flag the five points are shown but the rows stay locked, the number of points is
    // blank and the earlier choice remains. A count of 0 or above 5 takes the choice away. 200 has
    // its top bit set, so it would turn negative if the page treated the count as a signed byte.
    const Case cases[] = {
        {"not calibrated", 0x00, 3, 5, "否", "", 1, false, nullptr},
        {"three points", 0x04, 3, 3, "是", "3点", 1, true, nullptr},
        {"no point", 0x04, 0, 0, "是", "0点", -1, false, nullptr},
        {"seven points", 0x04, 7, 0, "是", "7点", -1, false, "校准点数不合理!"},
        {"two hundred points", 0x04, 200, 0, "是", "200点", -1, false, "校准点数不合理!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreTable(c.flags, c.count);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        ASSERT_TRUE(Choose(1));   // a count chosen before: kept unless the read-back names one
        if (c.standardBox) ui::test::ExpectMessageBox(ui::kIdOk, c.standardBox);
        ASSERT_TRUE(Press(kTrimPage, kRead));
        // Block 0 and block 3 are read first, since the flag and the count decide how many block 5
        // reads follow. The points are then asked for in rising order.
        std::vector<CommandBytes> expected = {{202, Block202(0)}, {202, Block202(3)}};
        for (std::size_t i = 0; i < c.pointReads; ++i) expected.push_back({202, Block202(5, static_cast<std::uint8_t>(i))});
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(At(kState), c.state);
        EXPECT_EQ(At(kPoints), c.points);
        EXPECT_EQ(Selection(), c.selection);
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const bool shown = i < c.pointReads;
            // Row 0 must show 10.500 and 1.000, row 4 52.500 and 1.400. Rows that were not read
            // have to be empty.
            EXPECT_EQ(At(kFrequency[i]), shown ? Fixed3(10.5f * static_cast<float>(i + 1)) : "");
            EXPECT_EQ(At(kFactor[i]), shown ? Fixed3(1.0f + static_cast<float>(i) / 10.0f) : "");
            EXPECT_EQ(Enabled(kTrimPage, kFactor[i]), shown && c.rowsEnabled);
        }
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventUserTrimTest, ARefusedPointReadKeepsWhatWasShown) {
    StoreTable(0x04, 3);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    // The fourth 202 is the read of point 1, after block 0, block 3 and point 0. Each point is put
    // on the page as it arrives, so row 0 is filled and row 1 is not. The count of four shows that
    // point 2 is no longer asked for.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 4);
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kRead));
    EXPECT_EQ(LastBox(), kReadFailed);
    EXPECT_EQ(Count(202), 4u);
    EXPECT_EQ(At(kFrequency[0]), "10.500");
    EXPECT_EQ(At(kFrequency[1]), "");
    EXPECT_EQ(At(kState), "是");
}

TEST_F(GalventUserTrimTest, TheCaptureNeedsAFactorAndTakesTheFrequency) {
    // The value has a fourth decimal on purpose: 123.4567 must reach the popup and the field
    // rounded to 123.457.
    sim_vortex::SetVariable(host.State(), sim_vortex::kVariableFrequency, sim_vortex::kUnitHertz, 123.4567f);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ASSERT_TRUE(Choose(0));
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    EXPECT_EQ(LastBox(), kNoFactor);
    // 19063 is the capture popup. The missing factor has to be reported before it opens, and
    // without any command being sent.
    for (const ui::test::ModalRecord& m : ui::test::ModalsShown()) EXPECT_NE(m.templateId, 19063) << "no popup";
    EXPECT_TRUE(Sent().empty());

    Enter(kFactor[0], "1.05");
    // The handler is registered before the press, because the popup runs inside Press. An ASSERT
    // in it ends only the handler.
    ui::test::OnModal(19063, [](ui::Dialog& popup) {
        // The OK button is waited for, as it need not be enabled when the popup opens.
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        EXPECT_EQ(popup.GetItemText(19007), "123.457");
        EXPECT_EQ(popup.GetItemText(19021), "Specal");
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    EXPECT_EQ(At(kFrequency[0]), "123.457");
    // The number of polls depends on timing, so each command is checked instead of a fixed list.
    // The loop below would pass on an empty list, hence this check first.
    ASSERT_FALSE(Sent().empty());
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{33, {4, 0, 1, 2}}));

    // A 9 replaces the captured value, so a cancelled popup that still wrote 123.457 into the
    // field would be noticed.
    Enter(kFrequency[0], "9");
    ui::test::OnModal(19063, [](ui::Dialog& popup) { ui::test::Click(popup, ui::kIdCancel); });
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    EXPECT_EQ(At(kFrequency[0]), "9") << "a cancelled capture changes nothing";
}

TEST_F(GalventUserTrimTest, TheFactorFileKeepsTheFiveFactors) {
    const fs::path file = File("factors.TXT");
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    // Without a chosen number of points, saving must end before the file dialog opens.
    ASSERT_TRUE(Press(kTrimPage, kSave)) << "without a count nothing";
    EXPECT_TRUE(ui::test::FileDialogsShown().empty());
    Points({"100", "200", "300"}, {"1.1", "1.2", "1.3"});
    // Rows 3 and 4 lie beyond the chosen three points. The file must still hold their factors,
    // while TRIMPOINT says 3.
    Enter(kFactor[3], "1.4");
    Enter(kFactor[4], "1.5");
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kTrimPage, kSave));
    const ui::FileDialogOptions dialog = ui::test::FileDialogsShown().back();
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.filter, "*.TXT|*.TXT|*.*|*.*|");
    EXPECT_EQ(dialog.initialName, "*.TXT");
    EXPECT_TRUE(dialog.overwritePrompt);
    // The plugin has just written the file, so the cache is dropped to make the checks read it
    // from disk.
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(Key(file, "TRIMPOINT"), "3");
    const char* factors[] = {"1.1", "1.2", "1.3", "1.4", "1.5"};
    // The file has sixteen factor keys, 00 to 15. Those from 05 on must be present and empty; an
    // absent one would come back as "<missing>".
    for (int i = 0; i < 16; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEFLUX%02d", i);
        EXPECT_EQ(Key(file, key), i < 5 ? factors[i] : "") << key;
    }
    EXPECT_TRUE(Sent().empty());
    // The page is unloaded and shown afresh, so what appears after the load can come only from the
    // file.
    ASSERT_TRUE(EndAndUnload());

    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kTrimPage, kLoad));
    EXPECT_EQ(ui::test::FileDialogsShown().back().filter, "*.TXT|*.TXT|*.TXT|*.TXT||");
    EXPECT_EQ(Selection(), 1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Loading fills just the rows that TRIMPOINT names: 1.4 and 1.5 are in the file but do not
        // appear. The file carries no frequencies, so those fields stay empty and have to be typed
        // or captured.
        EXPECT_EQ(At(kFactor[static_cast<std::size_t>(i)]), i < 3 ? factors[i] : "");
        EXPECT_EQ(At(kFrequency[static_cast<std::size_t>(i)]), "");
        EXPECT_EQ(Enabled(kTrimPage, kAcquire[static_cast<std::size_t>(i)]), i < 3);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GalventUserTrimTest, AFileOutsideTwoToFiveOrDamagedFillsNothing) {
    struct Case {
        const char* what;
        std::string text;
        // The key that the box must name, so that the user can find the faulty entry.
        const char* refusedKey;   // nullptr: no box
    };
    const std::string points = "DEMARCATEFLUX00=1.1\r\nDEMARCATEFLUX01=1.2\r\nDEMARCATEFLUX02=1.3\r\n";
    // A readable count outside 2 to 5 is refused without a box, a missing or damaged entry with
    // one. The case of six also lacks the factors 03 to 05 and still gives no box, so the range is
    // checked before the factors are read. "3x" must not pass as 3.
    const Case cases[] = {
        {"one point", "[USERDATASTATE]\r\nTRIMPOINT=1\r\n" + points, nullptr},
        {"six points", "[USERDATASTATE]\r\nTRIMPOINT=6\r\n" + points, nullptr},
        {"no count", "[USERDATASTATE]\r\n" + points, "TRIMPOINT"},
        {"a damaged count", "[USERDATASTATE]\r\nTRIMPOINT=3x\r\n" + points, "TRIMPOINT"},
        {"a factor that is no number", "[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEFLUX00=1.1\r\nDEMARCATEFLUX01=abc\r\n"
                                       "DEMARCATEFLUX02=1.3\r\n",
         "DEMARCATEFLUX01"},
        {"a factor missing", "[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEFLUX00=1.1\r\nDEMARCATEFLUX01=1.2\r\n",
         "DEMARCATEFLUX02"},
    };
    const fs::path file = File("load.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.text);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        // The rows are filled beforehand, so the empty fields expected below prove that a refused
        // file clears the page, including factors that were read before the faulty one.
        Points({"100", "200", "300"}, {"9", "9", "9"});
        ui::test::ExpectFileDialog(file.string());
        if (c.refusedKey) AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kLoad));
        EXPECT_EQ(Selection(), -1);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(At(kFactor[i]), "") << i;
            EXPECT_EQ(At(kFrequency[i]), "") << i;
            EXPECT_FALSE(Enabled(kTrimPage, kFactor[i])) << i;
        }
        if (c.refusedKey) {
            EXPECT_NE(LastBox().find(c.refusedKey), std::string::npos) << LastBox();
        }
        EXPECT_EQ(boxes.size(), c.refusedKey ? 1u : 0u);
        EXPECT_TRUE(Sent().empty());
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(GalventUserTrimTest, AFileOfTenThousandLinesLoadsWithoutHarm) {
    std::string text = "[USERDATASTATE]\r\nTRIMPOINT=2\r\nDEMARCATEFLUX00=1.5\r\nDEMARCATEFLUX01=2.5\r\n";
    // Adds about 519 kB of unrelated keys to the section, after the entries that matter. The load
    // must still find the count and both factors and raise no box.
    for (int i = 0; i < 10000; ++i) text += "NOISE" + std::to_string(i) + "=" + std::string(40, 'x') + "\r\n";
    const fs::path file = File("long.TXT");
    WriteFile(file, text);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kTrimPage, kLoad));
    EXPECT_EQ(Selection(), 0);
    // The factor appears as written in the file, "2.5", not in the three-decimal form of a
    // read-back.
    EXPECT_EQ(At(kFactor[1]), "2.5");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GalventUserTrimTest, TheCancelAsksTwiceThenClearsTheFlagAndSaysSo) {
    StoreBlock(host.State(), 0, 0x3D, 0x13);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    Points({"100", "200"}, {"1", "2"});
    // Scripted in the order in which the boxes must come: two questions, then the success notice.
    // The text is given too, so that the two similar questions cannot be swapped.
    ui::test::ExpectMessageBox(ui::kIdYes, "警告: 确定要取消用户校准吗？");
    ui::test::ExpectMessageBox(ui::kIdYes, "警告: 请再次确定要取消用户校准吗？");
    ui::test::ExpectMessageBox(ui::kIdOk, "提示: 清除用户校准标志成功!");
    ASSERT_TRUE(Press(kTrimPage, kCancel));
    // Only the flag bits change, 0x3D to 0x01; the second byte 0x13 goes back as it was read.
    // Unlike a download, no count, points or block 251 are written, just the closing 255.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Block201Units(0, 0x3D & 0xC3, 0x13)},
                                                 {201, Block201Units(255)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
    // An ASSERT, since the lines below index the three entries.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "警告");
    EXPECT_EQ(shown[1].caption, "警告");
    EXPECT_EQ(shown[2].caption, "提示");
    EXPECT_EQ(At(kFactor[1]), "2") << "the page's fields stay";
    EXPECT_EQ(Selection(), 0);
    // Fails if a scripted box is left over, that is, if the page asked fewer times than expected.
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(GalventUserTrimTest, NoAtEitherQuestionSendsNothingAndAFailedWriteShowsTheFailureBox) {
    // Pass 0 declines the first question; pass 1 accepts it and declines the second. Neither may
    // send anything, not even the read of block 0.
    for (int declined = 0; declined < 2; ++declined) {
        SCOPED_TRACE(declined);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        if (declined == 1) ui::test::ExpectMessageBox(ui::kIdYes);
        ui::test::ExpectMessageBox(ui::kIdNo);
        ASSERT_TRUE(Press(kTrimPage, kCancel));
        EXPECT_TRUE(Sent().empty());
        ASSERT_TRUE(EndAndUnload());
    }
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    // The list of message boxes goes on across loads, so the boxes of the two passes above are
    // still in it and only the increase can be checked.
    const std::size_t before = ui::test::MessageBoxes().size();
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdYes);
    ui::test::ExpectMessageBox(ui::kIdYes);
    // The failure box is answered through AnswerBox and so lands in `boxes`. The other list grows
    // by the two questions alone; a third entry would be the success notice.
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kCancel));
    // The refused write is the one that clears the flag, so the closing 255 must not follow it.
    EXPECT_EQ(Count(201), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(ui::test::MessageBoxes().size(), before + 2) << "no success notice";
}

TEST_F(GalventUserTrimTest, AWriteProtectedInstrumentKeepsReadCaptureFileAndCancel) {
    // Set before Show, as the page decides while it is shown which controls to lock.
    host.State().writeProtect = 1;
    StoreTable(0x04, 2);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    for (int id : {kCount, kDownload, kSpread}) EXPECT_FALSE(Enabled(kTrimPage, id)) << id;
    for (int id : {kRead, kLoad, kSave, kCancel}) EXPECT_TRUE(Enabled(kTrimPage, id)) << id;
    ASSERT_TRUE(Press(kTrimPage, kRead));
    // The stored count is 2, so after the read-back the capture of the second row is open and that
    // of the third is not. Capturing only reads from the instrument and therefore stays possible
    // under write protection.
    EXPECT_TRUE(Enabled(kTrimPage, kAcquire[1]));
    EXPECT_FALSE(Enabled(kTrimPage, kAcquire[2]));
    // The read-back opens rows but must not unlock the choice of the number of points.
    EXPECT_FALSE(Enabled(kTrimPage, kCount));
}

}  // namespace
}  // namespace galvent_user_trim_test
