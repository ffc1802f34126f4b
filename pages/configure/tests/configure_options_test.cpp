// The options a family's form gives pages 2.1, 2.3 and 2.4, each as a table
// on the page harness: the default row (the standard page) and others.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "configure_test_support.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/write_protect_dlg.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::PageText;
using plugin::testing::PageSetup;
using sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;

// The full qualification is needed because a plain testing:: in tvx::pages finds
// tvx::pages::testing first, the namespace of the failure box helpers.
Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
using ::tvx::plugin::testing::Cat;

// The placing carries no page options, because each test sets its own with SetEntryOptions before
// Open. A fixture that needs a template other than the standard one names that template's module
// ahead of the two defaults.
PageSetup At(int button, int sub, int dialog, const char* cls, plugin::PageFactory make,
             std::vector<std::string> modules = {"pages", "framework"}) {
    return PageSetup{{button, sub, dialog, cls, make, plugin::HideRule::ByPlacing}, std::move(modules), "Kestrin_RP"};
}

// ---- 2.1 ----

class RangeOptionsTest : public plugin::testing::PageHarness {
protected:
    RangeOptionsTest() : PageHarness(At(2, 1, CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CRangeSetupDlg>)) {}
    ui::ComboBox Units() { return Page().GetCombo(19019); }
};

// Each row checks the commands the page sends when shown, the items of the unit list, and then the
// box that a refused unit change brings up.
TEST_F(RangeOptionsTest, TheItemsTheReadAndTheFailureBox) {
    RangeUnitOptions own;
    // Three codes give three items. With the keys starting at 2003 the first item reads "ftH2O",
    // where the default list starts with "inH2O".
    own.units = {45, 48, 49};
    own.firstItemKey = 2003;   // from the third key on
    // The order is the reverse of the default's and 128 is left out, so the comparison with c.read
    // shows that the page follows this list exactly.
    own.readCommands = {15, 14};
    own.unitChangeFailure = {PageText::Key("WARING", "IDW_WARING1"), PageText::Key("WARING", "IDW_WARNTITLE"),
                             ui::kMbIconWarning};
    struct Case {
        const char* what;
        RangeUnitOptions options;
        std::vector<int> read;
        int items;
        std::string firstItem;
        std::string failText, failCaption;
        unsigned failIcon;
    };
    const Case cases[] = {
        {"default", {}, {14, 15, 128}, 24, "inH2O", "更新失败", "", 0},
        {"items from other keys, another read and box", own, {15, 14}, 3, "ftH2O",
         "读取仪表数据失败，请检查HART通信连接！", "警告", ui::kMbIconWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The options must be in the entry before Open, since the page that Open creates works
        // from them.
        SetEntryOptions(c.options);
        Open();
        Show();
        EXPECT_EQ(Instrument().Commands(), c.read);
        ASSERT_EQ(Units().GetCount(), c.items);
        EXPECT_EQ(Units().GetItemText(0), c.firstItem);
        // A refused unit change.
        Instrument().Model().refusals.refuse(44, sim::rc::kInvalidSelection);
        // The record of message boxes grows over the rows, so the check is for one box more than
        // before, not for a total of one.
        const std::size_t before = ui::test::MessageBoxes().size();
        // The answer has to be queued before the choice, because the box comes up while Apply is
        // still running. No PressUpdate follows: choosing a unit sends it at once.
        ui::test::ExpectMessageBox(ui::kIdOk, c.failText);
        Apply({19019, "", 1});
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().caption, c.failCaption);
        // The mask leaves only the icon bits of the flags, so the buttons of the box play no part.
        // The default box has no icon and compares as 0.
        EXPECT_EQ(boxes.back().flags & 0xF0u, c.failIcon);
    }
}

// A firstItemKey of 0 means that the page fills in no items and leaves the list as the template
// has it. The two codes in units therefore add nothing, and the count is 0 and not 2.
TEST_F(RangeOptionsTest, TheTemplatesItemsWhenNoKeyIsGiven) {
    RangeUnitOptions own;
    own.units = {45, 48};
    own.firstItemKey = 0;
    SetEntryOptions(own);
    Open();
    Show();
    // The standard template lists none of its own.
    EXPECT_EQ(Units().GetCount(), 0);
}

// ---- 2.3 (the Lumvar family's form) ----

