// The pressure-unit converter's dialog offscreen on the Qt backend.
#include "unit_conv_dlg.h"

#include <functional>
#include <memory>
#include <string>

#include "ui/gtest.h"

namespace tvx::unitconv {
namespace {

namespace t = ui::test;

// Holds one created and shown dialog for the tests that click and type in it. The dialog needs the
// user interface of the base fixture, so it is created after the base set-up and destroyed before
// the base tear-down.
class UnitConvDlgTest : public t::UiQtTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dlg_.Create());
        dlg_.Show(true);
    }
    void TearDown() override {
        dlg_.DestroyWindow();
        UiTest::TearDown();
    }
    int IdOf(const std::array<UnitRadio, kRadiosPerSide>& radios, const std::string& caption) {
        for (const UnitRadio& r : radios) {
            if (r.caption == caption) return r.id;
        }
        ADD_FAILURE() << "no radio " << caption;
        return 0;
    }
    std::string Output() const { return dlg_.GetItemText(kOutputField); }
    // Adds up the check states of a side's twenty radios and its free radio, which is in neither
    // array. A sum of 1 means that exactly one is checked.
    int CheckedOn(bool source) const {
        int count = 0;
        for (const UnitRadio& r : source ? SourceRadios() : TargetRadios()) count += dlg_.GetButton(r.id).GetCheck();
        return count + dlg_.GetButton(source ? kSourceFreeRadio : kTargetFreeRadio).GetCheck();
    }

    CUnitConvDlg dlg_;
};

// Checks what OnInitDialog leaves: 1022 and 1028 are the kpa radios of the two sides. The three
// number fields show "1" through FormatG, the output six decimals through FormatOutput.
TEST_F(UnitConvDlgTest, StartsWithOneKilopascal) {
    EXPECT_EQ(Output(), "1.000000");
    EXPECT_EQ(dlg_.GetButton(1022).GetCheck(), 1);
    EXPECT_EQ(dlg_.GetButton(1028).GetCheck(), 1);
    EXPECT_EQ(CheckedOn(true), 1);
    EXPECT_EQ(CheckedOn(false), 1);
    for (int id : {kInputField, kSourceSizeField, kTargetSizeField}) EXPECT_EQ(dlg_.GetItemText(id), "1") << id;
    EXPECT_EQ(dlg_.GetText(), "Tavrix 压力Trelvoy工具  V1.0");
    EXPECT_EQ(t::CutCaptions(dlg_), std::vector<std::string>{});
}

TEST_F(UnitConvDlgTest, RadioClicksConvert) {
    struct Case {
        const char* from;
        const char* to;
        const char* output;
    };
    // Expected texts follow from the rounded factors, not from exact physics: bar to kpa is
    // 0.248641998 / 0.00248642, which prints as 99.999999 and not as 100.
    const Case cases[] = {{"InH20", "kpa", "0.248642"}, {"kpa", "psi", "0.145038"}, {"psi", "kpa", "6.894752"},
                          {"ATM", "kpa", "101.324824"}, {"bar", "kpa", "99.999999"}, {"mH2O", "mH2O", "1.000000"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(t::Click(dlg_.Item(IdOf(SourceRadios(), c.from))));
        ASSERT_TRUE(t::Click(dlg_.Item(IdOf(TargetRadios(), c.to))));
        EXPECT_EQ(Output(), c.output) << c.from << " -> " << c.to;
        EXPECT_EQ(CheckedOn(true), 1);
        EXPECT_EQ(CheckedOn(false), 1);
    }
    // Same unit both sides: the input with six decimals, on every keystroke.
    dlg_.SetItemText(kInputField, "");
    // The loop's last pair, mH2O on both sides, is still chosen here, so the factors cancel and
    // the typed number comes back.
    t::Type(dlg_.Item(kInputField), "12.5");
    EXPECT_EQ(Output(), "12.500000");
}

TEST_F(UnitConvDlgTest, FreeUnit) {
    ASSERT_TRUE(t::Click(dlg_.Item(kSourceFreeRadio)));
    // The target is still kpa, so the result is 1 * K / (K / 2) = 2, with K the kPa factor.
    dlg_.SetItemText(kSourceSizeField, "2");
    EXPECT_EQ(Output(), "2.000000");
    EXPECT_EQ(dlg_.GetButton(1022).GetCheck(), 0);
    // A size of 0 as the target: the C library's infinity, no box.
    ASSERT_TRUE(t::Click(dlg_.Item(kTargetFreeRadio)));
    dlg_.SetItemText(kTargetSizeField, "0");
    EXPECT_EQ(Output(), "inf");
    EXPECT_TRUE(t::MessageBoxes().empty());
}

// The output field has no change handler, so text typed into it starts no conversion and Output()
// keeps the last result. The OK button converts again, which overwrites the typed text, and leaves
// the dialog open.
TEST_F(UnitConvDlgTest, OutputIsOverwrittenAndNoNumberGivesNone) {
    t::Type(dlg_.Item(kOutputField), "99");
    EXPECT_EQ(dlg_.Output(), "1.000000");
    ASSERT_TRUE(t::Click(dlg_, ui::kIdOk));   // "转换"
    EXPECT_EQ(Output(), "1.000000");
    EXPECT_TRUE(dlg_.IsCreated());
    dlg_.SetItemText(kInputField, "abc");
    EXPECT_EQ(Output(), "");
    dlg_.SetItemText(kInputField, "-");
    EXPECT_EQ(Output(), "");
    EXPECT_TRUE(t::MessageBoxes().empty());
}

// Each ending gets a new dialog, since DoModal creates and ends it. The handler must be set before
// DoModal, which returns only once the dialog has been ended; `shown` starts empty, so the last
// check also proves that the handler ran.
TEST_F(UnitConvDlgTest, RunsModallyUntilExitOrEscape) {
    const std::function<void(ui::Dialog&)> endings[] = {
        [](ui::Dialog& d) { t::Click(d, ui::kIdCancel); },          // "退出"
        [](ui::Dialog& d) { t::PressKey(d, ui::Key::Escape); },
    };
    for (const auto& ending : endings) {
        CUnitConvDlg d;
        std::string shown;
        t::OnModal(kMainDialogId, [&](ui::Dialog& dlg) {
            shown = dlg.GetItemText(kOutputField);
            ending(dlg);
        });
        EXPECT_EQ(d.DoModal(), ui::kIdCancel);
        EXPECT_EQ(shown, "1.000000");
    }
}

TEST_F(UnitConvDlgTest, AboutFromTheContextMenu) {
    // The answers to the menu and to the about box are set up first, because both open while the
    // context menu call is still running.
    t::ExpectMenu(16);
    t::OnModal(100, [](ui::Dialog& about) { t::Click(about, ui::kIdOk); });
    ASSERT_TRUE(t::ContextMenu(dlg_.Item(kOutputField), ui::Point{3, 3}));
    EXPECT_EQ(t::MenusShown().at(0).items.at(0).text, "关于 Trelvoy(&A)...");
    ASSERT_EQ(t::ModalsShown().size(), 1u);
    EXPECT_EQ(t::ModalsShown()[0].caption, "关于 Trelvoy");
}

}  // namespace
}  // namespace tvx::unitconv
