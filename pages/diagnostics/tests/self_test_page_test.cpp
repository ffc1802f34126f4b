// Page 6.2 in-process against the simulated instrument's command-48 bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tvx/pages/self_test_dlg.h"
#include "tvx/plugin/testing/page_harness.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using sim::InstrumentState;

// Sets the simulated instrument's status bytes, lets the page read them with command 48, and
// compares the normal or abnormal text of each field. A show reads once by itself; after that a
// changed status reaches the fields only through OnRead(), and a failed read leaves the last texts
// standing.
constexpr const char* N = CSelfTestDlg::kNormal;
constexpr const char* A = CSelfTestDlg::kAbnormal;

class SelfTestPageTest : public plugin::testing::PageHarness {
protected:
    SelfTestPageTest()
        : PageHarness(PageSetup{{6, 2, CSelfTestDlg::kDialogId, "CSelfTestDlg", &plugin::MakePage<CSelfTestDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {
        NameSection("IDD_DIALOG6_2_001");
    }
};

TEST_F(SelfTestPageTest, EachTestShowsItsStatusByte) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, 6> status;
        std::array<const char*, 5> shown;   // A/D, internal RAM, external RAM, EEPROM, reset
    };
    // Byte 0 works the other way round from the rest: 1 is good, and 0 marks the EEPROM abnormal.
    // A nonzero byte 1 or 2 does the same, byte 3 marks both RAM fields, byte 4 the A/D (0x80
    // shows that the top bit counts too) and byte 5 the reset.
    const Case cases[] = {
        {"all well", {1, 0, 0, 0, 0, 0}, {N, N, N, N, N}},
        {"no EEPROM answer", {0, 0, 0, 0, 0, 0}, {N, N, N, A, N}},
        {"EEPROM byte 1", {1, 1, 0, 0, 0, 0}, {N, N, N, A, N}},
        {"EEPROM byte 2", {1, 0, 2, 0, 0, 0}, {N, N, N, A, N}},
        {"both RAM tests share byte 3", {1, 0, 0, 1, 0, 0}, {N, A, A, N, N}},
        {"any A/D bit", {1, 0, 0, 0, 0x80, 0}, {A, N, N, N, N}},
        {"a reset", {1, 0, 0, 0, 0, 3}, {N, N, N, N, A}},
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) { s.additionalStatus = c.status; });
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{48})) << c.what;
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(Shown(CSelfTestDlg::kFields[i]), c.shown[i]) << c.what << " field " << i;
    }
}

TEST_F(SelfTestPageTest, ItsButtonReadsAgainAndAFailureShowsTheLastAnswer) {
    Open([](InstrumentState& s) { s.additionalStatus = {1, 0, 0, 0, 0, 0}; });
    Show();
    EXPECT_EQ(Shown(19000), "读取自检信息");
    EXPECT_EQ(Shown(19020), "AD 状态：");
    Instrument().State().additionalStatus = {1, 0, 0, 0, 4, 0};
    Page().OnRead();
    EXPECT_EQ(Shown(19007), A);
    // A silent instrument: the box, then the answer before.
    Instrument().State().additionalStatus = {1, 0, 0, 0, 0, 0};
    // The status was just set back to normal, so a read that got through would turn the field
    // normal; staying abnormal shows that the earlier answer was kept.
    Instrument().SetSilent({48});
    ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    Page().OnRead();
    EXPECT_EQ(Shown(19007), A);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

}  // namespace
}  // namespace tvx::pages
