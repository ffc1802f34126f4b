// Morvane.so against the simulated Morvane instrument on its sensor
// configuration page (9.1) and its temperature compensation with the
// span-coefficient extension (8.2). Each test has a program folder of its
// own, so that Data.tva, TrimData.ini and the language files start known.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "morvane_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/units.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "ui/test.h"

namespace morvane::testing {
namespace morvane_factory_pages_test {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
using Bytes = std::vector<std::uint8_t>;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::SentWithData;
using tvx::plugin::testing::StoreBlock;

// Control ids count only within one dialog. This left button of the plug-in's box has the same
// number as the read button of page 9.1, so an id must be looked up on the window it belongs to.
constexpr int kBoxLeft = 19000;

// Page 9.1.
constexpr int kSensorPage = 19053;
// Indexed by sensor type minus one: type 1 is the first radio, type 4 the last. The second and
// third ids appear again in kShownOnly, as those two radios stay disabled.
constexpr std::array<int, 4> kTypeRadios{19097, 19102, 19103, 19104};
// These ids are valid on page 9.1 alone; 19018 is the maker list here but the temperature count on
// page 8.2.
constexpr int kMaker = 19018, kRange = 19019, kUnit = 19016, kUpper = 19007, kLower = 19008;
constexpr int kReadButton = 19000, kSetButton = 19001;
// The excitation and ADC group, never enabled.
constexpr std::array<int, 20> kShownOnly{19106, 19105, 19032, 19009, 19010, 19011, 19099, 19042, 19043, 19100,
                                         19014, 19015, 19101, 19013, 19012, 19039, 19002, 19003, 19102, 19103};
// The simulator's stored module data and the third byte of command 132 both use this number, so
// what a test sets up and what it expects to be sent concern the same module.
constexpr std::uint8_t kModule = 3;

// Page 8.2.
constexpr int kTempPage = 19050, kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
// One entry per temperature row. kSensor and kRowPressure use the same row index, so the three
// tables must stay in the same order.
constexpr std::array<int, 5> kCalTemp{19067, 19068, 19069, 19070, 19071};
constexpr std::array<int, 5> kSensor{19012, 19016, 19052, 19058, 19062};
// The first index is the temperature row, the second the calibration pressure. Column 0 holds the
// pressure measured at zero, which the tests type in; the extension fills columns 1 and 2.
constexpr std::array<std::array<int, 3>, 5> kRowPressure{{
    {19013, 19014, 19015},
    {19017, 19050, 19051},
    {19055, 19056, 19057},
    {19059, 19060, 19061},
    {19063, 19064, 19065},
}};
// The nominal calibration pressures, in the same column order as kRowPressure; the extension
// demands 0 in the first one.
constexpr std::array<int, 3> kCalPressure{19009, 19010, 19011};
constexpr std::array<int, 5> kAcquire{19001, 19002, 19003, 19039, 19040};
constexpr int kReadBack = 19053, kDownload = 19054, kExtend = 19076;

Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }

// Command 132 as the page must send it.
Bytes SensorRange(std::uint8_t code, float upper, float lower) {
    // Byte order of the request: two guard bytes, the module, the range code at index 3, then unit
    // code 12. That code is kPa, so the limits after it are in kPa whatever unit the page shows.
    Bytes b{tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], kModule, code, 12};
    // The upper limit goes first. For 0x26 with ±700 kPa the bytes of 700 come before those of
    // -700.
    for (float v : {upper, lower}) {
        const Bytes f = Float(v);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

// Runs the plug-in against the simulated instrument in a program folder of its own. Tests change
// the instrument or the folder first, then call Show, and compare the page with the commands
// recorded since.
class MorvaneFactoryPagesTest : public MorvaneFixture<> {
protected:
    void SetUp() override {
        MorvaneFixture<>::SetUp();
        // A failed ASSERT in the base only leaves the base's own SetUp, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // Neither file may be left over: the extension takes its coefficients from Data.tva, and
        // one test compares TrimData.ini before and after. The error_code overload keeps a failed
        // removal from throwing.
        for (const char* name : {"Data.tva", "TrimData.ini"}) {
            std::error_code ec;
            fs::remove(fs::path(folder->Path()) / name, ec);
        }
        // Values read earlier in the same process could otherwise answer for files that have just
        // been removed.
        tvx::ini::testing::ClearReadCache();
        // The starting point of tests that set no code of their own: type 1, second maker, range
        // 5E.
        SetRangeCode(0x25);
    }
    void TearDown() override {
        // The base is taken down while the program folder still exists; the folder goes last.
        MorvaneFixture<>::TearDown();
        folder.reset();
    }

    // Changes only the simulated instrument. A page already shown keeps its old contents until it
    // reads the module data again.
    void SetRangeCode(std::uint8_t code) { simp::SetModuleData(host.State(), kModule, code); }
    // The plug-in (started once) with entry (button, sub) shown; the records
    // start after it.
    ui::Window Show(int button, int sub, int dialogId) {
        // A plug-in that is already running is used again, so a second Show in one test keeps what
        // the plug-in remembers from the first. Tests that need a fresh start call EndAndUnload
        // before it.
        if (!library.Loaded()) LoadAndStart();
        // Cleared after the start and before the entry is chosen, so the records hold the page's
        // own reads and none of the start's traffic.
        host.ClearRecords();
        library->setBtnDown(button, sub);
        return Page(dialogId);
    }
    // Must be called before the action that opens the box, since the box is modal and the click
    // that opens it does not return until it is answered.
    void AnswerPluginBox(int button) {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            // The text is taken before the click, because the click closes the box.
            pluginBoxes.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, button);
        });
    }
    static std::string Text(const ui::Window& page, int id) { return page.Child(id).GetText(); }
    static bool Checked(const ui::Window& page, int id) { return ui::Button(page.Child(id)).GetCheck() == 1; }
    static ui::ComboBox Combo(const ui::Window& page, int id) { return ui::ComboBox(page.Child(id)); }
    std::string FileText(const std::string& name) const { return folder->Read(name); }

    // Created in SetUp after the base is ready and released in TearDown after the base is done.
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
    // Texts of the answered boxes in order of appearance. They add up over a test, so a loop that
    // counts boxes per case has to clear the list itself.
    std::vector<std::string> pluginBoxes;
};

