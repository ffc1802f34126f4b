// Page 9.2 of Ostrel.so, the special functions, against the simulated
// Ostrel instrument: the read ending with the data version, the
// sensitivity by that version, the user unit and its factor, the flow
// cut-off written with the output block the page holds, the temperature
// trim on the built-in slope, write protection, and the data record
// printed through the preview and saved through a scripted save dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/program_folder.h"

namespace ostrel::testing {
namespace ostrel_settings_test {
namespace {

namespace fs = std::filesystem;
namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// The page and its save button share the number 19054. They don't collide, because the page is
// looked up by Page() and the button by Child() within it.
constexpr int kPage = 19054;
constexpr int kCutoffChoice = 19018, kCutoffValue = 19007, kWriteCutoff = 19002;
constexpr int kTrueTemperature = 19008, kWriteTemperature = 19003;
constexpr int kUserUnit = 19009, kUserFactor = 19010, kWriteUserUnit = 19039;
constexpr int kSensitivity = 19011, kWriteSensitivity = 19040;
constexpr int kFlowCutoff = 19012, kWriteFlowCutoff = 19053;
constexpr int kBackup = 19000, kPrint = 19001, kSave = 19054;

constexpr const char* kFlowRefused = "输入数据不合理!";
constexpr const char* kFlowFailed = "写入流量切除值失败!";
constexpr const char* kSensitivityRefused = "灵敏度系数范围在 0 ~ 60 !";
constexpr const char* kSensitivityFailed = "写入灵敏度系数失败!";
constexpr const char* kUnitRefused = "说明：设置单位只能输入A～Z,/,的字符和2,4两个数字";

using ::tvx::plugin::testing::Cat;
using ::tvx::plugin::testing::Guard;
// Big-endian bytes of an exact float pattern, for checks where the last bit of a conversion
// counts: 0x3E7E9C02 gives 3E 7E 9C 02.
Bytes Bits(std::uint32_t u) {
    return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u)};
}
// Command 238 in the short form (guard, codes, factor, flag) ...
Bytes Short238(const Bytes& codes, float factor, std::uint8_t flag) {
    // Twelve bytes in all: the guard in 0 and 1, five unit codes in 2 to 6, the factor in 7 to 10,
    // the flag in 11. Tests below slice requests by these offsets.
    return Cat(Cat(Cat(Guard(), codes), FloatBytes(factor)), {flag});
}
// ... and in the full one, with sensitivity (mA) and flow cut-off (fraction).
Bytes Full238(const Bytes& codes, float factor, std::uint8_t flag, float sensitivity, float flowCutoff) {
    // Adds eight bytes to the short form: sensitivity in 12 to 15 and flow cut-off in 16 to 19, so
    // 20 in all.
    return Cat(Cat(Short238(codes, factor, flag), FloatBytes(sensitivity)), FloatBytes(flowCutoff));
}
// Command 201 of block 8 (slope and offset, unit bytes 0) and of a block's
// two parameters alone.
Bytes Trim201(float slope, float offset) {
    // Block 8 with both parameters 0, then three floats, each behind its own unit byte: slope,
    // offset and an unused 0.
    return Cat(Cat(Cat(Cat(Guard(), {8, 0, 0, 0}), FloatBytes(slope)), Cat({0}, FloatBytes(offset))),
               Cat({0}, FloatBytes(0.0f)));
}
Bytes Flags201(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0) {
    return tvx::plugin::testing::Block201(block, p1, p2);
}

// The instrument's output block: "KPA" at the factor of 1 kPa, flag 3,
// 12.5 µA, flow cut-off 2 %.
const Bytes kKpaCodes{10, 15, 0, 26, 26};
// The page shows these scaled: the factor divided by 0.248642 as "1.000", 0.0125 mA as "12.500"
// µA, and the fraction 0.02 as "2.000" percent.
constexpr float kFactor = 0.248642f, kSensitivityMa = 0.0125f, kFlowFraction = 0.02f;
constexpr std::uint8_t kFlag = 3;

// Replaces the instrument's whole output block. `codes` must hold at least five entries, and the
// flag is kFlag in each block stored this way, so the expected writes can rely on it.
void SetOutput(tvx::sim::InstrumentState& s, const Bytes& codes, float factor, float sensitivity, float flow) {
    sp::OutputBlock b;
    std::copy_n(codes.begin(), 5, b.unitCodes.begin());
    b.factor = factor;
    b.flag = kFlag;
    b.sensitivity = sensitivity;
    b.flowCutoff = flow;
    sp::SetOutputBlock(s, b);
}

class OstrelSettingsTest : public OstrelFixture<> {
protected:
    // Runs before SetUp and before any load, so a test can still change the state before the page
    // first reads it.
    OstrelSettingsTest() {
        host.State().pvUnit = 12;
        SetOutput(host.State(), kKpaCodes, kFactor, kSensitivityMa, kFlowFraction);
    }
    // The folder is emptied before the test as well as after it, because a run that broke off may
    // have left files that would upset the count of saved records.
    void SetUp() override {
        OstrelFixture::SetUp();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        OstrelFixture::TearDown();
        fs::remove_all(dir);
    }