class DampingDisplayOptionsTest : public plugin::testing::PageHarness {
protected:
    DampingDisplayOptionsTest()
        : PageHarness(At(2, 3, CDampingDisplayDlg::kDialogId, "CDampingDisplayDlg",
                         &plugin::MakePage<CDampingDisplayDlg>, {"lumvar", "pages", "framework"})) {}
    // Gives the position in the list, not the code, and -1 when nothing is selected.
    int Selected(int id) { return Page().GetCombo(id).GetCurSel(); }
};

// Each row goes both ways through the code tables: the instrument's bytes to list positions on
// Show, and positions back to bytes on the update.
TEST_F(DampingDisplayOptionsTest, TheListsTablesShowAndSendTheirCodes) {
    DampingDisplayOptions flow;
    // After the codes come the position shown for a code that the table lacks and the code sent
    // when nothing is selected. Position 3 stands for code 5 here, so position and code differ.
    flow.firstVariable = {{0, 1, 2, 5}, -1, 0, false, {"IDC_LIST1001", "IDC_LIST1002", "IDC_LIST1003", "IDC_LIST1006"}};
    flow.firstDecimals = {{0, 1, 2, 3}, 0, 0};
    DampingDisplayOptions level;
    // Code 3 is not in this table, so the list shows no selection (-1) and the update sends 0xFF
    // in its place.
    level.firstVariable = {{0, 1, 2}, -1, 0xFF};
    struct Case {
        const char* what;
        DampingDisplayOptions options;
        // The bytes run first variable, second variable, first decimals, second decimals, which is
        // not the order of shown. {2, 1, 3, 1} is therefore expected as {2, 3, 1, 1}.
        Bytes display;              // as the instrument holds it
        std::vector<int> shown;     // first variable, first decimals, second variable, second decimals
        Bytes sent;                 // 165 after the second decimals' change to position 2
    };
    // In the third row code 5 is found at position 3, while decimals code 4 is not in {0, 1, 2, 3}
    // and falls back to position 0. The update then sends {5, 1, 0, 2}: the 4 is replaced by the
    // code of the item shown, although the user never touched that list.
    const Case cases[] = {
        {"default: positions are codes", {}, {2, 1, 3, 1}, {2, 3, 1, 1}, {2, 1, 3, 2}},
        {"default: no first variable sends the byte as read", {}, {7, 1, 3, 1}, {-1, 3, 1, 1}, {7, 1, 3, 2}},
        {"a code table with a fourth item", flow, {5, 1, 4, 1}, {3, 0, 1, 1}, {5, 1, 0, 2}},
        {"no selection sends 0xFF", level, {3, 1, 2, 1}, {-1, 2, 1, 1}, {0xFF, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open([&c](InstrumentState& s) { s.custom["display"] = c.display; });
        Show();
        using P = CDampingDisplayDlg;
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<int>{Selected(P::kFirstVariable), Selected(P::kFirstDecimals),
                                    Selected(P::kSecondVariable), Selected(P::kSecondDecimals)}),
                  c.shown);
        // Drops the commands of the read, so that the update's 165 is the only one left to
        // compare.
        Instrument().ClearRecords();
        // Only one list is changed, yet 165 carries all four bytes, so the other three show what
        // the page sends for lists left alone.
        Apply({P::kSecondDecimals, "", 2});
        PressUpdate();
        ASSERT_EQ(Instrument().Commands(), (std::vector<int>{165}));
        EXPECT_EQ(Instrument().Requests()[0], c.sent);
    }
}