// ---- Page 9.1 ----

TEST_F(MorvaneFactoryPagesTest, SensorPageReadsFourteenThenTheModuleData) {
    const ui::Window page = Show(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    // Two steps for the two reads, 14 and 128.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 128}));

    // A refused 14: the module data is read all the same, one failure box.
    host.Model().commands[14].handler = [](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
        tvx::sim::Reply refused;
        refused.responseCode = tvx::sim::rc::kInvalidSelection;
        return refused;
    };
    // The code differs from the one first shown, so the range list can only move from index 3 to 4
    // if the data of the second 128 reached the page.
    SetRangeCode(0x26);
    host.ClearRecords();
    // Only one answer is prepared and one box counted: the refused 14 is reported once and the
    // successful 128 adds nothing.
    AnswerPluginBox(plugin_tests::kPluginBoxOnlyButton);
    ASSERT_TRUE(ui::test::Click(page.Child(kReadButton)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 128}));
    EXPECT_EQ(pluginBoxes.size(), 1u);
    EXPECT_EQ(Combo(page, kRange).GetCurSel(), 4) << "the module data read after the refusal is shown";
}

TEST_F(MorvaneFactoryPagesTest, TheFillShowsTypeMakerAndRangeOfTheCodeByte) {
    // The high digit of the code gives type and maker, the low digit the range. 0x25 and 0x45 show
    // the same maker, while 0x25 and 0x05 both stand at range index 3 but read ±200 and ±250 kPa,
    // so the range text depends on the maker too.
    struct Case {
        std::uint8_t code;
        int type;   // 1..4
        int maker;
        std::string makerText;
        int range;
        std::string rangeText;
    };
    // The list index is not the low digit itself. For type 1, digit 5 is index 3 and digit A is
    // index 8, two less; for 0x62 and 0x73 the index equals the digit, and for 0x93 it is again
    // two less.
    const std::vector<Case> cases = {
        {0x25, 1, 1, "维恒", 3, "5E (±200)kPa"},
        {0x05, 1, 3, "其余", 3, "5E (±250)kPa"},
        {0x45, 1, 1, "维恒", 3, "5E (±200)kPa"},
        {0x1A, 1, 0, "东岭/西川", 8, "0E (±41370)kPa"},
        {0x62, 2, 0, "Halwin/Meris", 2, "005P (0～5)psi"},
        {0x73, 2, 1, "麦柯", 3, "03 (0～100)kPa"},
        {0x93, 2, 2, "其余", 1, "3E (±10)kPa"},
        {0xB3, 3, -1, "", -1, ""},
        {0xD0, 4, -1, "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetRangeCode(c.code);
        const ui::Window page = Show(9, 1, kSensorPage);
        ASSERT_TRUE(page);
        // All four radios are checked, so a second one left on from the case before is noticed as
        // well.
        for (int t = 1; t <= 4; ++t) EXPECT_EQ(Checked(page, kTypeRadios[t - 1]), t == c.type) << t;
        const ui::ComboBox maker = Combo(page, kMaker);
        EXPECT_EQ(maker.GetCurSel(), c.maker);
        EXPECT_EQ(maker.GetItemText(maker.GetCurSel()), c.makerText);
        // Types 3 and 4 have no makers: the list is empty, not merely without a selection, and
        // index -1 reads as an empty text.
        if (c.type >= 3) {
            EXPECT_EQ(maker.GetCount(), 0);
        }
        const ui::ComboBox range = Combo(page, kRange);
        EXPECT_EQ(range.GetCurSel(), c.range);
        EXPECT_EQ(range.GetItemText(range.GetCurSel()), c.rangeText);
        EXPECT_EQ(Text(page, 19009), "0.000") << "constant current at code 0";
        EXPECT_TRUE(Checked(page, 19106));
    }
}

TEST_F(MorvaneFactoryPagesTest, AnUnchangedPageSendsNothing) {
    SetRangeCode(0x05);
    const ui::Window page = Show(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    // Drops the reads made by showing the page, so that the empty list below speaks for the set
    // button alone.
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kSetButton)));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(MorvaneFactoryPagesTest, ANewMakerAndRangeAreWrittenWithOneThirtyTwoThenFourteen) {
    SetRangeCode(0x05);
    const ui::Window page = Show(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    // Choosing a maker gives no range yet: the limits go to 0.000 until a range is picked from
    // that maker's list.
    ASSERT_TRUE(ui::test::Select(page.Child(kMaker), 1));
    EXPECT_EQ(Text(page, kUnit), "kPa");
    EXPECT_EQ(Text(page, kUpper), "0.000");
    // Index 4 is low digit 6, and the second maker gives high digit 2, so the page must send 0x26.
    // 0x46 would show the same maker but is not what the page writes.
    ASSERT_TRUE(ui::test::Select(page.Child(kRange), 4));
    EXPECT_EQ(Combo(page, kRange).GetItemText(4), "6E (±700)kPa");
    EXPECT_EQ(Text(page, kLower), "-700.000");
    EXPECT_EQ(Text(page, kUpper), "700.000");
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kSetButton)));
    // Only the first entry is compared, since the click goes on after the write to fill the page
    // again.
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    const std::vector<CommandBytes> sent = SentWithData(host);
    // A lower bound, because the reads of the refill may follow; only the first two commands and
    // their order are fixed.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (CommandBytes{132, SensorRange(0x26, 700.0f, -700.0f)}));
    EXPECT_EQ(sent[1], (CommandBytes{14, Bytes{}}));
    // The fill after the write shows what the instrument took.
    EXPECT_EQ(simp::RangeCode(host.State()), 0x26);
    EXPECT_EQ(Combo(page, kRange).GetCurSel(), 4);
    EXPECT_EQ(Text(page, kUpper), "700.000");
}