    // Page 9.2 shown on an instrument of data version `version`; the
    // records start after the show.
    void ShowSettings(std::uint8_t version = 0x20) {
        // The version must be in place before the button press, since showing the page is what
        // reads it. Calling this again in one test keeps the loaded library and shows the page
        // anew, so the instrument's present state is read.
        sp::SetFirmwareByte(host.State(), version);
        if (!library.Loaded()) LoadAndStart();
        ASSERT_TRUE(library.Loaded());
        host.ClearRecords();
        library->setBtnDown(9, 2);
        ASSERT_TRUE(Page(kPage));
        // Drops the commands of the show itself, so a test's expectations start with its own first
        // click.
        host.ClearRecords();
    }
    static std::string Shown(int id) { return Page(kPage).Child(id).GetText(); }
    static bool Enabled(int id) { return Page(kPage).Child(id).IsEnabled(); }
    // Sets the text without pressing anything. The page acts on it when the matching write button
    // is clicked.
    static void Type(int id, const std::string& text) { Page(kPage).Child(id).SetText(text); }
    static void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(kPage).Child(id))) << id; }

    // Presses `button` with one standard box of `text` and `caption` expected.
    static void PressRefused(int button, const std::string& text, const std::string& caption = "") {
        // Boxes pile up over the whole test, so one new box is checked against the count before
        // the press rather than against 1.
        const std::size_t before = ui::test::MessageBoxes().size();
        // The answer has to be waiting before the click, because the box opens while the click is
        // being handled.
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(button);
        const auto shown = ui::test::MessageBoxes();
        ASSERT_EQ(shown.size(), before + 1) << text;
        EXPECT_EQ(shown.back().text, text);
        EXPECT_EQ(shown.back().caption, caption) << text;
    }
    // The record saved from 19054 into `file` of the test's folder.
    std::string SaveRecord(const std::string& file = "record.txt") {
        const fs::path path = dir / file;
        // The scripted path must be queued before the click, as with message boxes. If no file was
        // written, the stream doesn't open and the result is an empty string.
        ui::test::ExpectFileDialog(path.string());
        Click(kSave);
        // Binary mode keeps the record's \r\n line ends as written, which tests below compare.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The texts of the page the print preview drew.
    static std::vector<std::string> PrintedTexts() {
        std::vector<std::string> texts;
        const auto pages = ui::test::PrintPagesDrawn();
        if (pages.empty()) return texts;
        // Takes the last page drawn and its text operations alone. With no page drawn the list is
        // empty, so Has() finds nothing.
        for (const ui::DrawOp& op : pages.back())
            if (op.op == "text") texts.push_back(op.text);
        return texts;
    }
    // Compares whole texts, not parts: a printed line with other spacing doesn't count as found.
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Named after the running test, so tests running side by side don't remove each other's files.
    // GoogleTest sets current_test_info() before it builds the fixture, so it can be used in a
    // member initializer.
    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_ostrel_settings_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(OstrelSettingsTest, ShowingReadsSevenStepsEndingWithTheDataVersion) {
    sp::SetFirmwareByte(host.State(), 0x20);
    ASSERT_TRUE(Show(9, 2, kPage, true));
    // One progress run of seven steps, one for each command listed below. The order is part of the
    // check.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {202, Block202(10)},
                                                 {202, Block202(3)},
                                                 {202, Block202(2)},
                                                 {202, Block202(1)},
                                                 {239, {}},
                                                 {202, Block202(255)}}));
    // Codes 10, 15, 0 read as K, P, A, and the two trailing 26s are blanks that don't show.
    EXPECT_EQ(Shown(kUserUnit), "KPA");
    EXPECT_EQ(Shown(kUserFactor), "1.000");
    EXPECT_EQ(Shown(kFlowCutoff), "2.000");
    // The frame's template keeps its own texts in these groups.
    EXPECT_EQ(Shown(19120), "切除值：");
    EXPECT_EQ(Shown(19126), "设置流量切除值范围： 0.81～100");
    EXPECT_EQ(Shown(19124), "输出灵敏度设置：");
}

