// Page 1.1 in-process: a fresh plug-in object, transport and simulated
// instrument per row; tables of {instrument state, control, text shown}.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tvx/pages/device_info_dlg.h"
#include "tvx/plugin/testing/page_harness.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using plugin::testing::ShownCase;
using sim::InstrumentState;

constexpr const char* kRevisionWarning = "组态软件版本过低";

// Page 1.1 at its entry, keeping what the controls held when the revision
// box had just been closed.
class ObservedDeviceInfo : public CDeviceInfoDlg {
public:
    using CDeviceInfoDlg::CDeviceInfoDlg;
    std::vector<std::string> serialAtCheck;

protected:
    void ValuesFormatted() override {
        CDeviceInfoDlg::ValuesFormatted();
        serialAtCheck.push_back(GetItemText(19012));
    }
};

PageSetup DeviceInfoSetup() {
    return PageSetup{{1, 1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &plugin::MakePage<ObservedDeviceInfo>},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

class DeviceInfoPageTest : public plugin::testing::PageHarness {
protected:
    DeviceInfoPageTest() : PageHarness(DeviceInfoSetup()) {}
    ObservedDeviceInfo& Observed() { return dynamic_cast<ObservedDeviceInfo&>(Page()); }
    std::size_t Warnings() const {
        std::size_t n = 0;
        for (const auto& box : ui::test::MessageBoxes()) n += box.text.find(kRevisionWarning) != std::string::npos;
        return n;
    }
};

TEST_F(DeviceInfoPageTest, ShowsTheRecordInItsFormats) {
    const ShownCase cases[] = {
        {"message without trailing blanks", [](InstrumentState& s) { s.message = "  KESTRIN RP  "; }, 19007,
         "  KESTRIN RP"},
        {"sensor unit", {}, 19008, "kPa"},
        {"unit without a name", [](InstrumentState& s) { s.sensorUnit = 200; }, 19008, "not found"},
        {"sensor upper limit", {}, 19009, "250.000"},
        {"sensor lower limit", {}, 19010, "-250.000"},
        {"minimum span", {}, 19011, "2.500"},
        {"serial, first byte most significant", [](InstrumentState& s) { s.sensorSerial = 0x010203; }, 19012,
         "66051"},
        {"range unit", {}, 19013, "kPa"},
        {"upper range", {}, 19014, "100.000"},
        {"lower range", {}, 19015, "0.000"},
        {"damping", [](InstrumentState& s) { s.damping = 0.25f; }, 19016, "0.250"},
        {"square root", [](InstrumentState& s) { s.transferFunction = 1; }, 19017, "开方"},
        {"headline text", {}, 19020, "产品编号："},
        {"the instrument's own serial", {}, 19012, "48879"},
    };
    ExpectShown(cases);
}

TEST_F(DeviceInfoPageTest, AFailedReadShowsNothingOfTheEmptyRecord) {
    // No field was read: none shows the record's zeros as if it had been.
    Instrument().SetSilent({0});
    ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{0}));
    const ShownCase shown[] = {{"", {}, 19007, ""}, {"", {}, 19012, ""}, {"", {}, 19009, ""}};
    for (const ShownCase& c : shown) EXPECT_EQ(Shown(c.control), c.text) << c.control;
}

// Command 15 answered with only its first `bytes` data bytes.
void CutOutputInfo(sim::DeviceModel& model, std::size_t bytes) {
    sim::CommandEntry whole = model.commands.at(15);
    sim::CommandEntry cut = whole;
    cut.handler = [handler = whole.handler, bytes](InstrumentState& s, const sim::Request& r) {
        sim::Reply reply = handler(s, r);
        reply.data.resize(std::min(reply.data.size(), bytes));
        return reply;
    };
    model.setCommand(15, cut);
}

TEST_F(DeviceInfoPageTest, AnAnswerWithoutTheBytesThePageShowsIsAFailedRead) {
    // Two bytes of command 15 (alarm and transfer function): the failure
    // box, and neither they nor anything else of the answer is shown.
    Open([](InstrumentState& s) {
        s.transferFunction = 1;
        s.damping = 1.23f;
    });
    CutOutputInfo(Instrument().Model(), 2);
    int boxes = 0;
    ui::test::OnModal(19025, [&](ui::Dialog& box) {
        ++boxes;
        ui::test::Click(box, 19001);
    });
    Show();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Instrument().Commands().back(), 15);
    EXPECT_NE(Shown(19017), "开方");
    EXPECT_EQ(Shown(19014), "");
    EXPECT_EQ(Shown(19016), "");

    // Without only the private label, which no page shows: a good read.
    Open([](InstrumentState& s) { s.damping = 1.23f; });
    CutOutputInfo(Instrument().Model(), 16);
    boxes = 0;
    ui::test::OnModal(19025, [&](ui::Dialog& box) {
        ++boxes;
        ui::test::Click(box, 19001);
    });
    Show();
    EXPECT_EQ(boxes, 0);
    ui::test::ClearScripts();
    EXPECT_EQ(Shown(19014), "100.000");
    EXPECT_EQ(Shown(19016), "1.230");
}

TEST_F(DeviceInfoPageTest, TheRevisionWarningComesOnceAndBeforeTheValuesReachTheControls) {
    struct Case {
        int revision;
        std::size_t warnings;
    };
    for (const Case c : {Case{16, 0}, Case{17, 1}, Case{255, 1}}) {
        Open([&](InstrumentState& s) { s.identity.softwareRevision = static_cast<std::uint8_t>(c.revision); });
        ui::test::ClearScripts();
        if (c.warnings != 0) ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
        Show();
        Show();
        Observed().OnRead();
        EXPECT_EQ(Warnings(), c.warnings) << c.revision;
        // The first fill's values reached the controls only after the box.
        ASSERT_FALSE(Observed().serialAtCheck.empty());
        EXPECT_EQ(Observed().serialAtCheck.front(), "") << c.revision;
        EXPECT_EQ(Shown(19012), "48879") << c.revision;
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.revision;
    }
}

TEST_F(DeviceInfoPageTest, TheSamePageAtAnotherEntryReadsThatEntrysSection) {
    // The entry, not the class, gives the template, position and section.
    EXPECT_EQ(Page().Section(), "IDD_DIALOG1_1");
    EXPECT_EQ(Page().TemplateId(), 19001);
    const plugin::PageEntry elsewhere{3, 2, 19001, "CDeviceInfoDlg", &plugin::MakePage<CDeviceInfoDlg>};
    const auto page = elsewhere.make(elsewhere);
    EXPECT_EQ(page->Button(), 3);
    EXPECT_EQ(page->Sub(), 2);
    EXPECT_EQ(page->Section(), "IDD_DIALOG3_2");
    EXPECT_EQ(page->TemplateId(), 19001);
}

}  // namespace
}  // namespace tvx::pages