TEST_F(MorvaneFactoryPagesTest, ARefusedOneThirtyTwoGivesTheFailureBoxAndNoFourteen) {
    const ui::Window page = Show(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    host.Model().commands[132].handler = [](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
        tvx::sim::Reply refused;
        refused.responseCode = tvx::sim::rc::kInvalidSelection;
        return refused;
    };
    // Kept as the page formats it, so that the comparison after the refill does not depend on the
    // number of decimals.
    const std::string stored = Text(page, kUpper);
    page.Child(kUpper).SetText("150");
    host.ClearRecords();
    AnswerPluginBox(plugin_tests::kPluginBoxOnlyButton);
    ASSERT_TRUE(ui::test::Click(page.Child(kSetButton)));
    EXPECT_EQ(pluginBoxes.size(), 1u);
    // The exact list shows that a refused write ends the exchange: neither 14 nor another read
    // follows.
    EXPECT_EQ(host.Commands(), (std::vector<int>{132}));
    EXPECT_EQ(Text(page, kUpper), stored) << "the refill shows the stored limit";
}

// An entry of exactly 0 is replaced by ±0.0002 kPa and sent, while -0.0005 as a lower limit is
// refused. Zero is therefore handled before the tolerance check, and swapping the two would refuse
// it.
TEST_F(MorvaneFactoryPagesTest, TypedLimitsAreCheckedAndSentInKpa) {
    struct Case {
        const char* name;
        std::uint8_t sensorUnit;
        std::string upper;
        std::string lower;
        bool sent;
        float upperKpa;
        float lowerKpa;
    };
    // The request is compared byte for byte, so the expected value comes from the same conversion
    // and is narrowed to float. 10 psi is about 68.95 kPa.
    const float tenPsi = static_cast<float>(tvx::hart::UnitToKpa(6, 10.0f));
    const std::vector<Case> cases = {
        {"upper 0 goes out as 0.0002", 12, "0", "-20", true, 0.0002f, -20.0f},
        {"lower 0 goes out as -0.0002", 12, "20", "0", true, 20.0f, -0.0002f},
        {"upper -5 is refused", 12, "-5", "-20", false, 0, 0},
        {"a lower limit inside the tolerance is refused", 12, "20", "-0.0005", false, 0, 0},
        {"a limit that is no number is refused", 12, "abc", "-20", false, 0, 0},
        {"psi shown: 10 psi in kPa", 6, "10", "-1", true, tenPsi, static_cast<float>(tvx::hart::UnitToKpa(6, -1.0f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Show, because the page takes its unit from the instrument while it is being
        // filled.
        host.State().sensorUnit = c.sensorUnit;
        const ui::Window page = Show(9, 1, kSensorPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(Text(page, kUnit), c.sensorUnit == 6 ? "psi" : "kPa");
        page.Child(kUpper).SetText(c.upper);
        page.Child(kLower).SetText(c.lower);
        host.ClearRecords();
        // Removes an expectation left by an earlier case, which could otherwise answer for this
        // one.
        ui::test::ClearScripts();
        if (!c.sent) ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
        ASSERT_TRUE(ui::test::Click(page.Child(kSetButton)));
        if (c.sent) {
            const std::vector<CommandBytes> sent = SentWithData(host);
            ASSERT_FALSE(sent.empty());
            // The limits change but the code stays 0x25, since neither maker nor range was
            // touched. In the psi case the unit byte is still 12 and the floats are converted.
            EXPECT_EQ(sent[0], (CommandBytes{132, SensorRange(0x25, c.upperKpa, c.lowerKpa)}));
        } else {
            EXPECT_TRUE(host.Commands().empty());
            // After a refusal the typed text stays for the user to correct, unlike after a refused
            // 132, where the stored limit comes back.
            EXPECT_EQ(Text(page, kUpper), c.upper) << "no refill";
            EXPECT_TRUE(ui::test::ScriptsDone());
        }
    }
}

TEST_F(MorvaneFactoryPagesTest, OtherMakerNamesInTheLanguageFileWriteTheSameCode) {
    // The folder's language files: the build's, with the metal makers renamed.
    const fs::path language = fs::path(folder->Path()) / "Language";
    // Language is a symbolic link to the build's files. Its target is read before the link is
    // removed, and a real copy takes its place, so the edits below stay inside this test's folder.
    const fs::path built = fs::read_symlink(language);
    fs::remove(language);
    fs::copy(built, language, fs::copy_options::recursive);
    const fs::path chinese = language / "CHINESE" / "Morvane_CH.INI";
    std::string text = folder->Read("Language/CHINESE/Morvane_CH.INI");
    // The equals sign in the search text ties the match to the start of a value, so the same word
    // elsewhere in the file is left alone.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"=东岭/西川", "=Dongling"},
                                   {"=维恒", "=Weiheng"}, {"=赛拓", "=Saituo"}}) {
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        // The search resumes at the place just replaced. It comes to an end because no new name
        // contains the text being searched for.
        for (; at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), to);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the plug-in starts in Show. Binary mode keeps the line ends as they were read.
    std::ofstream(chinese, std::ios::binary | std::ios::trunc) << text;

    SetRangeCode(0x05);
    const ui::Window page = Show(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(Combo(page, kMaker).Items(), (std::vector<std::string>{"Dongling", "Weiheng", "Saituo", "其余"}));
    ASSERT_TRUE(ui::test::Select(page.Child(kMaker), 1));
    ASSERT_TRUE(ui::test::Select(page.Child(kRange), 4));
    EXPECT_EQ(Text(page, kUpper), "700.000");
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kSetButton)));
    const std::vector<CommandBytes> sent = SentWithData(host);
    ASSERT_FALSE(sent.empty());
    // Same bytes as with the built-in names: the position in the list decides the code, not the
    // caption.
    EXPECT_EQ(sent[0], (CommandBytes{132, SensorRange(0x26, 700.0f, -700.0f)}));
}

TEST_F(MorvaneFactoryPagesTest, CeramicLimitsAreWrittenWithTheTypeCodeAlone) {
    SetRangeCode(0xB3);
    const ui::Window page = Show(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    page.Child(kUpper).SetText("50");
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kSetButton)));
    const std::vector<CommandBytes> sent = SentWithData(host);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 132);
    // Index 3 is the code byte after two guard bytes and the module. From 0xB3 the high digit B is
    // kept and the low digit is sent as 0, as this type has no range to choose.
    EXPECT_EQ(sent[0].second[3], 0xB0);
}

