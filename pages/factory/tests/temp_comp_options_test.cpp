// Page 8.2 with the options of its entry against the defaults: the
// read-back text, the first mask of a download, the rows an uncompensated
// read-back reads, the pressures' conversion, and the show read with the
// blocks after its commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"
#include "ui/test.h"

namespace tvx::pages {
namespace temp_comp_options_test {
namespace {

namespace simp = sim::pressure;
using plugin::testing::Block202;
using plugin::testing::Bytes;
using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;
using sim::InstrumentState;
using P = CTempCompDlg;

std::string LevelReadBackText(int t, int p) {
    return "经过" + std::to_string(t) + "点温度, " + std::to_string(p) + "点液位补偿校准!";
}

TempCompOptions LevelForm() {
    TempCompOptions o;
    o.readBackText = &LevelReadBackText;
    o.firstMask = 0xC5;
    o.uncompensatedRows = 3;
    o.conversion = plugin::ScaledConversion(0.001);
    return o;
}

struct FormCase {
    const char* what;
    TempCompOptions options;
    std::string readBack;        // the text of a 2 × 1 compensation
    std::string pressure;        // how a held 1500 is shown
    int uncompensatedRows;       // sensor blocks read without compensation
    std::uint8_t firstFlags;     // block 0's flags 0xFF after the first write
    float sentPressure;          // a typed "1.5" as the download sends it
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

const FormCase kForms[] = {
    {"Default", TempCompOptions{}, "经过2点温度, 1点压力补偿校准!", "1500.000", 5, 0xC1, 1.5f},
    {"LevelForm", LevelForm(), "经过2点温度, 1点液位补偿校准!", "1.50000", 3, 0xC5, 1500.0f},
};

void Store(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0) {
    simp::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {12, v1};
    simp::StoreCalBlock(s, b);
}

class TempCompOptionsTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<FormCase> {
protected:
    TempCompOptionsTest()
        : PageHarness(PageSetup{{8, 2, P::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(GetParam().options)},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    void SetUp() override {
        ini::testing::ClearReadCache();
        PageHarness::SetUp();
    }
    void OpenPage(const plugin::testing::InstrumentSetup& setup) {
        Open([&](InstrumentState& s) {
            s.identity.deviceId = {0x01, 0x02, 0x03};
            s.pvUnit = 12;
            s.rangeUnit = 12;
            setup(s);
        });
        Show();
        Instrument().ClearRecords();
    }
    P& Page8() { return dynamic_cast<P&>(Page()); }

private:
    PrivateProgramFolder folder_;   // TrimData.ini of the download's record
};

TEST_P(TempCompOptionsTest, AReadBackShowsItsTextAndTheConvertedPressures) {
    OpenPage([](InstrumentState& s) {
        Store(s, 0, 0x02, 0);
        Store(s, 1, 2, 1);
        for (std::uint8_t i = 0; i < 2; ++i) Store(s, 11, i, 0, 1000.0f * (i + 1));
        Store(s, 12, 0, 0, 1500.0f);
        for (std::uint8_t i = 0; i < 2; ++i) Store(s, 13, i, 0, 1500.0f);
    });
    Page8().ReadTempCompensation();
    EXPECT_EQ(Shown(P::kInfo), GetParam().readBack);
    EXPECT_EQ(Shown(Page8().TableRow(1).pressure[0]), GetParam().pressure);
    EXPECT_EQ(Shown(P::kCalPressure[0]), GetParam().pressure);
}

TEST_P(TempCompOptionsTest, AnUncompensatedReadBackReadsItsRows) {
    OpenPage([](InstrumentState& s) { Store(s, 0, 0x00, 0); });
    Page8().ReadTempCompensation();
    int sensorReads = 0;
    for (const Bytes& r : Instrument().Requests())
        if (r.size() >= 3 && r[2] == 11) ++sensorReads;
    EXPECT_EQ(sensorReads, GetParam().uncompensatedRows);
    EXPECT_EQ(Shown(P::kInfo), P::kNotCompensatedText);
}

TEST_P(TempCompOptionsTest, ADownloadClearsTheFlagsByItsMaskAndSendsConvertedPressures) {
    OpenPage([](InstrumentState& s) { Store(s, 0, 0xFF, 0x00); });
    ASSERT_TRUE(Page().GetCombo(P::kTempCount).Select(0));
    ASSERT_TRUE(Page().GetCombo(P::kPressureCount).Select(0));
    for (int r = 0; r < 2; ++r) {
        Page().SetItemText(Page8().TableRow(r).calTemp, std::to_string(20 * r));
        Page().SetItemText(Page8().TableRow(r).sensorOut, std::to_string(1000 * (r + 1)));
        Page().SetItemText(Page8().TableRow(r).pressure[0], "1.5");
    }
    Page().SetItemText(P::kCalPressure[0], "0");
    ui::test::OnModal(controls::kMessageBoxDialogId,
                      [](ui::Dialog& box) { ui::test::Click(box, controls::kMessageBoxLeftId); });
    Page8().DownloadTempCompensation();
    const auto requests = Instrument().Requests();
    const auto commands = Instrument().Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], 202);
    EXPECT_EQ(requests[0], Block202(0));
    ASSERT_EQ(commands[1], 201);
    EXPECT_EQ(requests[1][3], GetParam().firstFlags);
    // The first row's block 13: its first pair's value.
    const float sent = [&] {
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i] == 201 && requests[i][2] == 13 && requests[i][3] == 0)
                return simp::StoredCalBlock(Instrument().State(), 13, 0).pairs[0].value;
        return -1.0f;
    }();
    EXPECT_EQ(sent, GetParam().sentPressure);
}

// The show read of each form: commands 1, 0 and 13, then the entry's blocks,
// one progress run over them all; the first failure (a refusal, or no
// answer) ends it with one read-failure box, and the page is reset all the
// same.
class TempCompShowReadTest : public plugin::testing::PageHarness {
protected:
    TempCompShowReadTest()
        : PageHarness(PageSetup{{8, 2, P::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(TempCompOptions{})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    void SetUp() override {
        ini::testing::ClearReadCache();
        PageHarness::SetUp();
    }
};

TEST_F(TempCompShowReadTest, TheCommandsThenTheBlocksUntilTheFirstFailure) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> blocks;   // the entry's show blocks
        std::optional<int> refused;         // this command is refused ...
        int occurrence = 1;                 // ... at its n-th request
        std::set<int> silent = {};          // these get no answer
        std::vector<int> commands;          // sent, in order
        std::vector<std::uint8_t> blocksRead;   // the blocks of the 202 requests
        int steps = 0;                      // the progress run
        bool box = false;                   // one read-failure box
        // The unit labels: the record's PV unit as it stands (the name of
        // code 0 while no command 1 was answered).
        const char* unit = "kPa";
    };
    const Case cases[] = {
        {"commands alone", {}, std::nullopt, 1, {}, {1, 0, 13}, {}, 3, false},
        {"1 refused", {}, 1, 1, {}, {1}, {}, 3, true, "not found"},
        {"0 refused", {}, 0, 1, {}, {1, 0}, {}, 3, true},
        {"13 refused", {}, 13, 1, {}, {1, 0, 13}, {}, 3, true},
        {"13 silent", {}, std::nullopt, 1, {13}, {1, 0, 13}, {}, 3, true},
        {"one block", {255}, std::nullopt, 1, {}, {1, 0, 13, 202}, {255}, 4, false},
        {"one block, 1 refused", {255}, 1, 1, {}, {1}, {}, 4, true, "not found"},
        {"one block, 0 refused", {255}, 0, 1, {}, {1, 0}, {}, 4, true},
        {"one block, 13 refused", {255}, 13, 1, {}, {1, 0, 13}, {}, 4, true},
        {"one block, 13 silent", {255}, std::nullopt, 1, {13}, {1, 0, 13}, {}, 4, true},
        {"one block refused", {255}, 202, 1, {}, {1, 0, 13, 202}, {255}, 4, true},
        {"one block silent", {255}, std::nullopt, 1, {202}, {1, 0, 13, 202}, {255}, 4, true},
        {"two blocks", {0, 255}, std::nullopt, 1, {}, {1, 0, 13, 202, 202}, {0, 255}, 5, false},
        {"two blocks, the first refused", {0, 255}, 202, 1, {}, {1, 0, 13, 202}, {0}, 5, true},
        {"two blocks, the second refused", {0, 255}, 202, 2, {}, {1, 0, 13, 202, 202}, {0, 255}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempCompOptions options;
        options.showBlocks = c.blocks;
        SetEntryOptions(options);
        Open([](InstrumentState& s) {
            s.identity.deviceId = {0x01, 0x02, 0x03};
            s.pvUnit = 12;
            s.rangeUnit = 12;
        });
        if (c.refused)
            Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(*c.refused), sim::rc::kInvalidSelection,
                                                 c.occurrence);
        Instrument().SetSilent(c.silent);
        std::vector<std::string> boxes;
        if (c.box)
            ui::test::OnModal(controls::kMessageBoxDialogId, [&boxes](ui::Dialog& box) {
                boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
                ui::test::Click(box, controls::kMessageBoxMiddleId);
            });
        Show();
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{texts::Warnings().warning[0]} : std::vector<std::string>{});
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{c.steps}));
        ASSERT_EQ(Instrument().Commands(), c.commands);
        // The commands go without request data; each block as the guarded
        // request of its number.
        std::vector<Bytes> expected;
        std::size_t block = 0;
        for (int command : c.commands)
            expected.push_back(command == 202 && block < c.blocksRead.size() ? Block202(c.blocksRead[block++]) : Bytes{});
        EXPECT_EQ(block, c.blocksRead.size());
        EXPECT_EQ(Instrument().Requests(), expected);
        // The page is reset whatever the read brought.
        EXPECT_EQ(Page().GetCombo(P::kTempCount).GetCurSel(), -1);
        EXPECT_EQ(Page().GetCombo(P::kPressureCount).GetCurSel(), -1);
        EXPECT_TRUE(Page().Item(P::kTempCount).IsEnabled());
        EXPECT_FALSE(Page().Item(P::kPressureCount).IsEnabled());
        EXPECT_EQ(Shown(P::kInfo), "");
        EXPECT_EQ(Shown(P::kPressureUnitLabel), c.unit);
        EXPECT_EQ(Shown(P::kColumnUnitLabel), c.unit);
        for (const TempCompRow& row : StandardTempCompRows()) EXPECT_FALSE(Page().Item(row.acquire).IsEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Options, TempCompOptionsTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace temp_comp_options_test
}  // namespace tvx::pages