TEST_F(OstrelSettingsTest, BelowVersionTwoTheSensitivityIsOffAndTheUserUnitShort) {
    // 0x1F is the last version byte below 0x20, where the page changes from the short form of
    // command 238 to the full one.
    ShowSettings(0x1F);
    EXPECT_EQ(Shown(kSensitivity), "");
    EXPECT_FALSE(Enabled(kSensitivity));
    EXPECT_FALSE(Enabled(kWriteSensitivity));
    Type(kUserUnit, "MPA");
    Click(kWriteUserUnit);
    // A single step: the short form needs nothing but codes, factor and flag, which the page holds
    // since the show, so no 239 goes before it.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // M is code 12, and the factor is unchanged because its field wasn't touched.
    const Bytes write = Short238({12, 15, 0, 26, 26}, kFactor, kFlag);
    ASSERT_EQ(write.size(), 12u);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, write}}));
    // The page is filled again: a second press sends nothing.
    host.ClearRecords();
    // The fields now equal what the page holds, and an unchanged unit and factor aren't written.
    Click(kWriteUserUnit);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kUserUnit), "MPA");
}

TEST_F(OstrelSettingsTest, FromVersionTwoTheUserUnitCarriesWhatTheInstrumentReportsJustBefore) {
    ShowSettings(0x20);
    EXPECT_EQ(Shown(kSensitivity), "12.500");
    EXPECT_TRUE(Enabled(kSensitivity) && Enabled(kWriteSensitivity));
    // The instrument changed since the show: its answer goes out, not the fields.
    SetOutput(host.State(), kKpaCodes, kFactor, 0.02f, 0.05f);
    Type(kUserUnit, "KG");
    Click(kWriteUserUnit);
    // Two steps here: the full form also carries sensitivity and flow cut-off, so the block is
    // read again to avoid overwriting them with old values.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    const Bytes write = Full238({10, 6, 26, 26, 26}, kFactor, kFlag, 0.02f, 0.05f);
    ASSERT_EQ(write.size(), 20u);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{239, {}}, {238, write}}));
    // The page follows the new block: 0.02 mA becomes 20 µA and the fraction 0.05 becomes 5 %.
    EXPECT_EQ(Shown(kSensitivity), "20.000");
    EXPECT_EQ(Shown(kFlowCutoff), "5.000");

    // A refused read: the failure box and nothing written; a refused write
    // names the sensitivity. The page is filled again either way.
    host.ClearRecords();
    // A refusal covers one command. The later press gets its 239 answered and goes on to 238,
    // without any reset in between.
    host.Model().refusals.refuse(239, tvx::sim::rc::kBusy);
    AnswerBox();
    Type(kUserUnit, "MM");
    Click(kWriteUserUnit);
    EXPECT_EQ(host.Commands(), (std::vector<int>{239}));
    ASSERT_EQ(boxes.size(), 1u);
    // Tests for a prefix: the box begins with the general read failure and may go on with details.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_EQ(Shown(kUserUnit), "KG");
    host.ClearRecords();
    host.Model().refusals.refuse(238, tvx::sim::rc::kBusy);
    Type(kUserUnit, "MM");
    PressRefused(kWriteUserUnit, kSensitivityFailed, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{239, 238}));
    EXPECT_EQ(Shown(kUserUnit), "KG");
}

