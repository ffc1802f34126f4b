// Morvane_RP.so against the simulated Morvane_RP instrument: the zero-trim
// page at 4.3 with its texts, its zero, read and download; the damping
// page's reads; the print header of 5.2 under the plug-in's own Data.tva
// section and the range flag of 8.1 that the frame's plug-ins share.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "morvane_rp_fixture.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/testing/cal_block_bytes.h"

namespace morvane_rp::testing {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Compared whole with the text of both refusals, the zero's and the download's, so one constant
// serves the two.
constexpr const char* kSpecialUnit = "校准单位不能是Specal,建议更改主变量单位为kPa";
constexpr std::uint8_t kFtH2O = 3, kKpa = 12, kSpecial = 253;

constexpr int kZeroPage = 19018;
constexpr int kZeroButton = 19000, kReadButton = 19001, kDownloadButton = 19002;
constexpr int kStateEdit = 19007, kValueEdit = 19008, kUnitLabel = 19024;

class MorvaneRpZeroTrimTest : public MorvaneRpFixture<> {
protected:
    // State 0x04 has bit 0x20 clear, which the page reads as not trimmed. The second byte, 0x07,
    // is there to be preserved: the download test expects it back unchanged. Block 9 holds the
    // trim value.
    MorvaneRpZeroTrimTest() {
        StoreBlock(host.State(), 0, 0x04, 0x07);
        StoreBlock(host.State(), 9, 0, 0, 0.25f);
    }
    ui::Window ShowZeroTrim() { return Show(4, 3, kZeroPage); }
    void Type(const std::string& text) { Page(kZeroPage).Child(kValueEdit).SetText(text); }
};

TEST_F(MorvaneRpZeroTrimTest, TheZeroTrimPageStandsAtFourThreeWithItsTexts) {
    struct Case {
        int language;
        std::array<const char*, 7> texts;   // 19025, 19021, 19000, 19026, 19023, 19001, 19002
    };
    const Case cases[] = {
        {0, {"零点微调：", "说明：将当前的PV值调整为零", "主变量调零", "读取零点微调校准数据：", "零点校准：", "读取", "下载"}},
        {1, {"Zero trim:", "Makes the present PV the zero", "Zero PV", "Read zero trim data:", "Zero trim:", "Read",
             "Download"}},
    };
    // Must keep the order of Case::texts, since the two arrays are compared index by index.
    constexpr std::array<int, 7> kControls{19025, 19021, kZeroButton, 19026, 19023, kReadButton, kDownloadButton};
    // Set before the plug-in is loaded, so the unit label follows the instrument's unit and not a
    // default.
    host.State().pvUnit = kFtH2O;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LoadAndStart(c.language);
        // Drops what loading and starting sent; the expected command 1 is then the page's own.
        host.ClearRecords();
        library->setBtnDown(4, 3);
        ASSERT_TRUE(Page(kZeroPage));
        EXPECT_EQ(host.Commands(), (std::vector<int>{1}));
        for (std::size_t i = 0; i < kControls.size(); ++i) EXPECT_EQ(Shown(kZeroPage, kControls[i]), c.texts[i]);
        EXPECT_EQ(Shown(kZeroPage, kUnitLabel), "FtH20");
        // Opening the page does not fetch the trim: both edits stay empty until the read button,
        // or a confirmed zero, reads blocks 0 and 9.
        EXPECT_EQ(Shown(kZeroPage, kStateEdit), "");
        EXPECT_EQ(Shown(kZeroPage, kValueEdit), "");
        EXPECT_FALSE(Page(kZeroPage).Child(19010)) << "no bias edit";
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        // The language is given at load time, so the plug-in is unloaded before the next case
        // loads it again.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MorvaneRpZeroTrimTest, ZeroPvAsksThenSendsFortyThreeAndReadsTheTrim) {
    // 0x24 is the constructor's 0x04 with bit 0x20 added, the state of a trimmed instrument.
    StoreBlock(host.State(), 0, 0x24, 0x07);
    ASSERT_TRUE(ShowZeroTrim());
    // The answer is set up before the press, because the box is opened and answered while the
    // press is being handled.
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "确定要将当前的主变量值调整为零吗？");
    EXPECT_EQ(boxes[0].caption, "主变量调零");
    EXPECT_EQ(boxes[0].buttons, 2);
    // Command 43 carries no data. The two reads follow it, so the edits show what the instrument
    // holds afterwards: block 9 still has the constructor's 0.25.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{43, {}}, {202, Block202(0)}, {202, Block202(9)}}));
    EXPECT_EQ(Shown(kZeroPage, kStateEdit), "已校准");
    EXPECT_EQ(Shown(kZeroPage, kValueEdit), "0.250");
}

