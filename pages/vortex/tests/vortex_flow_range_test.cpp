// Page 2.1 of the flowmeters that keep the range unit apart, on the float
// template against the simulated float and vortex flowmeters: the three
// lists by flow mode, the full-range check, the six groups in their order
// with every 149 in the plug-in's length, and what protection locks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/float_flow_layouts.h"
#include "tvx/hart/families/range_unit_layouts.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/vortex/flow_range_setup_dlg.h"
#include "tvx/pages/vortex/vortex_configure_forms.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"
#include "vortex_test_bytes.h"
#include "vortex/vortex_commands.h"

namespace vortex_flow_range_test {
namespace {

using tvx::plugin::testing::EditCase;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
namespace vortex = tvx::pages::vortex;
using Page = vortex::CFlowRangeSetupDlg;
using vortex_test_bytes::Bytes;
using vortex_test_bytes::Concat;
using vortex_test_bytes::FloatOf;
using vortex_test_bytes::Guard;
using vortex_test_bytes::ByteParameter;
using vortex_test_bytes::FloatParameter;
using Record = tvx::hart::DeviceRecord;

// Ids for the controls that are not named through the dialog class. 19000 reads and 19001 writes
// on this page.
constexpr int kSerial = 19007, kUpper = 19009, kLower = 19010, kFlowUnit = 19019, kRead = 19000, kWrite = 19001;
constexpr std::uint8_t kM3PerHour = 19, kKgPerHour = 75;


// The family's decoder with the range unit kept apart and the flow
// configuration of 148 in the model's layout (the plug-ins' own).
template <const tvx::hart::CommandLayout<Record>& FlowConfig>
const tvx::hart::ResponseDecoder<Record>& ApartDecoder() {
    // Built once on first use and kept until the program ends, so the pointer a PageSetup takes to
    // it stays valid. Each layout given as template argument has a decoder of its own.
    static const tvx::hart::ResponseDecoder<Record> decoder = [] {
        // A copy is extended and the family's shared decoder stays as it is for the pages that use
        // it directly.
        tvx::hart::ResponseDecoder<Record> d = vortex::Decoder();
        for (const auto& c : tvx::hart::RangeUnitLayouts<Record>::kCommands) d.Add(c);
        d.Add({tvx::hart::FloatFlowLayouts<Record>::kReadFlowConfig, &FlowConfig, 0});
        return d;
    }();
    return decoder;
}

// The page is registered under the id and name of CRangeSetupDlg but created as
// CFlowRangeSetupDlg. The model also decides how the reply to 148 is decoded: "ilvarin" gets the
// vortex line's layout, other names the float flow layout, and a wrong pairing would misread the
// flow mode and full range.
PageSetup RangePage(const std::string& model) {
    return PageSetup{{2, 1, tvx::pages::CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &tvx::plugin::MakePage<Page>},
                     {"vortex_float", "vortex", "flow", "level", "pages"},
                     "",
                     model,
                     0,
                     model == "ilvarin" ? &ApartDecoder<tvx::hart::VortexLineLayouts<Record>::kFlowConfig>()
                                        : &ApartDecoder<tvx::hart::FloatFlowLayouts<Record>::kFlowConfig>()};
}

// The flow at 100 % as the plug-in's record holds it.
const float& FullRange(const Record& r) { return r.fullRange; }
// Held full range, shown as "16.000". The 16 inside the 35 requests below is the upper range, a
// separate value that Mode() does not set.
constexpr float kFullRangeHeld = 16.0f;

class FlowRangeTest : public PageHarness {
protected:
    explicit FlowRangeTest(const char* model = "hostrane") : PageHarness(RangePage(model)) {}
    // Builds the setup step for a flow mode and the two units; both units are m3/h unless a test
    // says otherwise.
    static tvx::plugin::testing::InstrumentSetup Mode(std::uint8_t mode, std::uint8_t pvUnit = kM3PerHour,
                                                      std::uint8_t rangeUnit = kM3PerHour) {
        return [=](tvx::sim::InstrumentState& s) {
            // The stored record is fetched, changed in two fields and put back, so its other
            // fields keep the simulator's values.
            tvx::sim::vortex::FlowRecord f = tvx::sim::vortex::StoredFlowRecord(s);
            f.flowMode = mode;
            f.fullRange = kFullRangeHeld;
            tvx::sim::vortex::SetFlowRecord(s, f);
            s.pvUnit = pvUnit;
            s.rangeUnit = rangeUnit;
        };
    }
    std::vector<std::string> Items(int control) {
        std::vector<std::string> items;
        const ui::ComboBox list = Page().GetCombo(control);
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    // Boxes with exactly this text, for checking both how often a refusal came and its caption.
    static std::vector<ui::test::BoxRecord> Boxes(const std::string& text) {
        std::vector<ui::test::BoxRecord> out;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes())
            if (b.text == text) out.push_back(b);
        return out;
    }
};

// The order of these lists matters: the tests select by position, so index 1 is m3/h, 3 is m3/s
// and 4 is l/h.
const std::vector<std::string> kVolume = {"m3/d", "m3/h", "m3/m", "m3/s", "l/h", "l/m", "l/s"};
const std::vector<std::string> kNormal = {"Nm3/d", "Nm3/h", "Nm3/m", "Nm3/s", "Nl/h", "Nl/m", "Nl/s"};
// kg/h is at index 4 here and at 7 + 4 = 11 when the seven volume units stand in front.
const std::vector<std::string> kMass = {"t/d", "t/h", "t/m", "kg/d", "kg/h", "kg/m", "kg/s", "g/h", "g/m", "g/s"};
// The first list is taken by value and extended, so the constants stay unchanged.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FlowRangeTest, HostranesListsFollowTheFlowMode) {
    SetEntryOptions(vortex::HostraneRangeForm(FullRange));
    struct Case {
        std::uint8_t mode, pvUnit;
        std::vector<std::string> flow, totalizer;
        int flowSelection;
    };
    // Mode 0 lists volumes, 3 masses and 6 both. In the second case the PV is still m3/h while
    // only masses are listed, so nothing is selected; with kg/h the same list stands at 4, and the
    // joined list at 11.
    const Case cases[] = {
        {0, kM3PerHour, kVolume, {"m3", "l"}, 1},
        {3, kM3PerHour, kMass, {"t", "kg", "g"}, -1},
        {3, kKgPerHour, kMass, {"t", "kg", "g"}, 4},
        {6, kKgPerHour, Joined(kVolume, kMass), {"m3", "l", "t", "kg", "g"}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Open(Mode(c.mode, c.pvUnit));
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 14, 15, 144, 148}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{5}));
        // The range unit offers volumes and masses in all these modes and stays at m3/h, because
        // it follows neither the flow mode nor the PV's unit. Page:: means the dialog alias
        // despite the harness's function Page(), since lookup in front of :: ignores functions.
        EXPECT_EQ(Items(Page::kRangeUnit), Joined(kVolume, kMass));
        EXPECT_EQ(Page().GetCombo(Page::kRangeUnit).GetCurSel(), 1);
        EXPECT_EQ(Items(kFlowUnit), c.flow);
        EXPECT_EQ(Page().GetCombo(kFlowUnit).GetCurSel(), c.flowSelection);
        EXPECT_EQ(Items(Page::kTotalizerUnit), c.totalizer);
        EXPECT_EQ(Shown(Page::kFullRange), "16.000");
    }
}