TEST_F(OstrelSettingsTest, TheUserUnitsCharactersBecomeTheirCodes) {
    struct Case {
        const char* typed;
        Bytes codes;
    };
    // Letters count from A = 0, so P is 15. A blank is 26, "/" is 27, "2" is 28 and "4" is 29.
    // Short texts are filled up to five codes with 26, and a blank inside the text keeps its
    // place, as the third code of "KP A" shows.
    const Case cases[] = {
        {"P/2", {15, 27, 28, 26, 26}},
        {"KP A", {10, 15, 26, 0, 26}},
        {"MM2H4", {12, 12, 28, 7, 29}},
    };
    // The older version makes a press send one command 238 and nothing before it, so the codes can
    // be compared directly.
    ShowSettings(0x1F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host.ClearRecords();
        Type(kUserUnit, c.typed);
        Click(kWriteUserUnit);
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Short238(c.codes, kFactor, kFlag)}}));
    }
    // A factor of 1 is one kPa: 0.248642 goes out.
    host.ClearRecords();
    Type(kUserFactor, "1");
    Type(kUserUnit, "KPA");
    Click(kWriteUserUnit);
    const std::vector<Bytes> requests = host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 12u);
    // Bytes 7 to 10 hold the factor. Comparing the bits pins the rounding of the conversion, not
    // just a value close to it.
    EXPECT_EQ(Bytes(requests[0].begin() + 7, requests[0].begin() + 11), Bits(0x3E7E9C02));

    // Another character: the box alone, nothing sent, the text stays as typed.
    host.ClearRecords();
    // The digit 3 isn't among the permitted characters, although 2 and 4 are.
    Type(kUserUnit, "M3");
    PressRefused(kWriteUserUnit, kUnitRefused);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kUserUnit), "M3");
}

TEST_F(OstrelSettingsTest, AFactorThatIsNoneIsRefusedAndAStoredOneOfNoneShowsEmpty) {
    // Both versions are tried because their write paths differ: the newer one reads 239 first, and
    // the refusal has to come before that read too.
    for (std::uint8_t version : {0x1F, 0x20}) {
        ShowSettings(version);
        for (const char* factor : {"0", "", "abc"}) {
            SCOPED_TRACE(factor);
            Type(kUserUnit, "KPA");
            Type(kUserFactor, factor);
            PressRefused(kWriteUserUnit, "输入数据不合理 ！！！");
        }
        // Checked after the three presses; ShowSettings cleared the records, so any command here
        // would come from a refused press.
        EXPECT_TRUE(host.Commands().empty()) << int{version};
    }
    // A stored factor that can't be turned into a usable number leaves the field empty instead of
    // showing 0.000 or a text for NaN or infinity.
    for (float stored : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SetOutput(host.State(), kKpaCodes, stored, kSensitivityMa, kFlowFraction);
        ShowSettings(0x20);
        EXPECT_EQ(Shown(kUserFactor), "") << stored;
    }
}

TEST_F(OstrelSettingsTest, TheFlowCutoffGoesWithTheHeldBlockWithoutARead) {
    struct Case {
        const char* typed;
        // The bit pattern of the expected float, the typed percentage divided by 100.
        std::uint32_t fraction;
    };
    // The two ends of the range, both accepted: 0.81 % is the fraction 0.0081 and 100 % is exactly
    // 1.0.
    const Case cases[] = {{"0.81", 0x3C04B5DD}, {"100", 0x3F800000}};
    ShowSettings(0x20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host.ClearRecords();
        Type(kFlowCutoff, c.typed);
        Click(kWriteFlowCutoff);
        // One step, unlike the user unit and the sensitivity: the block read at the show serves as
        // it is.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        // The 0.0f is a filler. The first 16 bytes are compared with this block, and the last four
        // are checked against the exact bits.
        const Bytes write = Full238(kKpaCodes, kFactor, kFlag, kSensitivityMa, 0.0f);
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, 238);
        ASSERT_EQ(sent[0].second.size(), 20u);
        EXPECT_EQ(Bytes(sent[0].second.begin(), sent[0].second.begin() + 16), Bytes(write.begin(), write.begin() + 16));
        EXPECT_EQ(Bytes(sent[0].second.begin() + 16, sent[0].second.end()), Bits(c.fraction));
    }
    EXPECT_EQ(Shown(kFlowCutoff), "100.000");

    // Outside 0.81 to 100 %, or no number: refused, nothing sent.
    host.ClearRecords();
    // The first two lie just outside the limits, the others hold no number. The four get the same
    // box.
    for (const char* typed : {"0.8", "100.01", "abc", ""}) {
        SCOPED_TRACE(typed);
        Type(kFlowCutoff, typed);
        PressRefused(kWriteFlowCutoff, kFlowRefused, "警告");
    }
    EXPECT_TRUE(host.Commands().empty());
    // An unchanged field sends nothing and shows nothing.
    Type(kFlowCutoff, "100.000");
    // The page compares the text with what it last showed, and an equal one ends the press before
    // any write.
    Click(kWriteFlowCutoff);
    EXPECT_TRUE(host.Commands().empty());

    // Refused by the instrument: the error box, the page filled again.
    host.Model().refusals.refuse(238, tvx::sim::rc::kBusy);
    Type(kFlowCutoff, "50");
    // Nothing reached the instrument's block, so the field goes back from 50 to the value still
    // held.
    PressRefused(kWriteFlowCutoff, kFlowFailed, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{238}));
    EXPECT_EQ(Shown(kFlowCutoff), "100.000");
}

