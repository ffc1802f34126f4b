// Page 9.1 of the torque-tube room on a plug-in of the room loaded with
// dlopen against its simulated instrument: the show's two reads, the
// small-signal cut-off from 0 to 20 %, the backup without progress, write
// protection, and the device data text file saved through a scripted save
// dialog and compared with the golden files of the plug-in's tests/golden
// (UTF-8, CR LF), named after its instrument. Every plug-in of the room
// runs them (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/text_record.h"
#include "settings_form_fixture.h"

namespace corvel_settings_test {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
namespace sf = settings_form_testing;
using sf::Cutoff201;
using sf::Flags201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;

// Drives the plug-in's settings page through its controls and checks the commands that reach the
// simulated instrument, the progress steps, the message boxes and the saved text file. A test sets
// the instrument's state first, shows the page, and scripts the answers to the coming boxes before
// the click that raises them. The effects are then read back from the records of host, from the
// controls or from the lines of the saved file. Tests that show the page again for each case
// unload the plug-in at the end of each round, so that no page state passes into the next.
constexpr std::uint8_t kBusy = 32;
constexpr const char* kEnterData = "请输入数据 ！！！";
constexpr const char* kUnreasonableData = "输入数据不合理 ！！！";
constexpr const char* kSaveFailed = "数据保存失败!";
// Answers to the backup question: the left button lets the command go out, the right one sends
// nothing.
constexpr int kBoxLeft = 19000, kBoxRight = 19002;
// Blanks before the heading of the user points and before each point. The second value starts 24
// columns after the first: "12.500" is followed by 18 blanks, "150.000" by 17.
const std::string kPointIndent(24, ' ');

// The word names the library to load and the test, the model names the simulated instrument and
// the golden files.
struct CorvelPlugin {
    std::string word, model;
    // Googletest finds this friend by argument-dependent lookup and prints the word in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const CorvelPlugin& p, std::ostream* os) { *os << p.word; }
};

class CorvelSettingsTest : public sf::SettingsFormTest, public ::testing::WithParamInterface<CorvelPlugin> {
protected:
    // The body runs once the base has built host, and before any page is shown. The message set
    // here is expected as the product number line when the first read of a save fails, so the two
    // texts must change together.
    CorvelSettingsTest() : SettingsFormTest(GetParam().word + ".so", GetParam().model) {
        host.State().message = "LT 0042";
    }
    void Show() { ShowSettings(0x10, 1); }
    // A reference to the live state: what a test changes through it after the show is met by the
    // next command the page sends.
    tvx::sim::InstrumentState& S() { return host.State(); }
    void Flags(std::uint8_t first, std::uint8_t second = 0) { tvx::sim::level::SetCalFlags(S(), first, second); }
    void Block(std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0, float v1 = 0, float v2 = 0, float v3 = 0) {
        sf::SetBlock(S(), block, p1, p2, v1, v2, v3);
    }
    // Only the measurement type varies. The other values are fixed because the golden files and
    // the design lines rely on them: the height is expected as "80.000000 cm", and type 0 expects
    // 1.000000 g/cm3, not 0.8, on both density lines.
    void Displacer(std::uint8_t type) {
        tvx::sim::level::DisplacerRecord d;
        d.height = 80.0f;
        d.densityA = 0.8f;
        d.densityB = 1.0f;
        d.measureType = type;
        tvx::sim::level::SetDisplacer(S(), d);
    }
    // The torque tube's material with the G value entered by hand (block
    // 20, its third value) and the temperature mode (block 25).
    void Tube(std::uint8_t material, std::uint8_t mode, float manualG = 1.25f) {
        Block(20, material, 0, 0, 0, manualG);
        Block(25, mode);
    }
    static std::vector<std::string> Lines(const std::string& record) { return plugin_tests::RecordLines(record); }
    // Compares whole lines, leading and inner blanks included, so it also pins the column layout.
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Counts the lines holding the part anywhere. Comparing the count with 0 proves a text absent
    // whatever surrounds it.
    static std::size_t Containing(const std::vector<std::string>& lines, const std::string& part) {
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&part](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    // Hides the base's method of the same name, hence the qualified call. The kind "calibrated"
    // gives the model's name followed by "_record_calibrated.txt".
    std::string Golden(const std::string& kind) const {
        return SettingsFormTest::Golden(GetParam().model + "_record_" + kind + ".txt");
    }
};

// ---- The page ----

TEST_P(CorvelSettingsTest, TheShowReadsTheFlagsAndTheThresholdAloneAndAnUnchangedWriteSendsNothing) {
    // Bit 0x10 of the second flag byte is the cut-off. Set, it selects entry 0 of the list and
    // enables the threshold; cleared, it selects entry 1 and disables it.
    Flags(0, 0x10);
    Block(10, 0, 0, 5.0f);
    LoadAndStart();
    ASSERT_TRUE(library.Loaded());
    // The start of the plug-in may leave records of its own. Clearing them here means that the two
    // reads and the two steps below belong to the show of page 9.1 alone.
    host.ClearRecords();
    library->setBtnDown(9, 1);
    ASSERT_TRUE(Page());
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(10)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Selection(19018), 0);
    EXPECT_EQ(Shown(19007), "5.000");
    EXPECT_TRUE(Enabled(19007));
    for (int id : {19008, 19003, 19118, 19119}) EXPECT_FALSE(Control(id)) << "no user unit on the template: " << id;
    host.ClearRecords();
    Click(19002);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_P(CorvelSettingsTest, SwitchingOffClearsTheCutOffBitInThreeSteps) {
    // The neighbouring bits are set on purpose: 0x16 without bit 0x10 is 0x06, and the first byte
    // 0x24 must come back as it was. With zeros around the bit, a write that lost the others would
    // go unnoticed.
    Flags(0x24, 0x16);
    Block(10, 0, 0, 5.0f);
    Show();
    Choose(19018, 1);
    EXPECT_FALSE(Enabled(19007));
    Click(19002);
    // Block 0 is read again before it is written, so the other flags sent are those the instrument
    // holds now. Block 255 closes the sequence.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Flags201(0, 0x24, 0x06)}, {201, Flags201(255)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selection(19018), 1);
    EXPECT_FALSE(Enabled(19007));
    EXPECT_TRUE(failureBoxes.empty());

    // A refused write: the warning box, nothing after it, the page showing
    // the instrument as last read.
    Choose(19018, 0);
    Type(19007, "5");
    host.ClearRecords();
    // Refuses the second 201 of the coming click. The first, which sets the cut-off bit, still
    // succeeds, the threshold fails, and the closing block must not follow.
    host.Model().refusals.refuse(201, kBusy, 2);
    AnswerFailureBox();
    Click(19002);
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201})) << "block 255 is not sent";
    EXPECT_EQ(failureBoxes.size(), 1u);
    EXPECT_EQ(Selection(19018), 0) << "block 0's echo holds the cut-off on";
}