TEST_F(MorvaneFactoryPagesTest, OnlyTheRangeGroupIsEverEnabledAndWriteProtectionLocksIt) {
    for (const std::uint8_t protect : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(protect);
        host.State().writeProtect = protect;
        // The plug-in is ended between the two rounds so that the second one starts with the new
        // protection state.
        if (library.Loaded()) {
            ASSERT_TRUE(EndAndUnload());
        }
        const ui::Window page = Show(9, 1, kSensorPage);
        ASSERT_TRUE(page);
        for (int id : kShownOnly) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
        // The fourth type radio is in the list although it stays disabled in both rounds; the
        // other controls follow the write protection.
        for (int id : {kTypeRadios[0], kTypeRadios[3], kMaker, kRange, kUpper, kLower, kSetButton})
            EXPECT_EQ(page.Child(id).IsEnabled(), protect == 0 && id != kTypeRadios[3]) << id;
        // Reading changes nothing in the instrument, so protection does not lock it.
        EXPECT_TRUE(page.Child(kReadButton).IsEnabled());
        EXPECT_EQ(Text(page, kSetButton), "设置");
    }
}

// ---- Page 8.2 ----

class MorvaneTempCompTest : public MorvaneFactoryPagesTest {
protected:
    // Page 8.2 with `temperatures` rows and one pressure chosen, the rows'
    // temperatures, sensor outputs and pressures at zero typed in.
    ui::Window ShowTable(const std::vector<std::string>& temps, const std::vector<std::string>& zeroPressures) {
        // A null window is handed back for the caller's ASSERT. The helper itself uses EXPECT,
        // because gtest's ASSERT needs a function that returns void.
        const ui::Window page = Show(8, 2, kTempPage);
        if (!page) return page;
        // The list starts at two temperatures, so three rows are index 1 and five rows index 3.
        // The pressures must come in the same number as the temperatures, and no more than five.
        EXPECT_TRUE(ui::test::Select(page.Child(kTempCount), static_cast<int>(temps.size()) - 2));
        EXPECT_TRUE(ui::test::Select(page.Child(kPressureCount), 0));
        for (std::size_t r = 0; r < temps.size(); ++r) {
            page.Child(kCalTemp[r]).SetText(temps[r]);
            // Rows get 1000, 2000, 3000 and so on, all under the limit of 30000 that the download
            // accepts.
            page.Child(kSensor[r]).SetText(std::to_string(1000 * (r + 1)));
            page.Child(kRowPressure[r][0]).SetText(zeroPressures[r]);
        }
        return page;
    }
    static std::vector<std::string> Row(const ui::Window& page, int r) {
        return {Text(page, kRowPressure[r][0]), Text(page, kRowPressure[r][1]), Text(page, kRowPressure[r][2])};
    }
    static std::vector<std::string> CalPressures(const ui::Window& page) {
        return {Text(page, kCalPressure[0]), Text(page, kCalPressure[1]), Text(page, kCalPressure[2])};
    }
};