TEST_F(OstrelSettingsTest, WithoutABlockOfThisShowingTheWritesReadItFirst) {
    // The show's 239 fails: the record's block is not the instrument's, and
    // no data version was read.
    LoadAndStart();
    // Shows the page with its one 239 refused and the resulting box answered, then clears the
    // records. What a test sees afterwards comes from its own press. `boxes` keeps growing from
    // one call to the next.
    const auto showFailing = [this] {
        host.Model().refusals.refuse(239, tvx::sim::rc::kBusy);
        AnswerBox();
        library->setBtnDown(9, 2);
        host.ClearRecords();
    };
    showFailing();
    ASSERT_EQ(boxes.size(), 1u);
    // The short user-unit write sends the flag as read, so it reads it first.
    EXPECT_EQ(Shown(kUserFactor), "");
    // The factor field is empty without a block, so it must be filled in or the write would be
    // refused. 1 becomes 0.248642 again.
    Type(kUserFactor, "1");
    Type(kUserUnit, "MPA");
    Click(kWriteUserUnit);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{239, {}}, {238, Short238({12, 15, 0, 26, 26}, kFactor, kFlag)}}));

    // Showing the page anew drops the block that the previous write had read, so the flow cut-off
    // has to read it once more.
    showFailing();
    Type(kFlowCutoff, "10");
    Click(kWriteFlowCutoff);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    // The unit codes are those of MPA, which the first write left in the instrument, and not the
    // KPA of the fixture. That shows the block came from the fresh read; 10 % goes out as 0.1.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {239, {}}, {238, Full238({12, 15, 0, 26, 26}, kFactor, kFlag, kSensitivityMa, 0.1f)}}));

    // A failed read: the flow cut-off's box, nothing written.
    showFailing();
    // The refusal armed by the show is already used up, so the read before the write needs its
    // own.
    host.Model().refusals.refuse(239, tvx::sim::rc::kBusy);
    Type(kFlowCutoff, "20");
    PressRefused(kWriteFlowCutoff, kFlowFailed, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{239}));
    // One box for each of the three failing shows. The box of the refused write is matched by
    // PressRefused and isn't counted here.
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(OstrelSettingsTest, TheSensitivityGoesAsMilliampsAfterAFreshRead) {
    struct Case {
        const char* typed;
        float milliamps;
    };
    // Typed in µA and sent in mA, so 60 becomes 0.06. Both ends, 0 and 60, are accepted. 12.5
    // comes last because the checks after the loop build on it.
    const Case cases[] = {{"60", 0.06f}, {"0", 0.0f}, {"12.5", 0.0125f}};
    ShowSettings(0x20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host.ClearRecords();
        Type(kSensitivity, c.typed);
        Click(kWriteSensitivity);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        // Codes, factor, flag and flow cut-off return just as the read gave them; the sensitivity
        // alone differs.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                              {239, {}}, {238, Full238(kKpaCodes, kFactor, kFlag, c.milliamps, kFlowFraction)}}));
    }
    // A flow cut-off after it sends the sensitivity as the instrument echoed it.
    host.ClearRecords();
    Type(kFlowCutoff, "1");
    Click(kWriteFlowCutoff);
    // A single command without a 239: the block kept from the last sensitivity write already holds
    // 0.0125 mA.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Full238(kKpaCodes, kFactor, kFlag, 0.0125f, 0.01f)}}));

    host.ClearRecords();
    // Just above 60, below 0, and no number at all. These are refused before the read, so not even
    // a 239 goes out.
    for (const char* typed : {"60.01", "-1", "abc"}) {
        SCOPED_TRACE(typed);
        Type(kSensitivity, typed);
        PressRefused(kWriteSensitivity, kSensitivityRefused, "警告");
    }
    EXPECT_TRUE(host.Commands().empty());
    host.Model().refusals.refuse(238, tvx::sim::rc::kBusy);
    Type(kSensitivity, "30");
    PressRefused(kWriteSensitivity, kSensitivityFailed, "错误");
    // The refused 30 is replaced by the value the instrument still has.
    EXPECT_EQ(Shown(kSensitivity), "12.500");
}