TEST_P(CorvelSettingsTest, ThresholdsFromZeroToTwentyAreWrittenInFourBlocksAndOthersRefused) {
    // Both ends of the range are allowed: 0 and 20 are sent, -1 and 25 are not. A lone sign or
    // point holds no number and gets the same text as a value out of range, while an empty entry
    // gets the text that asks for data.
    const struct {
        const char* typed;
        const char* box;   // nullptr: taken and sent
    } cases[] = {{"20", nullptr}, {"0", nullptr},           {"25", kUnreasonableData}, {"-1", kUnreasonableData},
                 {"-", kUnreasonableData}, {".", kUnreasonableData}, {"", kEnterData}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // 0x06 has the cut-off off, so choosing entry 0 is a real change, and an accepted write
        // must send 0x06 with bit 0x10 added, 0x16.
        Flags(0x24, 0x06);
        Show();
        Choose(19018, 0);
        EXPECT_EQ(Shown(19007), "");
        Type(19007, c.typed);
        host.ClearRecords();
        if (c.box) {
            // A fatal failure inside the helper would only leave the helper. The macro makes it
            // end this test as well.
            ASSERT_NO_FATAL_FAILURE(PressRefused(19002, c.box));
            EXPECT_TRUE(host.Commands().empty());
            EXPECT_EQ(Selection(19018), 1) << "the page shows the instrument again";
        } else {
            Click(19002);
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
            // The flags go out before the threshold and block 255 comes last. std::stof is reached
            // only for accepted entries; it would throw on "-" or on an empty text.
            EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                          {201, Flags201(0, 0x24, 0x16)},
                                                          {201, Cutoff201(0, std::stof(c.typed))},
                                                          {201, Flags201(255)}}));
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelSettingsTest, TheBackupSendsTheGuardOnlyOnTheGoOnButtonAndAnnouncesNoProgress) {
    Show();
    Answer(kBoxRight);
    Click(19000);
    // 0 stands for Escape, which must count as a refusal just like the right button.
    Answer(0);
    Click(19000);
    EXPECT_TRUE(host.Commands().empty()) << "退出 and Escape send nothing";
    Answer(kBoxLeft);
    Click(19000);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, sf::Guard()}}));
    EXPECT_TRUE(host.ProgressSteps().empty());
    // Questions that were declined are recorded too: two without a command and one with it.
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], "确定要把当前数据备份到仪表吗？");

    host.Model().refusals.refuse(240, kBusy);
    // The answers are queued in the order in which the boxes come: the question first, then the
    // warning about the refused command.
    Answer(kBoxLeft);
    AnswerFailureBox();
    Click(19000);
    EXPECT_EQ(failureBoxes.size(), 1u);
}