TEST_F(MorvaneTempCompTest, ShowingReadsTheModuleDataToo) {
    const ui::Window page = Show(8, 2, kTempPage);
    ASSERT_TRUE(page);
    // Four steps for four commands; the module data comes last and supplies the range code that
    // the extension needs.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13, 128}));
    EXPECT_EQ(Text(page, kExtend), "扩展温度补偿");
}

TEST_F(MorvaneTempCompTest, ReadingBackLeavesTheAcquireButtonsAsTheyWere) {
    const ui::Window page = Show(8, 2, kTempPage);
    ASSERT_TRUE(page);
    StoreBlock(host.State(), 0, 0x02, 0);
    // The 3 and 2 stored here come back in the info text as three temperatures and two pressures.
    StoreBlock(host.State(), 1, 3, 2);
    for (std::uint8_t i = 0; i < 3; ++i) {
        StoreBlock(host.State(), 11, i, 0, 1000.0f + 1000.0f * i);
        StoreBlock(host.State(), 13, i, 0, 0.5f, 100.5f - i);
    }
    StoreBlock(host.State(), 12, 0, 0, 0.0f, 100.0f);
    ASSERT_TRUE(ui::test::Click(page.Child(kReadBack)));
    EXPECT_EQ(Text(page, kInfo), "经过3点温度, 2点压力补偿校准!");
    // Third row, second pressure: the last field of a table of three by two, so the read-back has
    // opened the whole table.
    EXPECT_TRUE(page.Child(kRowPressure[2][1]).IsEnabled());
    for (int id : kAcquire) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
}