TEST_F(OstrelSettingsTest, TheTrimRewritesTheOffsetOnTheBuiltInSlopeThenKeepsTheStoredOne) {
    // The trim picks the offset that makes the line through this reading give the typed
    // temperature: offset = typed - 1000 * slope.
    host.State().live.temperature = 1000.0f;
    StoreBlock(host.State(), 0, 0x01, 0x10);
    StoreBlock(host.State(), 8, 0, 0, 9.0f, 7.0f);   // not taken without the flag
    ShowSettings(0x20);
    Type(kTrueTemperature, "25");
    Click(kWriteTemperature);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{8}));
    // About -0.01834. For 25 the offset is therefore 25 + 18.34 = 43.34, the value whose bits are
    // expected in the fifth command.
    const float slope = std::bit_cast<float>(0xBC963D8Au);
    const std::vector<CommandBytes> sent = Sent();
    // Nine commands against eight progress steps, so the two counts can't stand in for each other.
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0], (CommandBytes{200, {4}}));
    EXPECT_EQ(sent[1], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(sent[2], (CommandBytes{202, Block202(8)}));
    EXPECT_EQ(sent[3], (CommandBytes{202, Block202(8)}));
    EXPECT_EQ(sent[4], (CommandBytes{201, Trim201(slope, std::bit_cast<float>(0x422D5C0Cu))}));
    EXPECT_EQ(sent[5], (CommandBytes{202, Block202(0)}));
    // The first parameter goes from 0x01 to 0x41. Bit 0x40 marks the channel as trimmed, while the
    // bits already set and the second parameter 0x10 are kept. This is why block 0 is read again
    // right before it is written.
    EXPECT_EQ(sent[6], (CommandBytes{201, tvx::plugin::testing::Block201(0, 0x41, 0x10, std::array<float, 3>{})}));
    EXPECT_EQ(sent[7], (CommandBytes{201, Flags201(254)}));
    EXPECT_EQ(sent[8], (CommandBytes{201, Flags201(255)}));
    EXPECT_EQ(Count(141), 0u);

    // The channel is trimmed now: another temperature keeps block 8's slope.
    host.ClearRecords();
    Type(kTrueTemperature, "30");
    Click(kWriteTemperature);
    ASSERT_GE(Sent().size(), 5u);
    // The first trim stored the built-in slope in block 8, so the same slope comes back. The new
    // offset is 30 + 18.34 = 48.34.
    EXPECT_EQ(Sent()[4], (CommandBytes{201, Trim201(slope, 30.0f - 1000.0f * slope)}));

    host.ClearRecords();
    Type(kTrueTemperature, "");
    // An empty field is caught before the first command, so the trim sequence isn't begun.
    PressRefused(kWriteTemperature, "请填入校准数据");
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(OstrelSettingsTest, WriteProtectionLeavesTheFlowCutoffPrintAndSave) {
    host.State().writeProtect = 1;
    StoreBlock(host.State(), 0, 0, 0x10);
    ShowSettings(0x20);
    // These stay enabled under protection; the other inputs and buttons listed below are switched
    // off.
    for (int id : {kFlowCutoff, kWriteFlowCutoff, kPrint, kSave}) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {kCutoffChoice, kCutoffValue, kTrueTemperature, kUserUnit, kUserFactor, kSensitivity,
                   kWriteSensitivity, kBackup, kWriteCutoff, kWriteTemperature, kWriteUserUnit})
        EXPECT_FALSE(Enabled(id)) << id;
    // The write goes out; the protected instrument refuses it.
    Type(kFlowCutoff, "10");
    // No refusal is armed here: the simulated instrument turns the write down because of
    // writeProtect. The page still sends it and reports the failure like any other.
    PressRefused(kWriteFlowCutoff, kFlowFailed, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{238}));
}