// The right button cancels: the question is asked once, and neither command 43 nor the reads after
// it go out.
TEST_F(MorvaneRpZeroTrimTest, AnsweringExitSendsNothing) {
    ASSERT_TRUE(ShowZeroTrim());
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(MorvaneRpZeroTrimTest, ReadingSendsBlocksZeroAndNineAndShowsTheValueInThePvUnit) {
    struct Case {
        std::uint8_t state, unit;
        float kpa;
        const char *stateText, *value;
    };
    // The first two states are complements, 0x20 and 0xDF, so bit 0x20 alone decides the state
    // text. An untrimmed instrument still shows its value. Block 9 is in kPa: the third case
    // stores the kPa equal of 1 ftH2O, roughly 3, and the page converts it back to "1.000".
    const Case cases[] = {
        {0x20, kKpa, 0.1f, "已校准", "0.100"},
        {0xDF, kKpa, -1.5f, "未校准", "-1.500"},
        {0x24, kFtH2O, static_cast<float>(tvx::hart::UnitToKpa(kFtH2O, 1.0f)), "已校准", "1.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Unit and blocks are set before the page opens; the unload at the end of the loop makes
        // the next case start from a fresh page.
        host.State().pvUnit = c.unit;
        StoreBlock(host.State(), 0, c.state, 0);
        StoreBlock(host.State(), 9, 0, 0, c.kpa);
        ASSERT_TRUE(ShowZeroTrim());
        ASSERT_TRUE(Press(kZeroPage, kReadButton));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
        EXPECT_EQ(Shown(kZeroPage, kStateEdit), c.stateText);
        EXPECT_EQ(Shown(kZeroPage, kValueEdit), c.value);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MorvaneRpZeroTrimTest, DownloadWritesTheTrimAndMarksItInBlockZero) {
    ASSERT_TRUE(ShowZeroTrim());
    ASSERT_TRUE(Press(kZeroPage, kReadButton));
    // Clears the read's commands, so the empty list after the first download proves that an
    // unchanged text writes nothing.
    host.ClearRecords();
    ASSERT_TRUE(Press(kZeroPage, kDownloadButton));   // the text read, unchanged
    EXPECT_TRUE(host.Commands().empty());

    // A text different from the one read is what makes the second download write.
    Type("0.5");
    ASSERT_TRUE(Press(kZeroPage, kDownloadButton));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    // The block is built with zeros, then filled in: the unit code goes into byte 5 and the four
    // bytes of the float into bytes 6 to 9.
    Bytes block9 = Block201(9, 0, 0);
    block9[5] = kKpa;
    const Bytes value = FloatBytes(0.5f);
    std::copy(value.begin(), value.end(), block9.begin() + 6);
    // The value is written first and marked afterwards. Block 0 is read before it is written, so
    // that just bit 0x20 changes: 0x04 becomes 0x24 and 0x07 stays. Blocks 254 and 255 follow, and
    // the last two reads refresh the page.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, block9},
                          {202, Block202(0)},
                          {201, Block201(0, 0x24, 0x07)},
                          {201, Block201(254, 0, 0)},
                          {201, Block201(255, 0, 0)},
                          {202, Block202(0)},
                          {202, Block202(9)},
                      }));
    // Both texts come from the closing reads, so they also show that the instrument kept the
    // write.
    EXPECT_EQ(Shown(kZeroPage, kStateEdit), "已校准");
    EXPECT_EQ(Shown(kZeroPage, kValueEdit), "0.500");
}

TEST_F(MorvaneRpZeroTrimTest, TheSpecialUnitIsRefusedByTheZeroAndTheDownload) {
    host.State().pvUnit = kSpecial;
    ASSERT_TRUE(ShowZeroTrim());
    // The label falls back to "kPa" for code 253, so the refusal must depend on the instrument's
    // unit code and not on the text shown.
    EXPECT_EQ(Shown(kZeroPage, kUnitLabel), "kPa");
    AnswerBox();
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSpecialUnit);
    // A notice with one button, unlike the two-button question of a zero that is allowed.
    EXPECT_EQ(boxes[0].buttons, 1);

    // The download's refusal is scripted as a ui message box, not through AnswerBox, and must be
    // expected before the press that raises it.
    ui::test::ExpectMessageBox(ui::kIdOk, kSpecialUnit);
    Type("0.5");
    ASSERT_TRUE(Press(kZeroPage, kDownloadButton));
    EXPECT_EQ(BoxesWith(kSpecialUnit), 1u);
    EXPECT_TRUE(host.Commands().empty());
}