TEST_F(MorvaneTempCompTest, TheDownloadUsesTheFamilysTexts) {
    struct Case {
        const char* name;
        std::uint8_t unit;
        std::string secondSensor;
        std::string boxText;   // "" for a download that goes through
        std::string info;
    };
    // The first two cases stop with a notice and leave the info line empty; only the last gets
    // past the confirmation. 30001 is one above the highest accepted sensor output.
    const std::vector<Case> cases = {
        {"special unit", 253, "2000", "校准单位不能是Specal,建议更改主变量单位为kPa", ""},
        {"sensor output above 30000", 12, "30001", "温度值不合理 ! ! !", ""},
        {"done", 12, "2000", "", "已经过2点温度1点压力校准"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.State().pvUnit = c.unit;
        host.State().rangeUnit = c.unit;
        // Started anew for each case, so that the units set above are the ones the plug-in works
        // with.
        if (library.Loaded()) {
            ASSERT_TRUE(EndAndUnload());
        }
        // Each case expects exactly one box, so the texts of the case before must go.
        pluginBoxes.clear();
        const ui::Window page = ShowTable({"20", "60"}, {"0.5", "0.4"});
        ASSERT_TRUE(page);
        page.Child(kSensor[1]).SetText(c.secondSensor);
        page.Child(kCalPressure[0]).SetText("0");
        StoreBlock(host.State(), 0, 0x01, 0);
        // A refusal is a notice; the confirmation goes on with its left button.
        AnswerPluginBox(c.boxText.empty() ? kBoxLeft : plugin_tests::kPluginBoxOnlyButton);
        ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
        ASSERT_EQ(pluginBoxes.size(), 1u);
        if (!c.boxText.empty()) {
            EXPECT_EQ(pluginBoxes[0], c.boxText);
        }
        EXPECT_EQ(Text(page, kInfo), c.info);
        // An answer that was not used must not wait for the next case.
        ui::test::ClearScripts();
    }
}

TEST_F(MorvaneTempCompTest, TheExtensionFillsThePressuresFromTheSpanCoefficient) {
    folder->Write("Data.tva", "[COEFFICIENT]\r\n5ECOEFFICIENT=0.02\r\n6ECOEFFICIENT=0.5\r\n");
    const ui::Window page = ShowTable({"-10", "20", "60"}, {"0.512", "0.498", "0.467"});
    ASSERT_TRUE(page);
    // Taken before the extension, to show below that filling the fields leaves the calibration
    // record as it was.
    const std::string record = FileText("TrimData.ini");
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdYes, "提示: 确定要扩展温度补偿吗?");
    ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
    EXPECT_TRUE(ui::test::ScriptsDone());
    // The pressures are 0, 60 % and 100 % of the range's span: 186.8 kPa gives 112.08.
    EXPECT_EQ(CalPressures(page), (std::vector<std::string>{"0.000", "112.080", "186.800"}));
    // Each field is the row's pressure at zero plus the nominal pressure times 1 + coefficient /
    // 100 × distance from the reference temperature. At -10 that is 30 below 20, so the factor is
    // 1 - 0.006 and 0.512 + 112.08 × 0.994 = 111.920.
    EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"0.512", "111.920", "186.191"}));
    // The middle row is the reference with factor 1, so only its own zero is added: 0.498 + 112.08
    // = 112.578.
    EXPECT_EQ(Row(page, 1), (std::vector<std::string>{"0.498", "112.578", "187.298"}));
    // 40 above the reference gives 1.008: 0.467 + 186.8 × 1.008 = 188.761.
    EXPECT_EQ(Row(page, 2), (std::vector<std::string>{"0.467", "113.444", "188.761"}));
    // Typed values stay but are written back with three decimals.
    EXPECT_EQ(Text(page, kCalTemp[0]), "-10.000");
    EXPECT_EQ(Text(page, kSensor[2]), "3000.000");
    for (int r = 0; r < 3; ++r)
        for (int id : kRowPressure[r]) EXPECT_TRUE(page.Child(id).IsEnabled()) << id;
    EXPECT_EQ(Text(page, kRowPressure[3][0]), "") << "rows after the count stay as they are";
    const ui::ComboBox pressures = Combo(page, kPressureCount);
    // The count moves from one pressure to three, matching the columns now filled, while the
    // temperature count stays.
    EXPECT_EQ(pressures.GetItemText(pressures.GetCurSel()), "3");
    EXPECT_EQ(Combo(page, kTempCount).GetCurSel(), 1);
    // The extension only calculates on the page; nothing reaches the instrument before a download.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(FileText("TrimData.ini"), record);
    const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
    EXPECT_EQ(box.caption, "提示");
    EXPECT_EQ(box.flags & ui::kMbYesNo, ui::kMbYesNo);
}

// The pressures are in the primary-variable unit, as every pressure field of the page.
TEST_F(MorvaneTempCompTest, TheExtendedPressuresAreInThePrimaryVariableUnit) {
    folder->Write("Data.tva", "[COEFFICIENT]\r\n5ECOEFFICIENT=0.02\r\n");
    host.State().pvUnit = 6;
    host.State().rangeUnit = 6;
    const ui::Window page = ShowTable({"-10", "20", "60"}, {"0.512", "0.498", "0.467"});
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdYes);
    ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
    // 186.8 kPa is 27.093 psi. The typed zeros are taken as psi already, so only the span is
    // converted: 0.512 + 16.256 × 0.994 = 16.670.
    EXPECT_EQ(CalPressures(page), (std::vector<std::string>{"0.000", "16.256", "27.093"}));
    EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"0.512", "16.670", "27.443"}));
    EXPECT_EQ(Row(page, 1), (std::vector<std::string>{"0.498", "16.754", "27.591"}));
    EXPECT_EQ(Row(page, 2), (std::vector<std::string>{"0.467", "16.853", "27.777"}));
}