TEST_P(CorvelSettingsTest, UnderWriteProtectionTheListAndAllThreeButtonsAreDisabled) {
    S().writeProtect = 1;
    // With the cut-off on, the threshold would normally be enabled, so finding 19007 disabled
    // shows the effect of the write protection and not that of the list.
    Flags(0, 0x10);
    Block(10, 0, 0, 3.0f);
    Show();
    for (int id : {19018, 19007, 19000, 19001, 19002}) EXPECT_FALSE(Enabled(id)) << id;
    S().writeProtect = 0;
    // Going to page 1.1 and back shows the settings page anew, and only then can it take over the
    // lifted protection.
    library->setBtnDown(1, 1);
    library->setBtnDown(9, 1);
    for (int id : {19018, 19007, 19000, 19001, 19002}) EXPECT_TRUE(Enabled(id)) << id;
}

// ---- The text file ----

TEST_P(CorvelSettingsTest, AnUncalibratedInstrumentGivesTheGoldenFile) {
    Flags(0, 0);
    Displacer(0);
    Show();
    const std::string record = SaveRecord();
    // The number of steps does not depend on the content: the calibrated instrument, whose save
    // reads more blocks, also announces 12.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden("uncalibrated");
    // The file carries the time of its save, which differs from run to run, so the record is
    // brought to the golden file's time before the two are compared.
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
    EXPECT_EQ(Reads(22), 0u) << "block 22 is never read";
    const std::vector<std::string> lines = Lines(record);
    // Finds the first heading line with this title. A missing heading gives an empty string, so
    // the checks below fail instead of dereferencing the end iterator.
    const auto heading = [&lines](const std::string& title) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&title](const std::string& l) {
            return l.find("----------- " + title) != std::string::npos;
        });
        return it == lines.end() ? std::string() : *it;
    };
    // The headings are not padded to a common width, so each has its own expected number of
    // columns.
    EXPECT_EQ(plugin_tests::RecordColumns(heading("时间")), 66u);
    EXPECT_EQ(plugin_tests::RecordColumns(heading("传感器信息")), 68u);
    EXPECT_TRUE(heading("传感器信息").ends_with(" 传感器信息" + std::string(38, '-')));
    EXPECT_EQ(Containing(lines, "报警"), 0u) << "no alarm limits";
    EXPECT_EQ(Containing(lines, "温度补偿"), 0u) << "no temperature compensation";
}

TEST_P(CorvelSettingsTest, ACalibratedInterfaceInstrumentGivesTheGoldenFile) {
    Displacer(1);
    Tube(2, 1);
    Block(24, 0, 0, 85.5f);
    Block(9, 0, 0, 49.5f, 50.0f);
    Block(7, 0, 0, 99.25f, 100.0f);
    Block(6, 0, 0, 0.5f, 0.0f);
    // The first byte of block 3 is the number of user points. Block 5 is then read once for each
    // point, its first byte being the index, its values the measured value and the percentage.
    Block(3, 3);
    Block(5, 0, 0, 12.5f, 0.0f);
    Block(5, 1, 0, 250.125f, 50.0f);
    Block(5, 2, 0, 498.0f, 100.0f);
    Flags(0, 0);
    Show();
    // The state at the save counts, not that of the show.
    Flags(0x3C, 0);   // user calibration, both limits, fixed point
    const std::string record = SaveRecord();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden("calibrated");
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
    const std::vector<std::string> lines = Lines(record);
    EXPECT_TRUE(Has(lines, std::string(16, ' ') + "定点校准：已校准"));
    // Point 0 of block 5, 12.5 and 0.0, printed with three decimals.
    EXPECT_TRUE(Has(lines, kPointIndent + "12.500" + std::string(18, ' ') + "0.000"));
}