TEST_F(FlowRangeTest, HostranesGroupsGoInTheirOrderWithEightByteParameters) {
    SetEntryOptions(vortex::HostraneRangeForm(FullRange));
    // Only the lower range is edited, but 35 replaces unit, upper and lower at once, so the held
    // 16 goes along.
    const Bytes range = Concat({{kM3PerHour}, FloatOf(16.0f), FloatOf(2.0f)});
    // In "everything" the edits come in a different order from the requests. The serial 66051 is 1
    // * 65536 + 2 * 256 + 3, hence the bytes 1, 2, 3. The range unit goes before the range, so 35
    // already carries 138, with the 16 left unconverted. The two unit changes and the range are
    // followed by 14 and 15; the full range goes last. 0.001 is still above zero and is accepted.
    const EditCase cases[] = {
        {"the lower range only", Mode(0), {{kLower, "2"}}, {{35, range}, {14, {}}, {15, {}}}},
        {"everything",
         Mode(0),
         {{Page::kFullRange, "20"},
          {kLower, "2"},
          {Page::kTotalizerUnit, "", 1},
          {kFlowUnit, "", 3},
          {Page::kRangeUnit, "", 4},
          {kSerial, "66051"}},
         {{49, {1, 2, 3}},
          {149, ByteParameter(10, 138, 8)},
          {14, {}},
          {15, {}},
          {44, {28}},
          {14, {}},
          {15, {}},
          {149, ByteParameter(14, 41, 8)},
          {35, Concat({{138}, FloatOf(16.0f), FloatOf(2.0f)})},
          {14, {}},
          {15, {}},
          {149, FloatParameter(2, 20.0f, 8)}}},
        {"a full range of 0.001", Mode(0), {{Page::kFullRange, "0.001"}}, {{149, FloatParameter(2, 0.001f, 8)}}},
    };
    ExpectSent(cases);
}