// A failed read keeps the range code of the read before.
TEST_F(MorvaneTempCompTest, AFailedReadKeepsTheRangeCode) {
    folder->Write("Data.tva", "[COEFFICIENT]\r\n5ECOEFFICIENT=0.02\r\n");
    // This first, successful read is what the plug-in has to remember: code 0x25.
    ASSERT_TRUE(Show(8, 2, kTempPage));
    // Data.tva has no key for 6E, so if the new code were used, the missing-key message would come
    // instead of the question.
    SetRangeCode(0x26);
    host.Model().commands[128].handler = [](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
        tvx::sim::Reply refused;
        refused.responseCode = tvx::sim::rc::kInvalidSelection;
        return refused;
    };
    AnswerPluginBox(plugin_tests::kPluginBoxOnlyButton);
    const ui::Window page = ShowTable({"-10", "20", "60"}, {"0.512", "0.498", "0.467"});
    ASSERT_TRUE(page);
    // The refused 128 is reported once while the page is being shown, and the page can still be
    // used.
    EXPECT_EQ(pluginBoxes.size(), 1u);
    ui::test::ExpectMessageBox(ui::kIdYes);
    ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
    EXPECT_EQ(CalPressures(page), (std::vector<std::string>{"0.000", "112.080", "186.800"}));
}

TEST_F(MorvaneTempCompTest, NoOnTheQuestionChangesNothing) {
    folder->Write("Data.tva", "[COEFFICIENT]\r\n5ECOEFFICIENT=0.02\r\n");
    const ui::Window page = ShowTable({"-10", "20", "60"}, {"0.512", "0.498", "0.467"});
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdNo);
    ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
    // The typed 0.512 is not even reformatted, and the pressure count stays at one.
    EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"0.512", "", ""}));
    EXPECT_EQ(Combo(page, kPressureCount).GetCurSel(), 0);
}

TEST_F(MorvaneTempCompTest, TheExtensionRefusesWhatItCannotServe) {
    struct Case {
        const char* name;
        std::uint8_t rangeCode;
        std::vector<std::string> temps;
        // Applied after the table is filled, so each case spoils one thing in an otherwise valid
        // page.
        std::function<void(const ui::Window&)> edit;
        std::string text;
    };
    const auto none = [](const ui::Window&) {};
    const std::vector<std::string> three{"-10", "20", "60"};
    // The low digit of the code picks the key: 5 reads 5ECOEFFICIENT, 7 asks for 7ECOEFFICIENT.
    // Digits 0, 1 and 11 are refused as a wrong sensor type before any key matters.
    const std::vector<Case> cases = {
        {"range code 0", 0x20, three, none, "错误: 传感器类型错误!"},
        {"range code 1", 0x21, three, none, "错误: 传感器类型错误!"},
        {"range code 11", 0x2B, three, none, "错误: 传感器类型错误!"},
        {"no temperature count", 0x25, three,
         [](const ui::Window& p) { ui::ComboBox(p.Child(kTempCount)).SetCurSel(-1); }, "错误: 扩展温度点数不正确!"},
        {"no pressure count", 0x25, three,
         [](const ui::Window& p) { ui::ComboBox(p.Child(kPressureCount)).SetCurSel(-1); },
         "错误: 扩展温度点数不正确!"},
        {"four temperatures", 0x25, {"-10", "20", "40", "60"}, none, "错误: 温度扩展不能为4个点!"},
        {"pressure 1 not zero", 0x25, three, [](const ui::Window& p) { p.Child(kCalPressure[0]).SetText("0.001"); },
         "错误: 压力标定点值必须为0!"},
        {"an empty temperature", 0x25, three, [](const ui::Window& p) { p.Child(kCalTemp[2]).SetText(""); },
         "错误: 扩展温度补偿, 必须填写标定温度!"},
        {"a temperature that is no number", 0x25, three,
         [](const ui::Window& p) { p.Child(kCalTemp[1]).SetText("abc"); }, "错误: 扩展温度补偿, 必须填写标定温度!"},
        {"a coefficient that is no number", 0x26, three, none, "错误: 温度系数不合理!"},
        {"a coefficient with a NUL inside", 0x28, three, none, "错误: 温度系数不合理!"},
        {"a coefficient split by a line break", 0x29, three, none, "错误: 温度系数不合理!"},
        {"a range whose key Data.tva lacks", 0x27, three, none,
         "文件 Data.tva 缺少 7ECOEFFICIENT，没有使用该文件的数据。"},
    };
    // The value for 8E has a NUL in the middle and the one for 9E a line break. Both must be
    // refused and not be cut short to a usable number.
    static constexpr char kDataTva[] =
        "[COEFFICIENT]\r\n5ECOEFFICIENT=0.02\r\n6ECOEFFICIENT=nan\r\n8ECOEFFICIENT=0\0.05\r\n"
        "9ECOEFFICIENT=0\r\n.05\r\n";
    // The length is passed because a string made from the bare pointer would end at the NUL and
    // lose the rest of the file; the minus one drops the closing NUL.
    folder->Write("Data.tva", std::string(kDataTva, sizeof kDataTva - 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRangeCode(c.rangeCode);
        const ui::Window page = ShowTable(c.temps, std::vector<std::string>(c.temps.size(), "0.5"));
        ASSERT_TRUE(page);
        c.edit(page);
        ui::test::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
        EXPECT_TRUE(ui::test::ScriptsDone());
        const std::vector<ui::test::BoxRecord> boxes = ui::test::MessageBoxes();
        // One box in all: the checks run before the question, so a refused page does not ask for
        // confirmation first.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "错误");
        EXPECT_EQ(boxes[0].flags & ui::kMbIconError, ui::kMbIconError);
        // Still "0.5" and not "0.500": a refusal leaves the fields untouched.
        EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"0.5", "", ""}));
        EXPECT_EQ(Text(page, kCalPressure[1]), "");
    }
}