TEST_P(CorvelSettingsTest, TheDesignLinesFollowTheMaterialTheTemperatureModeAndTheMeasurementType) {
    // Entries of present are whole lines, entries of absent are parts of lines. The colon in "密度："
    // matters: the measurement type line of the density case ends in "密度" without one and so does
    // not count. Materials 0 and 7 both print as unknown and list the entered G value, 1.25 as
    // "1.250000", in mode 1 as well as in mode 0.
    const struct {
        const char* what;
        std::uint8_t type, material, mode;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"N05500 collected", 0, 3, 0,
         {"        扭力管材质类型：       N05500", "        扭力管温补方式：       自动采集",
          "        工作密度：             1.000000 g/cm3", "        设计密度：             1.000000 g/cm3"},
         {"扭力管工作温度", "输入G值"}},
        {"material 0", 0, 0, 1, {"        扭力管材质类型：       未知", "        输入G值：              1.250000"},
         {"扭力管温补方式", "扭力管工作温度"}},
        {"material 7", 0, 7, 0, {"        扭力管材质类型：       未知", "        输入G值：              1.250000"}, {}},
        {"density", 2, 4, 0, {"        测量类型：             密度", "        扭力管材质类型：       N10276"},
         {"密度：", "g/cm3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Flags(0, 0);
        Displacer(c.type);
        Tube(c.material, c.mode);
        Show();
        const std::vector<std::string> lines = Lines(SaveRecord());
        for (const std::string& l : c.present) EXPECT_TRUE(Has(lines, l)) << l;
        for (const std::string& l : c.absent) EXPECT_EQ(Containing(lines, l), 0u) << l;
        EXPECT_TRUE(Has(lines, "        浮筒高度：             80.000000 cm"));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelSettingsTest, AtMostSixteenUserPointsAreListed) {
    // Both counts lie above the limit of sixteen; 200 also exceeds the range of a signed byte.
    for (std::uint8_t count : {20, 200}) {
        SCOPED_TRACE(count);
        // 0x04 is the user calibration bit, which brings the list of points into the file.
        Flags(0x04, 0);
        Block(3, count);
        // Each point gets its own values, so the last one can be recognised: index 15 gives
        // 150.000 and 75.000.
        for (std::uint8_t i = 0; i < 16; ++i) Block(5, i, 0, 10.0f * i, 5.0f * i);
        Show();
        const std::vector<std::string> lines = Lines(SaveRecord());
        EXPECT_EQ(Reads(5), 16u);
        // The limit applies to the reads and the listed points only. The sentence still states the
        // instrument's own count.
        EXPECT_TRUE(Has(lines, "        用户校准：      已经过" + std::to_string(count) + "点用户校准"));
        EXPECT_TRUE(Has(lines, kPointIndent + "采集值(Spec)          校准值(%)"));
        EXPECT_TRUE(Has(lines, kPointIndent + "150.000" + std::string(17, ' ') + "75.000"));
        EXPECT_TRUE(t::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelSettingsTest, TheFirstFailedReadEndsTheFileWithTheFailureAndKeepsWhatWasWritten) {
    // The reads of command 202: block 0 first, blocks 17 to 25 (8), then
    // block 9 with a fixed-point calibration, then block 0 of the limits.
    const struct {
        const char* what;
        std::uint8_t flags;
        int command, occurrence;
        // The last text line expected in the file, or "-" for any heading, recognised by its
        // closing dashes.
        std::string lastLine;
    } cases[] = {
        {"block 0 first", 0, 202, 1, "        产品编号：LT 0042"},
        {"command 144", 0, 144, 1, "-"},
        {"block 20", 0, 202, 5, "-"},
        {"block 9", 0x20, 202, 10, std::string(16, ' ') + "定点校准：已校准"},
        {"block 0 of the limits", 0, 202, 10, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Flags(c.flags, 0);
        Show();
        // Set only after the show, which sends command 202 itself and would use up occurrences.
        // Counted from the save, block 0 is the first, 17 to 19 the second to fourth and block 20
        // the fifth. The eight blocks end at nine, so the tenth is block 9 with flag 0x20 and
        // block 0 of the limits without it.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.command), kBusy, c.occurrence);
        // The list of boxes may hold those of earlier rounds, so only the growth by one is
        // checked.
        const std::size_t before = t::MessageBoxes().size();
        t::ExpectMessageBox(ui::kIdOk, kSaveFailed);
        const std::string record = SaveRecord();
        ASSERT_EQ(t::MessageBoxes().size(), before + 1);
        EXPECT_EQ(t::MessageBoxes().back().text, kSaveFailed);
        // Empty lines at the end are dropped, so that the comparison meets the last text written
        // before the failure.
        std::vector<std::string> lines = Lines(record);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        ASSERT_FALSE(lines.empty());
        if (c.lastLine == "-") EXPECT_TRUE(lines.back().ends_with("---")) << "a heading alone: " << lines.back();
        else EXPECT_EQ(lines.back(), c.lastLine);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelSettingsTest, AFileThatCannotBeCreatedFailsBeforeAnythingIsRead) {
    Show();
    // The parent folder does not exist, so the file cannot be created whatever rights the test
    // runs with.
    const fs::path file = dir / "no such folder" / "record.txt";
    t::ExpectFileDialog(file.string());
    const std::size_t before = t::MessageBoxes().size();
    t::ExpectMessageBox(ui::kIdOk, kSaveFailed);
    Click(19001);
    ASSERT_EQ(t::MessageBoxes().size(), before + 1);
    EXPECT_EQ(t::MessageBoxes().back().text, kSaveFailed);
    // The file is opened before the first read, so the failure costs no communication with the
    // instrument.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_FALSE(fs::exists(file));
}

// The build passes both macros, so the same source serves each plug-in. The word becomes part of
// the test name and may therefore hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelSettingsTest,
                         ::testing::Values(CorvelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<CorvelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_settings_test