TEST_F(FlowRangeTest, AllGroupsCountTheirTransactions) {
    SetEntryOptions(vortex::HostraneRangeForm(FullRange));
    Open(Mode(0));
    Show();
    Instrument().ClearRecords();
    // One edit for each of the six groups; this time the upper range triggers 35 where the test
    // above used the lower.
    for (const tvx::plugin::testing::Edit& e : std::vector<tvx::plugin::testing::Edit>{
             {Page::kFullRange, "20"}, {kUpper, "12"}, {Page::kTotalizerUnit, "", 1}, {kFlowUnit, "", 3},
             {Page::kRangeUnit, "", 4}, {kSerial, "66051"}})
        Apply(e);
    PressUpdate();
    // Serial 1, totalizer 1, range unit 3, flow unit 3, full range 1 and range 3 make 12. The
    // total is announced once for the whole update, not group by group.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1 + 1 + 3 + 3 + 1 + 3}));
}

TEST_F(FlowRangeTest, ARefusedRangeUnitStillSendsEveryOtherGroupAndOneBox) {
    SetEntryOptions(vortex::HostraneRangeForm(FullRange));
    Open(Mode(0));
    Show();
    Instrument().ClearRecords();
    Apply({Page::kRangeUnit, "", 4});
    Apply({kUpper, "12"});
    Apply({Page::kFullRange, "20"});
    // This refuses the range unit and the full range, since both travel in 149; the 35 between
    // them is accepted.
    Instrument().Model().refusals.refuse(149, tvx::sim::rc::kInvalidSelection);
    int failureBoxes = 0;
    ui::test::OnModal(19025, [&failureBoxes](ui::Dialog& box) {
        ++failureBoxes;
        ui::test::Click(box, 19001);
    });
    PressUpdate();
    // The rereads 14 and 15 follow the refused range unit just as they follow an accepted one, and
    // the groups after it still go.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{149, 14, 15, 35, 14, 15, 149}));
    // Two refused requests end in a single box.
    EXPECT_EQ(failureBoxes, 1);
}

TEST_F(FlowRangeTest, AFullRangeNotAboveZeroOrNotANumberRefusesTheUpdate) {
    SetEntryOptions(vortex::HostraneRangeForm(FullRange));
    struct Case {
        const char* typed;
        const char* refusal;
    };
    // 0 and -5 are numbers and fail the check for above zero. "abc" and an edited but empty field
    // are no numbers and get the general message.
    for (const Case& c : {Case{"0", vortex::kFullRangeRefusal}, Case{"-5", vortex::kFullRangeRefusal},
                          Case{"abc", "数据不合理 ! ! !"}, Case{"", "数据不合理 ! ! !"}}) {
        SCOPED_TRACE(c.typed);
        ui::test::ClearScripts();
        Open(Mode(0));
        Show();
        Instrument().ClearRecords();
        // A valid upper range is pending too, so an empty command list shows that the check
        // precedes every group and does not merely drop the bad one.
        Apply({kUpper, "12"});
        Apply({Page::kFullRange, c.typed});
        ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty());
        ASSERT_EQ(Boxes(c.refusal).size(), 1u);
        EXPECT_EQ(Boxes(c.refusal)[0].caption, "警告");
        EXPECT_EQ(Shown(Page::kFullRange), c.typed) << "no refill";
        // The valid edit also stays in its field, so the user need only correct the full range.
        EXPECT_EQ(Shown(kUpper), "12");
    }
}

TEST_F(FlowRangeTest, HostraneLocksEveryValueButTheRead) {
    SetEntryOptions(vortex::HostraneRangeForm(FullRange));
    Open([](tvx::sim::InstrumentState& s) { s.writeProtect = 1; });
    Show();
    // The write button is locked along with the values, which leaves reading as the one thing this
    // page can still do. Ilvarin's form locks fewer controls.
    for (int id : {Page::kFullRange, Page::kRangeUnit, Page::kTotalizerUnit, kSerial, kUpper, kLower, kFlowUnit, kWrite})
        EXPECT_FALSE(Page().Item(id).IsEnabled()) << id;
    EXPECT_TRUE(Page().Item(kRead).IsEnabled());
}

class IlvarinRangeTest : public FlowRangeTest {
protected:
    IlvarinRangeTest() : FlowRangeTest("ilvarin") {}
};