// ---- Page 2.3 ----

TEST_F(MorvaneRpZeroTrimTest, TheDampingPageReadsFifteenAndOneSixtyFour) {
    ASSERT_TRUE(Show(2, 3, 19008, true));
    // The order counts: 15 first, then 164, within a single progress run of two steps.
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
}

// ---- The files it shares: Data.tva (5.2) and Infor.sys (8.1) ----

class MorvaneRpFilesTest : public MorvaneRpFolderFixture {
protected:
    std::string Ini(const std::string& section, const std::string& key) const {
        // The plug-in has just rewritten the file, so a cached copy would give the old text. The
        // default "<missing>" tells an absent key from an empty one.
        tvx::ini::testing::ClearReadCache();
        return tvx::ini::ReadString(fs::path(folder->Path()) / "Data.tva", section, key, "<missing>", 1024);
    }
};

TEST_F(MorvaneRpFilesTest, ThePrintHeaderIsReadAndWrittenUnderItsOwnSection) {
    // Two sections with different titles: the page must show the first, and the second must
    // survive the write.
    folder->Write("Data.tva", "[MorvaneRPPRINT]\r\nTitle=旧标题\r\n[OstrelRPPRINT]\r\nTitle=其他\r\n");
    constexpr int kPrintPage = 19040, kWrite = 19000;
    constexpr std::array<int, 6> kEdits{19017, 19007, 19008, 19009, 19010, 19011};
    const ui::Window page = Show(5, 2, kPrintPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(kEdits[0]).GetText(), "旧标题");
    const std::array<std::string, 6> typed{"压力变送器校准报告", "仪表厂", "MR-1", "0.1", "张三", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) page.Child(kEdits[i]).SetText(typed[i]);
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    // Parallel to kEdits and typed: the edit at index i is saved under the key at index i.
    const std::array<const char*, 6> keys{"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo"};
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(Ini("MorvaneRPPRINT", keys[i]), typed[i]) << keys[i];
    EXPECT_EQ(Ini("OstrelRPPRINT", "Title"), "其他");
    // The bare section name must not be created beside the plug-in's own.
    EXPECT_EQ(Ini("PRINT", "Title"), "<missing>");
}

// The range flag of page 8.1 is the one of the frame's other plug-ins and
// of Morvane: one Infor.sys section for all.
TEST_F(MorvaneRpFilesTest, TheRangeFlagItWritesIsTheOneOstrelAndMorvaneRead) {
    constexpr int kLinearPage = 19049, kRangeBox = 19098;
    const auto ticked = [] { return ui::Button(Page(kLinearPage).Child(kRangeBox)).GetCheck() == 1; };
    ASSERT_TRUE(Show(8, 1, kLinearPage));
    EXPECT_TRUE(ticked()) << "no settings file: ticked";
    ASSERT_TRUE(ui::test::Click(Page(kLinearPage).Child(kRangeBox)));
    // The click alone writes the file, with no save button. The whole content is compared, so an
    // extra section or key fails the test too.
    EXPECT_EQ(folder->Read("Infor.sys"), "[TRIMPRESSTOMETER Morvane]\r\nnFlag=0\r\n");
    for (const char* other : {"Ostrel.so", "Morvane.so"}) {
        SCOPED_TRACE(other);
        // SwitchTo asserts inside a helper, which returns from the helper alone; the wrapper stops
        // the test as well. The program folder stays the same, so the next plug-in finds the
        // Infor.sys just written.
        ASSERT_NO_FATAL_FAILURE(SwitchTo(other));
        ASSERT_TRUE(Show(8, 1, kLinearPage));
        EXPECT_FALSE(ticked());
    }
    // And back: what another one writes, Morvane_RP reads.
    ASSERT_TRUE(ui::test::Click(Page(kLinearPage).Child(kRangeBox)));
    // The click above was made in Morvane.so, the last of the loop, and turned the flag on again.
    ASSERT_NO_FATAL_FAILURE(SwitchTo("Morvane_RP.so"));
    ASSERT_TRUE(Show(8, 1, kLinearPage));
    EXPECT_TRUE(ticked());
}

}  // namespace
}  // namespace morvane_rp::testing