TEST_F(OstrelSettingsTest, ThePrintWordsTwoTextsItsOwnWayAndTheFileKeepsTheStandardOnes) {
    StoreBlock(host.State(), 0, 0x06, 0);   // user calibration, temperature compensation
    StoreBlock(host.State(), 3, 3, 0);
    // Three points with the value pairs 0 and 0.5, 10 and 10.5, 20 and 20.5.
    for (std::uint8_t i = 0; i < 3; ++i) StoreBlock(host.State(), 5, i, 0, 10.0f * i, 10.0f * i + 0.5f);
    StoreBlock(host.State(), 1, 4, 2);
    ShowSettings(0x20);
    // The preview is announced before the click for the same reason as a message box. Its drawing
    // is then read back by PrintedTexts().
    ui::test::ExpectPrintPreview(false);
    Click(kPrint);
    const std::vector<std::string> printed = PrintedTexts();
    EXPECT_TRUE(Has(printed, "用户校准：已经过3点用户校准"));
    EXPECT_TRUE(Has(printed, "      温度传感器输出值       补偿数据    　kPa"));
    // The standard heading must be absent from the print, so the special wording replaces it
    // instead of standing beside it.
    EXPECT_FALSE(Has(printed, "      温度传感器输出值       各温度下，补偿前压力值(kPa)"));

    const std::string file = SaveRecord();
    // The file pads the text after the colon with blanks, which the printed line doesn't have, and
    // ends the line with \r\n.
    EXPECT_NE(file.find("用户校准：      已经过3点用户校准\r\n"), std::string::npos);
    const std::string standardHeader = "        温度传感器输出值        各温度下，补偿前压力值(kPa)\r\n";
    EXPECT_NE(file.find(standardHeader), std::string::npos);
    // The reverse check: the wording used for the print must not slip into the file.
    EXPECT_EQ(file.find("补偿数据"), std::string::npos);
}

TEST_F(OstrelSettingsTest, ASecondSaveReplacesTheFileAfterThePrompt) {
    ShowSettings(0x20);
    const std::string first = SaveRecord();
    EXPECT_NE(first.find("零点校准：未校准"), std::string::npos);
    // Flag 0x20 in block 0 marks the zero as calibrated, and block 9 holds its value. Together
    // they turn the record's "not calibrated" line into one with 1.500 kPa.
    StoreBlock(host.State(), 0, 0x20, 0);
    StoreBlock(host.State(), 9, 0, 0, 1.5f);
    // The record is made from what the page has read, so the page must be shown again before the
    // change can appear in the second file.
    ShowSettings(0x20);
    const std::string second = SaveRecord();
    const auto dialogs = ui::test::FileDialogsShown();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const auto& d : dialogs) {
        EXPECT_TRUE(d.save);
        // The dialog asks for the overwrite prompt both times, also for the first save, when no
        // file is there yet.
        EXPECT_TRUE(d.overwritePrompt);
        EXPECT_EQ(d.title, "保存文件");
        EXPECT_EQ(d.defaultExtension, "txt");
    }
    EXPECT_NE(second.find("零点校准值：1.500kPa"), std::string::npos);
    // The old line must be gone: the second record takes the place of the first and isn't appended
    // to it.
    EXPECT_EQ(second.find("零点校准：未校准"), std::string::npos);
    // Both saves use the default name record.txt, so the folder, empty at the start, holds one
    // entry with no backup or temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace ostrel_settings_test
}  // namespace ostrel::testing
