// The target flowmeters' user calibration 7.1 in-process against their
// simulated instruments: the stored flows are shown, and sent back, only in
// a unit this showing read from block 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/pages/target/target_user_trim_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_page.h"
#include "tvx/plugin/testing/page_harness.h"

namespace target_user_trim_test {
namespace {

using tvx::pages::target::CUserTrimDlg;
using tvx::plugin::testing::PageSetup;

// Each parameterised run opens the page on one simulated instrument, reads the stored points and
// downloads them again, once with block 2 answered and once with it refused. The fixture seeds the
// simulator's blocks, the page's rows show what the read accepted, and the download is judged by
// the commands the instrument recorded. The steps depend on their order: seed, arm the refusal and
// the box answers, show, read, clear the record, download.
struct Model {
    const char* word;
    const char* sim;
};

constexpr std::uint8_t kTonnesPerHour = 78;
constexpr int kCollectedRow0 = 19011, kCollectedRow1 = 19012, kStandardRow0 = 19016, kStandardRow1 = 19017;

class TargetUserTrimTest : public tvx::plugin::testing::PageHarness, public ::testing::WithParamInterface<Model> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used in this initialiser.
    TargetUserTrimTest()
        : PageHarness(PageSetup{{7, 1, CUserTrimDlg::kDialogId, "CUserTrimDlg", &tvx::plugin::MakePage<CUserTrimDlg>,
                                 tvx::plugin::HideRule::WhenVisible,
                                 tvx::plugin::PageOptions::Of(tvx::pages::target::UserTrimForm())},
                                {"target", "level", "pages", "framework"},
                                GetParam().word,
                                GetParam().sim,
                                0,
                                &tvx::pages::target::Decoder(),
                                &tvx::pages::target::UnitNames()}) {
        NameSection("IDD_DIALOG7_1_001");
    }

    // Two points calibrated in t/h, the PV unit t/h.
    static void CalibratedInTonnes(tvx::sim::InstrumentState& s) {
        s.pvUnit = s.rangeUnit = kTonnesPerHour;
        tvx::plugin::testing::StoreBlock(s, 0, 0x04, 0);
        // Block 2 carries the same unit code as the PV unit, so a successful read converts
        // nothing: a stored 10.0 shows as "10.000".
        tvx::plugin::testing::StoreBlock(s, 2, 1, kTonnesPerHour, 998.0f);
        tvx::plugin::testing::StoreBlock(s, 3, 2, 0);
        // Each block 5 record pairs a collected value with its standard flow: 1.5 belongs in
        // kCollectedRow0 and 10.0 in kStandardRow0.
        tvx::plugin::testing::StoreBlock(s, 5, 0, 0, 1.5f, 10.0f);
        tvx::plugin::testing::StoreBlock(s, 5, 1, 0, 2.5f, 20.0f);
    }

    // ASSERT_TRUE returns from this helper only, so after a failed click the test is marked failed
    // but its body carries on.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    // The block-5 writes of the download.
    std::vector<tvx::plugin::testing::Bytes> PointsWritten() {
        std::vector<tvx::plugin::testing::Bytes> points;
        // The size test must come before bytes[2], which holds the block number; writes to other
        // blocks are left out and the sending order is kept.
        for (const auto& [command, bytes] : tvx::plugin::testing::SentWithData(Instrument()))
            if (command == 201 && bytes.size() > 2 && bytes[2] == 5) points.push_back(bytes);
        return points;
    }
};

TEST_P(TargetUserTrimTest, WithoutTheUnitOfBlockTwoNoStoredFlowIsShownOrSent) {
    using tvx::plugin::testing::Block201Units;
    struct Case {
        const char* name;
        bool blockTwoFails;
        std::string standard0, standard1;
        std::vector<tvx::plugin::testing::Bytes> points;
        std::size_t boxes;   // the read-failure box and the refusal, or the go-on question
    };
    const Case cases[] = {
        {"block 2 read", false, "10.000", "20.000",
         {Block201Units(5, 0, 0, {{{1, 1.5f}, {2, 10.0f}, {3, 0.0f}}}),
          Block201Units(5, 1, 0, {{{1, 2.5f}, {2, 20.0f}, {3, 0.0f}}})},
         1},
        // Before: 0.010 and 0.020 (converted from kg/h, the unit of no
        // read), and the download wrote 0.01 and 0.02 into block 5.
        {"block 2 refused", true, "", "", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> boxes;
        Open(&TargetUserTrimTest::CalibratedInTonnes);
        if (c.blockTwoFails) Instrument().Model().refusals.refuse(202, tvx::sim::rc::kBusy);
        tvx::plugin::testing::AnswerEveryBox(boxes, static_cast<int>(c.boxes));
        Show();
        Click(CUserTrimDlg::kReadButton);
        // The collected values are expected in both cases, because only the standard flows depend
        // on the unit of block 2.
        EXPECT_EQ(Shown(kCollectedRow0), "1.500");
        EXPECT_EQ(Shown(kCollectedRow1), "2.500");
        EXPECT_EQ(Shown(kStandardRow0), c.standard0);
        EXPECT_EQ(Shown(kStandardRow1), c.standard1);
        // Without this the commands of the read would still be recorded, and the empty check below
        // could not speak for the download alone.
        Instrument().ClearRecords();
        Click(CUserTrimDlg::kDownloadButton);
        EXPECT_EQ(PointsWritten(), c.points);
        // Stricter than an empty point list: after the refusal not even a read or a write to
        // another block may go out.
        if (c.blockTwoFails) EXPECT_TRUE(Instrument().Commands().empty());
        EXPECT_EQ(boxes.size(), c.boxes);
    }
}

// The word doubles as the test name's suffix, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Room, TargetUserTrimTest,
                         ::testing::Values(Model{"Ulmarin", "ulmarin"}, Model{"Brevant", "brevant"},
                                           Model{"Dalvine", "dalvine"}, Model{"Yorvant", "yorvant"},
                                           Model{"Zelvain", "zelvain"}),
                         [](const ::testing::TestParamInfo<Model>& info) { return std::string(info.param.word); });

}  // namespace
}  // namespace target_user_trim_test