TEST_F(IlvarinRangeTest, ModeThreeNamesTheVolumesAtStandardConditionsAndModeFourIsMass) {
    SetEntryOptions(vortex::IlvarinRangeForm(FullRange));
    struct Case {
        std::uint8_t mode;
        std::vector<std::string> range, flow, totalizer;
    };
    // Mode 3 puts the N names into all three lists, though the masses stay in the range unit list
    // under their usual names. Modes 4 and 1 give masses for flow and totalizer, mode 5 gives both
    // kinds. The range unit list keeps volumes and masses throughout.
    const Case cases[] = {
        {3, Joined(kNormal, kMass), kNormal, {"Nm3", "Nl"}},
        {4, Joined(kVolume, kMass), kMass, {"t", "kg", "g"}},
        {1, Joined(kVolume, kMass), kMass, {"t", "kg", "g"}},
        {5, Joined(kVolume, kMass), Joined(kVolume, kMass), {"m3", "l", "t", "kg", "g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Open(Mode(c.mode));
        Show();
        EXPECT_EQ(Items(Page::kRangeUnit), c.range);
        EXPECT_EQ(Items(kFlowUnit), c.flow);
        EXPECT_EQ(Items(Page::kTotalizerUnit), c.totalizer);
        // The lower range cannot be typed in any of these modes; this form sends it as 0.
        EXPECT_TRUE(ui::Edit(Page().Item(kLower)).IsReadOnly());
    }
}

TEST_F(IlvarinRangeTest, TheFlowUnitGoesAtOnceAndTheRangeInTheRangeUnitWithZeroBelow) {
    SetEntryOptions(vortex::IlvarinRangeForm(FullRange));
    // The PV starts in kg/h, which mode 3 does not list, so selecting Nm3/h is a change.
    Open(Mode(3, kKgPerHour, kM3PerHour));
    Show();
    Instrument().ClearRecords();
    Apply({kFlowUnit, "", 1});   // "Nm3/h"
    // The selection alone sends 44 and its rereads, with a progress run of its own and no press of
    // the update button.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{44, 14, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    Instrument().ClearRecords();
    Apply({kUpper, "30"});
    // The harness sets the text although the field is read-only for the user.
    Apply({kLower, "5"});
    Apply({Page::kTotalizerUnit, "", 1});
    PressUpdate();
    const std::vector<int> commands = Instrument().Commands();
    // The totalizer parameter goes before the range, whatever the order of the edits.
    EXPECT_EQ(commands, (std::vector<int>{149, 35, 14, 15})) << "no second 44";
    // In the first case the typed 5 is replaced by 0 in the request, and the unit is the range's
    // 19 although the PV is in kg/h. The other two check the 14-byte length for a byte and for a
    // float parameter.
    const EditCase cases[] = {
        {"the upper range in the range unit while the PV is kg/h",
         Mode(0, kKgPerHour, kM3PerHour),
         {{kUpper, "30"}, {kLower, "5"}},
         {{35, Concat({{kM3PerHour}, FloatOf(30.0f), FloatOf(0.0f)})}, {14, {}}, {15, {}}}},
        {"the totalizer unit in fourteen bytes", Mode(0), {{Page::kTotalizerUnit, "", 1}}, {{149, ByteParameter(14, 41, 14)}}},
        {"the full range in fourteen bytes", Mode(0), {{Page::kFullRange, "40"}}, {{149, FloatParameter(2, 40.0f, 14)}}},
    };
    ExpectSent(cases);
}

TEST_F(IlvarinRangeTest, ARefusedFlowUnitLeavesNoSelectionAndIsNotSentAgain) {
    SetEntryOptions(vortex::IlvarinRangeForm(FullRange));
    Open(Mode(0));
    Show();
    Instrument().ClearRecords();
    Instrument().Model().refusals.refuse(44, tvx::sim::rc::kInvalidSelection);
    // Announced before the edit and not before an update, because this form writes the unit while
    // the selection is being handled.
    ui::test::ExpectMessageBox(ui::kIdOk, vortex::kUnitChangeFailedText);
    Apply({kFlowUnit, "", 3});
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{44, 14, 15}));
    // After the refusal the list shows nothing; it neither keeps the refused choice nor returns to
    // the earlier unit.
    EXPECT_EQ(Page().GetCombo(kFlowUnit).GetCurSel(), -1);
    Instrument().ClearRecords();
    // The later update sends just the range: the failed unit is not kept as a pending change.
    Apply({kUpper, "30"});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{35, 14, 15}));
}

