// The Morvane family's forms of the value-acquisition popup and the P.V.
// transfer popup against the simulated Morvane transmitter: one poll after
// the other, an empty unit label until a reading has arrived, its own
// template.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/popups/value_capture_dlg.h"
#include "tvx/texts/texts.h"
#include "ui/gtest.h"

namespace tvx::pages::morvane {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
using popups::CTransferDlg;
using popups::CValueCaptureDlg;
namespace t = ui::test;

// The family's modules, its own first.
ui::ResourceSet Modules() { return ui::ResourceSet{"morvane", "lumvar", "pages", "framework"}; }

class MorvanePopupsTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hart::PluginTransport().Attach(ModelHost::Callbacks());
        hart::PluginTransport().Record() = hart::DeviceRecord{};
        hart::PluginTransport().Record().pvUnit = sim::code::kUnitKpa;
    }
    void TearDown() override {
        hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    std::size_t Count(int command) const {
        const std::vector<int> c = host_.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }

    ModelHost host_{"morvane"};
};

// The framework's forms wait 500 ms between two polls; within one second
// the family's forms poll many times over.
constexpr std::size_t kManyPolls = 10;

TEST_F(MorvanePopupsTest, CaptureInModeZeroPollsBackToBackAndNamesTheUnitOnlyAfterAGoodPoll) {
    sim::pressure::ScriptPressures(host_.State(), {12.5f});
    host_.Model().refusals.refuse(200, sim::rc::kInvalidSelection, 1);
    host_.Model().refusals.refuse(200, sim::rc::kInvalidSelection, 2);
    CValueCaptureDlg capture(Modules(), CaptureForm());
    capture.mode = 0;
    std::string title, unitAtStart = "<none>", value, unit;
    bool okAtStart = true;
    std::size_t polls = 0;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        title = box.GetText();
        unitAtStart = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        okAtStart = box.GetButton(ui::kIdOk).IsEnabled();
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= kManyPolls; }, 1s));
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        value = box.GetItemText(CValueCaptureDlg::kValueEdit);
        unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
        polls = Count(200);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_EQ(title, "数值采集");
    EXPECT_EQ(unitAtStart, "");
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(value, "12.5000");
    EXPECT_EQ(unit, "kPa");
    EXPECT_EQ(capture.accepted, 1);
    EXPECT_FLOAT_EQ(capture.capturedValue, 12.5f);
    // Every poll is command 200 with the mode; none after the popup closed.
    EXPECT_EQ(Count(200), polls);
    for (const auto& request : host_.Requests()) EXPECT_EQ(request, (std::vector<std::uint8_t>{0}));
}

TEST_F(MorvanePopupsTest, CaptureInTheVariablesModeShowsSpecalAndThreeDecimals) {
    auto& vars = host_.State().transmitterVariables;
    vars.erase(std::remove_if(vars.begin(), vars.end(), [](const auto& v) { return v.code == 4; }), vars.end());
    vars.push_back({4, 0, 1234.5678f});
    CValueCaptureDlg capture(Modules(), CaptureForm());
    capture.mode = CValueCaptureDlg::kVariablesMode;
    std::string value, unit;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        value = box.GetItemText(CValueCaptureDlg::kValueEdit);
        unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_EQ(value, "1234.568");
    EXPECT_EQ(unit, "Specal");
    ASSERT_FALSE(host_.Commands().empty());
    EXPECT_EQ(host_.Commands().front(), 33);
    EXPECT_EQ(host_.Requests().front(), (std::vector<std::uint8_t>{4, 0, 1, 2}));
}

TEST_F(MorvanePopupsTest, AFailingInstrumentLeavesTheValueEmptyAndCancelAcceptsNothing) {
    host_.SetSilent({200});
    CValueCaptureDlg capture(Modules(), CaptureForm());
    capture.mode = 1;
    capture.capturedValue = 7.0f;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= kManyPolls; }, 1s));
        ui::ServePosted();
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "");
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kUnitLabel), "");
        EXPECT_FALSE(box.GetButton(ui::kIdOk).IsEnabled());
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_EQ(capture.accepted, 0);
    EXPECT_EQ(capture.capturedValue, 7.0f);
    EXPECT_FALSE(capture.WorkerRunning());
}

TEST_F(MorvanePopupsTest, TheTransferPopupPollsBackToBackAndEndsItsPollBeforeClosing) {
    host_.State().pv = 42.0f;
    CTransferDlg transfer(Modules(), TransferForm());
    transfer.mode = 2;
    std::string title, value;
    std::size_t polls = 0;
    t::OnModal(CTransferDlg::kTemplateId, [&](ui::Dialog& box) {
        title = box.GetText();
        ASSERT_TRUE(ui::WaitServing([&] { return Count(1) >= kManyPolls; }, 1s));
        ASSERT_TRUE(ui::WaitServing([&] { return !box.GetItemText(CTransferDlg::kValueEdit).empty(); }, 10s));
        value = box.GetItemText(CTransferDlg::kValueEdit);
        t::Click(box, CTransferDlg::kConfirmButton);
        polls = Count(1);
        EXPECT_FALSE(box.Item(CTransferDlg::kConfirmButton).IsEnabled());
        EXPECT_FALSE(box.Item(CTransferDlg::kDeclineButton).IsEnabled());
    });
    EXPECT_EQ(transfer.DoModal(), ui::kIdOk);
    EXPECT_EQ(title, texts::GetLangText(CTransferDlg::kSection, "IDC_TITLE2"));
    EXPECT_EQ(value, "42.000");
    EXPECT_EQ(transfer.result, 1);
    EXPECT_FALSE(transfer.WorkerRunning());
    EXPECT_EQ(Count(1), polls);
}

}  // namespace
}  // namespace tvx::pages::morvane
