// Page 8.2 in-process with the page harness: a family's form of the page
// made by derivation (its own texts on the entry, a read-back row shown
// without touching the acquire button), and a picture of the page after a
// read-back as the Qt backend draws it, kept under artifacts/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/gtest.h"

namespace tvx::pages {
namespace temp_comp_variant_test {
namespace {

namespace fs = std::filesystem;
using plugin::testing::PageSetup;
using sim::InstrumentState;
using P = CTempCompDlg;

// Puts a block straight into the simulated instrument's state, with no command sent. Both values
// get unit 12; the third pair keeps its default.
void Store(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0, float v2 = 0) {
    sim::pressure::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {12, v1};
    b.pairs[1] = {12, v2};
    sim::pressure::StoreCalBlock(s, b);
}

// An instrument already compensated with three temperatures and two pressures, the counts in block
// 1. Row i (from 0) has sensor output 1000 + 1000 * i and second pressure 100.5 - i, so the last
// row reads 3000 and 98.5.
void StoreCompensation(InstrumentState& s) {
    Store(s, 0, 0x02, 0);
    Store(s, 1, 3, 2);
    for (std::uint8_t i = 0; i < 3; ++i) {
        Store(s, 11, i, 0, 1000.0f + 1000.0f * i);
        Store(s, 13, i, 0, 0.0123f + 0.01f * i, 100.5f - i);
    }
    Store(s, 12, 0, 0, 0.0f, 100.0f);
}

std::string VariantDone(int t, int p) { return "已经过" + std::to_string(t) + "点温度" + std::to_string(p) + "点压力校准"; }

// A family's form: its read-back rows leave the acquire buttons as they are.
class VariantTempComp : public CTempCompDlg {
public:
    using CTempCompDlg::CTempCompDlg;

protected:
    // Shows a row's values from the calibration block last read into Record(), from the last
    // column back to the first. A row outside the table, or a count outside 1 to kColumns, does
    // nothing, which keeps the indexes inside the table and the three values. `enable` reaches the
    // pressure fields alone.
    void ShowRowPressures(int row, int count, bool enable) override {
        if (row < 0 || row >= RowCount() || count < 1 || count > kColumns) return;
        const hart::CalBlock& b = Record().calBlock;
        const float values[] = {b.value1, b.value2, b.value3};
        for (int c = count; c >= 1; --c) ShowReadPressure(TableRow(row).pressure[c - 1], values[c - 1], enable);
    }
};

// Initialised by position, so the entries must follow the member order of TempCompOptions; the
// leading {} leaves the first member at its default.
const TempCompOptions kVariantTexts{{}, "校准单位不能是Specal,建议更改主变量单位为kPa", "温度值不合理 ! ! !", &VariantDone};
const TempCompRows& kRows = StandardTempCompRows();

class TempCompVariantTest : public plugin::testing::PageHarness {
protected:
    // The derived class is created under the base page's dialog id and class name, so the harness
    // treats it as the ordinary page 8.2 while its overrides and texts take effect.
    TempCompVariantTest()
        : PageHarness(PageSetup{{8, 2, P::kDialogId, "CTempCompDlg", &plugin::MakePage<VariantTempComp>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(kVariantTexts)},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    P& Page8() { return dynamic_cast<P&>(Page()); }
    void AnswerBox() {
        ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
    }
    std::vector<std::string> boxTexts;
};

TEST_F(TempCompVariantTest, TheFamilysTextsAndItsReadBackRowsComeFromTheDerivedPage) {
    Open([](InstrumentState& s) {
        // Unit 253 makes the download stop with the special-unit text, which here must be the
        // family's own.
        s.pvUnit = 253;
        StoreCompensation(s);
    });
    Show();
    AnswerBox();
    Page8().DownloadTempCompensation();
    EXPECT_EQ(boxTexts, (std::vector<std::string>{kVariantTexts.specialUnitText}));

    Open(StoreCompensation);
    Show();
    Page8().ReadTempCompensation();
    // Row 3, second pressure: 100.5 - 2 = 98.5, shown with four decimals. The field is open, while
    // the acquire buttons below stay closed as they were before the read-back.
    EXPECT_EQ(Shown(kRows[2].pressure[1]), "98.5000");
    EXPECT_TRUE(Page().Item(kRows[2].pressure[1]).IsEnabled());
    for (const TempCompRow& row : kRows) EXPECT_FALSE(Page().Item(row.acquire).IsEnabled()) << row.acquire;
    // Row 5 lies beyond the three rows read back, and 30001 is still refused there, with the
    // family's wording for the limit.
    Page().SetItemText(kRows[4].sensorOut, "30001");
    boxTexts.clear();
    AnswerBox();
    Page8().DownloadTempCompensation();
    EXPECT_EQ(boxTexts, (std::vector<std::string>{"温度值不合理 ! ! !"}));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

class TempCompScreenshot : public ui::test::OnQt<plugin::testing::PageHarness> {
protected:
    TempCompScreenshot()
        : OnQt(PageSetup{{8, 2, P::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
};

// The info line takes its 3 and 2 from the counts stored in block 1, so it shows that the
// read-back finished before the picture is taken.
TEST_F(TempCompScreenshot, IsDrawnAfterAReadBack) {
    Open(StoreCompensation);
    Show();
    dynamic_cast<P&>(Page()).ReadTempCompensation();
    EXPECT_EQ(Shown(P::kInfo), "经过3点温度, 2点压力补偿校准!");
    // The folder may not exist on a fresh build; creating one that is already there does no harm.
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / "page_8_2_temp_comp.png";
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
}

}  // namespace
}  // namespace temp_comp_variant_test
}  // namespace tvx::pages