// Both lists are tried on the same open page, each starting with the focus on itself, so that a
// move away can be told from no move.
TEST_F(DampingDisplayOptionsTest, TheFocusAfterAChoiceIsEachListsOwn) {
    using P = CDampingDisplayDlg;
    DampingDisplayOptions own;
    // 0 is no control id here but means that the focus is not moved.
    own.firstVariable.focusAfterChoice = 0;               // stays on the list
    own.secondDecimals.focusAfterChoice = plugin::kReadButtonId;  // another control
    struct Case {
        const char* what;
        DampingDisplayOptions options;
        int firstVariable, secondDecimals;   // where the focus goes after each
    };
    const Case cases[] = {
        {"default: the update button", {}, plugin::kUpdateButtonId, plugin::kUpdateButtonId},
        {"each its own", own, P::kFirstVariable, plugin::kReadButtonId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        for (const std::pair<int, int>& choice : {std::pair{P::kFirstVariable, c.firstVariable},
                                                 std::pair{P::kSecondDecimals, c.secondDecimals}}) {
            const int list = choice.first, focus = choice.second;
            Page().Item(list).SetFocus();
            // Focus changes arrive through the message loop, so the test serves messages until the
            // list has the focus. Without this the choice could be made before the starting state
            // is reached.
            ASSERT_TRUE(ui::WaitServing([&] { return Page().Item(list).HasFocus(); }, std::chrono::seconds(2)));
            Apply({list, "", 1});
            // The condition is never true, so this just serves messages for 50 ms. A focus move
            // still under way gets time to happen; otherwise the row where the focus stays on the
            // list would pass at once, before a wrong move could show.
            ui::WaitServing([] { return false; }, std::chrono::milliseconds(50));
            EXPECT_TRUE(ui::WaitServing([&] { return Page().Item(focus).HasFocus(); }, std::chrono::seconds(2))) << list;
        }
    }
}

// The default list is enabled with two items. With characteristicWritable false it is disabled
// although the instrument has no write protection set, and its one item key gives one item.
TEST_F(DampingDisplayOptionsTest, ACharacteristicThatIsNeverWritable) {
    DampingDisplayOptions shownOnly;
    shownOnly.characteristicWritable = false;
    shownOnly.characteristic.itemKeys = {"IDC_LIST2001"};
    struct Case {
        const char* what;
        DampingDisplayOptions options;
        bool enabled;
        int items;
    };
    const Case cases[] = {{"default", {}, true, 2}, {"shown only, one item", shownOnly, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        EXPECT_EQ(Page().Item(CDampingDisplayDlg::kCharacteristic).IsEnabled(), c.enabled);
        EXPECT_EQ(Page().GetCombo(CDampingDisplayDlg::kCharacteristic).GetCount(), c.items);
    }
}

// ---- 2.4 ----

// The standard template with the alarm-limit group: the two limits and
// their unit labels.
constexpr const char* kAlarmTemplate = R"(
dialog 19009 420 319
  font "宋体" 9
  style child
  combo  19018 176 79 120 60 list=1001-1002
  combo  19019 176 119 120 60 list=2001-2002 write
  edit   19007 176 150 80 13 editable
  static 19030 260 150 30 12 ""
  edit   19008 176 170 80 13 editable
  static 19031 260 170 30 12 ""
  button 19000 245 264 70 25 "更新" action=update
  button 19001 105 264 70 25 "读取" action=read
end
)";

// Copies the standard decoder and adds the alarm-limit layouts to the copy, so the shared standard
// one stays unchanged. It is static because the page setup keeps a pointer to it, which must stay
// valid for as long as a page reads through it.
const hart::ResponseDecoder<hart::DeviceRecord>& AlarmDecoder() {
    static const auto decoder = [] {
        hart::ResponseDecoder<hart::DeviceRecord> d(hart::StandardDecodedCommands());
        for (const auto& c : hart::AlarmLimitLayouts<hart::DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

// An instrument with alarm limits (57, 90.0) and (57, 10.0).
void AddAlarmLimits(sim::DeviceModel& m) {
    // The reply is ten bytes: unit and four-byte float for the upper limit, then the same for the
    // lower. A test that stores its own bytes under "alarm" replaces the default pair.
    m.setCommand(138, {[](InstrumentState& s, const sim::Request&) {
                           Bytes d = s.custom["alarm"];
                           if (d.empty()) d = Cat(Cat(Cat({57}, Float(90.0f)), {57}), Float(10.0f));
                           return sim::pressure::reply::Data(d);
                       }});
    // A request is 12 bytes: the two guard bytes, then two limits of five bytes each. The guard is
    // cut off before storing, so that what is kept has the layout that 138 answers with.
    m.setCommand(139, {[](InstrumentState& s, const sim::Request& r) {
                           s.custom["alarm"] = Bytes(r.data.begin() + 2, r.data.end());
                           return sim::pressure::reply::Echo(r, 12);
                       },
                       12, true});
}

class WriteProtectOptionsTest : public plugin::testing::PageHarness {
protected:
    // The base class is constructed first, so the decoder has to be set on the setup inside this
    // lambda and not in the constructor's body. The modules are a parameter so that a derived
    // fixture can leave out "alarm_limits".
    explicit WriteProtectOptionsTest(std::vector<std::string> modules = {"alarm_limits", "pages", "framework"})
        : PageHarness([&] {
              PageSetup s = At(2, 4, CWriteProtectDlg::kDialogId, "CWriteProtectDlg",
                               &plugin::MakePage<CWriteProtectDlg>, std::move(modules));
              s.decoder = &AlarmDecoder();
              return s;
          }()) {}
    // The template is registered before the harness starts. RegisterTemplates returns its error as
    // text, empty when the template was accepted, and a failure here ends SetUp early.
    void SetUp() override {
        ASSERT_EQ(ui::RegisterTemplates("alarm_limits", kAlarmTemplate), "");
        PageHarness::SetUp();
    }
    // The alarm-limit commands are added to the model after Open and before the test's Show, whose
    // read may already send 138.
    void OpenWith(WriteProtectOptions options, const plugin::testing::InstrumentSetup& instrument = {}) {
        SetEntryOptions(std::move(options));
        Open(instrument);
        AddAlarmLimits(Instrument().Model());
    }
    static WriteProtectOptions WithLimits() {
        WriteProtectOptions o;
        // The ids are the upper limit, the lower limit, and then the unit label of each in the
        // same order.
        o.alarmLimits = AlarmLimitGroup{19007, 19008, 19030, 19031};
        return o;
    }
};

// The first table covers reading, the second covers writing after one edit.
TEST_F(WriteProtectOptionsTest, TheAlarmLimitGroupReadsThirdAndWritesBothWithTheirUnits) {
    struct Case {
        const char* what;
        WriteProtectOptions options;
        std::vector<int> read;
        std::string upper, lower, unit;
    };
    const Case cases[] = {
        {"default: no group", {}, {15, 162}, "", "", ""},
        {"the group", WithLimits(), {15, 162, 138}, "90.000", "10.000", "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.options);
        Show();
        EXPECT_EQ(Instrument().Commands(), c.read);
        // The progress is set up once, with as many steps as there are commands: 2 without the
        // group and 3 with it.
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{static_cast<int>(c.read.size())}));
        // The template has the limit controls in both rows. Without the group the page leaves them
        // empty, and with it the values show with three decimals and unit 57 as "%".
        EXPECT_EQ(Shown(19007), c.upper);
        EXPECT_EQ(Shown(19008), c.lower);
        EXPECT_EQ(Shown(19030), c.unit);
        EXPECT_EQ(Shown(19031), c.unit);
    }
    // The lower limit from 10.000 to 5: 139 with the upper as it was, both
    // with the unit last read; the answer is what the page shows.
    const Bytes guard = {hart::RequestGuard()[0], hart::RequestGuard()[1]};
    const plugin::testing::EditCase writes[] = {
        {"lower to 5", {}, {{19008, "5"}}, {{139, Cat(Cat(Cat(Cat(guard, {57}), Float(90.0f)), {57}), Float(5.0f))}}},
        {"an emptied limit is refused, never sent as 0", {}, {{19007, ""}}, {}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        OpenWith(WithLimits());
        Show();
        Instrument().ClearRecords();
        // A box is expected only where nothing may be sent. It is queued before PressUpdate, which
        // brings it up.
        if (w.sent.empty()) ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
        for (const auto& e : w.edits) Apply(e);
        PressUpdate();
        std::vector<plugin::testing::Sent> sent;
        // Commands and request data are recorded side by side, so the same index joins them. In
        // the refused row the joined list must be empty.
        for (std::size_t i = 0; i < Instrument().Commands().size(); ++i)
            sent.push_back({Instrument().Commands()[i], Instrument().Requests()[i]});
        EXPECT_EQ(sent, w.sent);
        if (!w.sent.empty()) {
            EXPECT_EQ(Shown(19008), "5.000");
        }
    }
}

// The two limits are given different units, 1 above and 57 below, so that the unit bytes in 139
// tell whose unit was used.
TEST_F(WriteProtectOptionsTest, LimitsGoInTheirOwnUnitsOrBothInTheLowerLimits) {
    WriteProtectOptions oneUnit = WithLimits();
    oneUnit.alarmLimits->lowerUnitForBoth = true;
    const Bytes guard = {hart::RequestGuard()[0], hart::RequestGuard()[1]};
    struct Case {
        const char* what;
        WriteProtectOptions options;
        std::uint8_t upperUnit;
    };
    // With lowerUnitForBoth the upper limit goes out as (57, 90.0), not (1, 90.0): only the unit
    // byte changes, and the value is not converted.
    const Case cases[] = {{"default: each its own", WithLimits(), 1}, {"the lower limit's for both", oneUnit, 57}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.options);
        // Must come before Show, because the page sends back the units it read last.
        Instrument().State().custom["alarm"] = Cat(Cat(Cat({1}, Float(90.0f)), {57}), Float(10.0f));
        Show();
        Instrument().ClearRecords();
        Apply({19008, "5"});
        PressUpdate();
        ASSERT_EQ(Instrument().Commands(), (std::vector<int>{139}));
        EXPECT_EQ(Instrument().Requests()[0], Cat(Cat(Cat(Cat(guard, {c.upperUnit}), Float(90.0f)), {57}), Float(5.0f)));
    }
}

TEST_F(WriteProtectOptionsTest, TheAlarmListsCodesAndTheProtectedControls) {
    WriteProtectOptions codes;
    // Position 1 stands for code 2, so an instrument set to 2 shows item 1. With the default codes
    // it is code 1 that shows there.
    codes.alarmCodes = {0, 2};
    WriteProtectOptions limitsFree = WithLimits();
    // A list given here replaces the template's own choice of controls that write protection
    // disables.
    limitsFree.protectedControls = std::vector<int>{19019};
    WriteProtectOptions limitsLocked = WithLimits();
    limitsLocked.protectedControls = std::vector<int>{19019, 19007, 19008};
    struct Case {
        const char* what;
        WriteProtectOptions options;
        std::uint8_t alarm;      // the instrument's selection
        int shown;
        Bytes sentForItem0;      // 163 after choosing item 0
    };
    const Case codeCases[] = {
        {"default codes", {}, 1, 1, {0}},
        {"codes 0 and 2", codes, 2, 1, {0}},
    };
    for (const Case& c : codeCases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.options, [&c](InstrumentState& s) { s.alarmSelect = c.alarm; });
        Show();
        EXPECT_EQ(Page().GetCombo(19019).GetCurSel(), c.shown);
        Instrument().ClearRecords();
        Apply({19019, "", 0});
        PressUpdate();
        ASSERT_EQ(Instrument().Commands(), (std::vector<int>{163}));
        EXPECT_EQ(Instrument().Requests()[0], c.sentForItem0);
    }
    // Item 1 of codes {0, 2} sends 2 (which this instrument refuses).
    OpenWith(codes);
    Show();
    Instrument().ClearRecords();
    // The refused write brings up a failure box while PressUpdate runs, so its answer has to be
    // queued first.
    testing::AnswerFailureBoxes(1);
    Apply({19019, "", 1});
    PressUpdate();
    EXPECT_EQ(Instrument().Requests().at(0), Bytes{2});

    struct Protect {
        const char* what;
        WriteProtectOptions options;
        bool alarm, limits;   // enabled under write protection
    };
    // In the first row only 19019 carries the template's write mark. The limits are just editable
    // there, so they stay enabled under protection until a list names them, as the third row does.
    const Protect protects[] = {
        {"default: the template's write controls", WithLimits(), false, true},
        {"only the alarm list follows", limitsFree, false, true},
        {"the limits follow too", limitsLocked, false, false},
    };
    for (const Protect& p : protects) {
        SCOPED_TRACE(p.what);
        OpenWith(p.options, [](InstrumentState& s) { s.writeProtect = 1; });
        Show();
        // 19018 is neither marked as a write control nor named in a list, so it stays enabled in
        // each row.
        EXPECT_TRUE(Page().Item(19018).IsEnabled());
        EXPECT_EQ(Page().Item(19019).IsEnabled(), p.alarm);
        EXPECT_EQ(Page().Item(19007).IsEnabled(), p.limits);
        EXPECT_EQ(Page().Item(19008).IsEnabled(), p.limits);
    }
}

// Without the "alarm_limits" module the page opens on the standard template, which has none of the
// four controls that the group names.
class WriteProtectWithoutLimits : public WriteProtectOptionsTest {
protected:
    WriteProtectWithoutLimits() : WriteProtectOptionsTest({"pages", "framework"}) {}
};

TEST_F(WriteProtectWithoutLimits, AGroupTheTemplateLacksIsNotedOnceAndShowsNothing) {
    OpenWith(WithLimits());
    std::vector<std::string> log;
    // The sink is set before the first Show, where the missing controls are first looked up.
    ThePlugin().SetLogSink([&log](std::string_view line) { log.emplace_back(line); });
    Show();
    Show();
    // Two shows and a read give three chances to note the same control. The four lines expected in
    // the log are one for each id of the group.
    Page().OnRead();
    std::size_t noted = 0;
    for (const std::string& line : log) noted += line.find("19007") != std::string::npos;
    EXPECT_EQ(noted, 1u);
    EXPECT_EQ(log.size(), 4u) << "each missing control once";
    // The standard page otherwise: the alarm list writes as ever.
    Instrument().ClearRecords();
    Apply({19019, "", 1});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{163}));
}

}  // namespace
}  // namespace tvx::pages
