// Page 6.1 in-process: the eleven lists against the simulated instrument's
// material codes (128) and what the update sends (129).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/materials_dlg.h"
#include "tvx/plugin/testing/page_harness.h"

namespace tvx::pages {
namespace {

using plugin::testing::Edit;
using plugin::testing::EditCase;
using plugin::testing::PageSetup;
using plugin::testing::Sent;
using sim::InstrumentState;

// One code of every list, each at position 0 but the flange type (5).
constexpr std::array<std::uint8_t, 11> kCodes{17, 0, 10, 1, 2, 2, 2, 2, 1, 1, 2};

class MaterialsPageTest : public plugin::testing::PageHarness {
protected:
    MaterialsPageTest()
        : PageHarness(PageSetup{{6, 1, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {
        NameSection("IDD_DIALOG6_1_001");
    }
    static void WithCodes(InstrumentState& s) { sim::pressure::SetMaterials(s, kCodes); }
    int List(std::size_t item) const { return CMaterialsDlg::MaterialLists()[item].control; }
    int Selected(std::size_t item) { return Page().GetCombo(List(item)).GetCurSel(); }
};

TEST_F(MaterialsPageTest, AListSelectsThePositionOfTheInstrumentsCode) {
    struct Case {
        std::uint8_t flange;
        int position;
    };
    for (const Case c : {Case{17, 5}, Case{12, 0}, Case{253, 12}, Case{22, -1}}) {
        Open([&](InstrumentState& s) {
            auto codes = kCodes;
            codes[0] = c.flange;
            sim::pressure::SetMaterials(s, codes);
        });
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{128}));
        EXPECT_EQ(Selected(0), c.position) << int(c.flange);
        EXPECT_EQ(Selected(2), 0);
    }
    EXPECT_EQ(Page().GetCombo(List(0)).GetCount(), 13);
    EXPECT_EQ(Shown(19023), "法兰类型：");
}

TEST_F(MaterialsPageTest, AnUpdateSendsAllElevenCodesAsSelected) {
    auto oRingNone = kCodes;
    oRingNone[2] = 251;
    auto fromUnknownFlange = kCodes;
    fromUnknownFlange[0] = 22;   // not in its list: goes back as the instrument's own
    auto withUnknownFlange = oRingNone;
    withUnknownFlange[0] = 22;
    auto lastOfEach = kCodes;
    lastOfEach[10] = 253;
    const EditCase cases[] = {
        {"O-ring to position 4", WithCodes, {{List(2), "", 4}},
         {{129, std::vector<std::uint8_t>(oRingNone.begin(), oRingNone.end())}}},
        {"a list without a selection keeps the instrument's code",
         [&](InstrumentState& s) { sim::pressure::SetMaterials(s, fromUnknownFlange); }, {{List(2), "", 4}},
         {{129, std::vector<std::uint8_t>(withUnknownFlange.begin(), withUnknownFlange.end())}}},
        {"last position of the last list", WithCodes, {{List(10), "", 7}},
         {{129, std::vector<std::uint8_t>(lastOfEach.begin(), lastOfEach.end())}}},
        {"nothing changed", WithCodes, {}, {}},
        {"chosen back as it was", WithCodes, {{List(2), "", 4}, {List(2), "", 0}}, {}},
    };
    ExpectSent(cases);
}

TEST_F(MaterialsPageTest, AfterTheUpdateThePageShowsWhatTheInstrumentHolds) {
    Open([](InstrumentState& s) { WithCodes(s); });
    Show();
    Apply({List(1), "", 3});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{128, 129}));
    EXPECT_EQ(sim::pressure::Materials(Instrument().State())[1], 4);
    EXPECT_EQ(Selected(1), 3);
    // A refused write: the box, and the lists show the codes last decoded.
    Instrument().State().writeProtect = 1;
    Apply({List(1), "", 0});
    ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    PressUpdate();
    EXPECT_EQ(Selected(1), 3);
    EXPECT_EQ(sim::pressure::Materials(Instrument().State())[1], 4);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(MaterialsPageTest, WriteProtectionDisablesTheListsAndTheUpdate) {
    for (const std::uint8_t protect : {1, 0}) {
        Open([&](InstrumentState& s) {
            WithCodes(s);
            s.writeProtect = protect;
        });
        ASSERT_EQ(hart::RunHartCommand(15), 1);   // the record's write protection
        Show();
        for (std::size_t item = 0; item < CMaterialsDlg::kItems; ++item)
            EXPECT_EQ(Page().Item(List(item)).IsEnabled(), protect == 0) << item;
        EXPECT_EQ(Page().Item(19001).IsEnabled(), protect == 0);
        EXPECT_TRUE(Page().Item(19000).IsEnabled());
    }
}

TEST(MaterialCodes, APositionGivesItsCodeAndNoPositionTheInstrumentsOwn) {
    EXPECT_EQ(CMaterialsDlg::CodeOf(0, 5, 99), 17);
    EXPECT_EQ(CMaterialsDlg::CodeOf(0, -1, 22), 22);
    EXPECT_EQ(CMaterialsDlg::CodeOf(0, 13, 22), 22);
    EXPECT_EQ(CMaterialsDlg::CodeOf(11, 0, 7), 7);
    EXPECT_EQ(CMaterialsDlg::PositionOf(11, 2), std::nullopt);
}

}  // namespace
}  // namespace tvx::pages