TEST_F(MorvaneTempCompTest, RangeTenTakesTheLargestSpanAndItsOwnKey) {
    struct Case {
        const char* name;
        std::string dataTva;   // "" for no file
        std::vector<std::string> temps;
        std::vector<std::string> lastRow;
    };
    // The last row is 40 above the reference in both cases, so the factor is 1 + 0.05 / 100 × 40 =
    // 1.02 and 0.5 + 24822 × 1.02 = 25318.940. The coefficient 1 under 9E would give 1.4, which
    // shows that digit 10 reads the key 0E.
    const std::vector<Case> cases = {
        // Two temperatures: row 1 is the reference.
        {"coefficient of 0E", "[COEFFICIENT]\r\n0ECOEFFICIENT=0.05\r\n9ECOEFFICIENT=1\r\n", {"20", "60"},
         {"0.500", "25318.940", "42197.900"}},
        // Five temperatures: row 3 is the reference.
        {"five temperatures", "[COEFFICIENT]\r\n0ECOEFFICIENT=0.05\r\n", {"0", "10", "20", "40", "60"},
         {"0.500", "25318.940", "42197.900"}},
    };
    SetRangeCode(0x1A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(fs::path(folder->Path()) / "Data.tva", ec);
        if (!c.dataTva.empty()) folder->Write("Data.tva", c.dataTva);
        // Data.tva is replaced within one process, so the values read for the case before have to
        // be forgotten.
        tvx::ini::testing::ClearReadCache();
        const ui::Window page = ShowTable(c.temps, std::vector<std::string>(c.temps.size(), "0.5"));
        ASSERT_TRUE(page);
        ui::test::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdYes);
        ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
        EXPECT_EQ(CalPressures(page), (std::vector<std::string>{"0.000", "24822.000", "41370.000"}));
        // The middle row, counted from zero: 0 of two, 2 of five. Both have 20 as temperature.
        const int reference = (static_cast<int>(c.temps.size()) - 1) / 2;
        EXPECT_EQ(Row(page, reference), (std::vector<std::string>{"0.500", "24822.500", "41370.500"}));
        EXPECT_EQ(Row(page, static_cast<int>(c.temps.size()) - 1), c.lastRow);
    }
}

TEST_F(MorvaneTempCompTest, AFieldWithoutANumberIsNeverFilledAsZero) {
    folder->Write("Data.tva", "[COEFFICIENT]\r\n5ECOEFFICIENT=0.02\r\n");
    const ui::Window page = ShowTable({"-10", "20", "60"}, {"0.512", "", "0.467"});
    ASSERT_TRUE(page);
    page.Child(kSensor[0]).SetText("");
    // A value in the row without a zero pressure, to see that the extension clears it and does not
    // leave a stale number beside new ones.
    page.Child(kRowPressure[1][1]).SetText("5");
    ui::test::ExpectMessageBox(ui::kIdYes);
    ASSERT_TRUE(ui::test::Click(page.Child(kExtend)));
    EXPECT_EQ(Text(page, kSensor[0]), "");
    EXPECT_EQ(Row(page, 1), (std::vector<std::string>{"", "", ""}));
    // Row 1 is the reference and has no zero pressure, yet its temperature still serves: the
    // result is the same as with a full table.
    EXPECT_EQ(Row(page, 2), (std::vector<std::string>{"0.467", "113.444", "188.761"}));
}

TEST_F(MorvaneTempCompTest, WriteProtectionLeavesTheExtensionEnabled) {
    host.State().writeProtect = 1;
    const ui::Window page = Show(8, 2, kTempPage);
    ASSERT_TRUE(page);
    for (int id : {kReadBack, kDownload, 19074, 19075}) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
    // The extension sends no command, so write protection has no reason to lock it, unlike the
    // controls above.
    EXPECT_TRUE(page.Child(kExtend).IsEnabled());
}

}  // namespace
}  // namespace morvane_factory_pages_test
}  // namespace morvane::testing