TEST_F(IlvarinRangeTest, UnderProtectionOnlyTheSerialTheRangeTheFlowUnitAndTheWriteAreLocked) {
    SetEntryOptions(vortex::IlvarinRangeForm(FullRange));
    Open([](tvx::sim::InstrumentState& s) { s.writeProtect = 1; });
    Show();
    for (int id : {kSerial, kUpper, kLower, kFlowUnit, kWrite}) EXPECT_FALSE(Page().Item(id).IsEnabled()) << id;
    // Unlike Hostrane's form, these lists and the full range stay enabled under protection,
    // although the write button is locked.
    for (int id : {Page::kFullRange, Page::kRangeUnit, Page::kTotalizerUnit, kRead})
        EXPECT_TRUE(Page().Item(id).IsEnabled()) << id;
}

// Both plug-ins' page after a failed read of the flow configuration (148):
// the full range and the totalizer unit show nothing, the groups the read
// brought still go, a typed full range goes alone, and one left empty is
// neither checked nor sent. Before, the record's full range (0, or an
// earlier read's) showed as read and an update was refused as not above 0.
struct FailedFlowConfigForm {
    const char* model;
    // A plain function pointer is enough, since both forms take the full-range reader and return
    // the same options type.
    vortex::FlowRangeOptions (*form)(std::function<const float&(const Record&)>);
    std::size_t parameterBytes;
    // The edit that leads to a 35 request differs by model: Ilvarin's lower range is fixed at 0,
    // so its row edits the upper one.
    tvx::plugin::testing::Edit rangeEdit;
    Bytes rangeSent;
};

class FlowRangeFailedReadTest : public FlowRangeTest, public ::testing::WithParamInterface<FailedFlowConfigForm> {
protected:
    FlowRangeFailedReadTest() : FlowRangeTest(GetParam().model) {}
};

TEST_P(FlowRangeFailedReadTest, AFailedFlowConfigurationReadShowsNoFullRangeAndWritesNone) {
    const FailedFlowConfigForm& f = GetParam();
    SetEntryOptions(f.form(FullRange));
    // A typed range is expected with its two rereads and nothing else; in particular no 149 with a
    // full range that was never read.
    const std::vector<tvx::plugin::testing::Sent> range = {{35, f.rangeSent}, {14, {}}, {15, {}}};
    // A case names the silent commands, the edits, the requests expected and the setup. The
    // closing true in the second one has the page shown successfully first, so a value from that
    // earlier read must not survive.
    const tvx::plugin::testing::FailedReadCase cases[] = {
        {"148 silent, a range typed: the range goes", {148}, {f.rangeEdit}, range, Mode(0)},
        {"148 silent after a good show: the earlier full range taken back", {148}, {f.rangeEdit}, range, Mode(0),
         true},
        {"148 silent, a full range typed goes alone",
         {148},
         {{Page::kFullRange, "20"}},
         {{149, FloatParameter(2, 20.0f, f.parameterBytes)}},
         Mode(0)},
    };
    ExpectSentAfterFailedRead(cases);
    // The cases above check what is sent; this loop checks what the page shows, on a first read
    // and on one after a good read.
    for (bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore);
        Open(Mode(0));
        if (shownBefore) Show();
        // Silenced only after the good show, so in the second pass "16.000" has been on the page
        // and must be taken back.
        Instrument().SetSilent({148});
        // The failed read opens a modal box, and the handler has to be in place before Show() to
        // close it.
        ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        Show();
        EXPECT_EQ(Shown(Page::kFullRange), "");
        // An empty field alone would not tell a failed read from a cleared edit; the page must
        // also not count the value as read.
        EXPECT_FALSE(Page().ShownAsRead(Page::kFullRange));
        EXPECT_EQ(Page().GetCombo(Page::kTotalizerUnit).GetCurSel(), -1);
        EXPECT_FALSE(Page().ShownAsRead(Page::kTotalizerUnit));
    }
}

// Hostrane edits the lower range to 2 and sends it with the held upper 16. Ilvarin edits the upper
// range to 30 and sends 0 below it. The model names serve as test names.
INSTANTIATE_TEST_SUITE_P(
    VortexRoom, FlowRangeFailedReadTest,
    ::testing::Values(FailedFlowConfigForm{"hostrane", &vortex::HostraneRangeForm, 8, {kLower, "2"},
                                           Concat({{kM3PerHour}, FloatOf(16.0f), FloatOf(2.0f)})},
                      FailedFlowConfigForm{"ilvarin", &vortex::IlvarinRangeForm, 14, {kUpper, "30"},
                                           Concat({{kM3PerHour}, FloatOf(30.0f), FloatOf(0.0f)})}),
    [](const ::testing::TestParamInfo<FailedFlowConfigForm>& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace vortex_flow_range_test
