// Pages 1.2 to 1.4 in-process on the page harness: a fresh plug-in object,
// transport and simulated instrument per row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device_model.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::Edit;
using plugin::testing::EditCase;
using plugin::testing::PageSetup;
using plugin::testing::Sent;
using sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;

constexpr int kBoxTemplate = 19025;   // the plug-in's message box
constexpr int kBoxOnlyButton = 19001;
constexpr const char* kDateRefusal = "日期数据不合理!";
const Bytes kGuard = {hart::RequestGuard()[0], hart::RequestGuard()[1]};

PageSetup At(int sub, int dialog, const char* cls, plugin::PageFactory make,
             plugin::PageOptions options = {}) {
    return PageSetup{{1, sub, dialog, cls, make, plugin::HideRule::WhenVisible, std::move(options)},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

// Counts the read-failure boxes (the plug-in's own box), closing each.
class BoxCounter {
public:
    BoxCounter() {
        ui::test::OnModal(kBoxTemplate, [this](ui::Dialog& box) {
            ++count;
            ui::test::Click(box, kBoxOnlyButton);
        });
    }
    int count = 0;
};

std::size_t BoxesWith(const std::string& text) {
    std::size_t n = 0;
    for (const auto& box : ui::test::MessageBoxes()) n += box.text == text;
    return n;
}

// ---- Page 1.2 ----

class PollAddressPageTest : public plugin::testing::PageHarness {
protected:
    PollAddressPageTest()
        : PageHarness(At(2, CPollAddressDlg::kDialogId, "CPollAddressDlg", &plugin::MakePage<CPollAddressDlg>)) {}
    int Selection() { return ui::ComboBox(Page().Item(CPollAddressDlg::kPollingListId)).GetCurSel(); }
};

TEST_F(PollAddressPageTest, ChoosingAnAddressSendsCommandSixAndShowsTheAnswer) {
    const EditCase cases[] = {
        {"3", {}, {{19018, "", 3}}, {{6, {3}}}},
        {"the address shown", {}, {{19018, "", 0}}, {}},
        {"15", {}, {{19018, "", 15}}, {{6, {15}}}},
    };
    ExpectSent(cases);

    Show();
    Instrument().ClearRecords();
    Apply({19018, "", 3});
    PressUpdate();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Selection(), 3);
    EXPECT_EQ(Instrument().State().pollingAddress, 3);
    // Nothing changed: no command, no progress.
    Instrument().ClearRecords();
    PressUpdate();
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
}

TEST_F(PollAddressPageTest, AHostAddressAboveFifteenShowsNoSelectionAndAnyChoiceCounts) {
    Instrument().SetPollingAddress(20);
    Show();
    EXPECT_EQ(Selection(), -1);
    EXPECT_EQ(Shown(19007), "1193046");   // the long address, the device id 0x123456
    Instrument().ClearRecords();
    Apply({19018, "", 0});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{6}));
    EXPECT_EQ(Instrument().Requests()[0], Bytes{0});
    EXPECT_EQ(Selection(), 0);
}

TEST_F(PollAddressPageTest, WriteProtectionDisablesTheListTheFieldAndUpdate) {
    for (int protect : {1, 0, 2}) {
        Open();
        Show();
        // The page reads only command 0: the code is the record's, as page 1.1 left it.
        hart::PluginTransport().Record().writeProtect = static_cast<std::uint8_t>(protect);
        Page().OnRead();
        for (int id : {19018, 19007, 19001}) EXPECT_EQ(Page().Item(id).IsEnabled(), protect != 1) << protect << " " << id;
        EXPECT_TRUE(Page().Item(19000).IsEnabled());
        EXPECT_TRUE(ui::Edit(Page().Item(19007)).IsReadOnly());
    }
}

TEST_F(PollAddressPageTest, AFailedWriteShowsOneBoxAndTheOldAddress) {
    Show();
    Instrument().Model().refusals.refuse(6, sim::rc::kBusy);
    BoxCounter boxes;
    Apply({19018, "", 5});
    PressUpdate();
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(Selection(), 0);
}

TEST_F(PollAddressPageTest, TheLongAddressWriteSendsOneEightyOneThenZero) {
    // The template keeps the field read-only; the write is driven directly.
    const EditCase cases[] = {
        {"0x123457", {}, {{19007, "1193047"}}, {{181, {0x12, 0x34, 0x57}}, {0, {}}}},
        {"the largest", {}, {{19007, "16777215"}}, {{181, {0xFF, 0xFF, 0xFF}}, {0, {}}}},
        {"with the polling address after it", {}, {{19007, "1"}, {19018, "", 2}},
         {{181, {0, 0, 1}}, {0, {}}, {6, {2}}}},
    };
    ExpectSent(cases);

    // 181 refused: command 0 still follows, one box.
    Open();
    Show();
    Instrument().ClearRecords();
    Instrument().Model().refusals.refuse(181, sim::rc::kBusy);
    BoxCounter boxes;
    Apply({19007, "7"});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{181, 0}));
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(Shown(19007), "1193046");

    // Not a long address: the number edit's message, nothing sent.
    for (const char* text : {"", "abc", "16777216", "-1"}) {
        Open();
        Show();
        Instrument().ClearRecords();
        ui::test::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdOk);
        Apply({19007, text});
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty()) << text;
        EXPECT_EQ(ui::test::MessageBoxes().size(), 1u) << text;
        EXPECT_EQ(CPollAddressDlg::WriteLongAddress(text), 0) << text;
        EXPECT_TRUE(Instrument().Commands().empty()) << text;
    }
}

// ---- Page 1.3 ----

Bytes Packed(const std::string& text, std::size_t chars) {
    std::vector<std::uint8_t> out;
    sim::wire::PutPacked(out, text, chars);
    return out;
}
Bytes Command18(const std::string& tag, const std::string& descriptor, Bytes date) {
    Bytes b = Packed(tag, 8);
    const Bytes d = Packed(descriptor, 16);
    b.insert(b.end(), d.begin(), d.end());
    b.insert(b.end(), date.begin(), date.end());
    return b;
}

class TagDatePageTest : public plugin::testing::PageHarness {
protected:
    explicit TagDatePageTest(plugin::PageOptions options = {})
        : PageHarness(At(3, CTagDateDlg::kDialogId, "CTagDateDlg", &plugin::MakePage<CTagDateDlg>,
                         std::move(options))) {}
};

TEST_F(TagDatePageTest, ShowsTheRecordCutToItsFields) {
    const plugin::testing::ShownCase cases[] = {
        {"tag", {}, 19007, "PT-101"},
        {"final assembly number", {}, 19008, "662316"},
        {"year", {}, 19009, "2024"},
        {"month", {}, 19012, "12"},
        {"day with two digits", [](InstrumentState& s) { s.date = {5, 3, 106}; }, 19013, "05"},
        {"descriptor", {}, 19010, "TEST BENCH PT"},
        {"message", {}, 19011, "KESTRIN PRESSURE TRANSMITTER"},
        {"caption", {}, 19021, "工位号："},
    };
    ExpectShown(cases);
}

TEST_F(TagDatePageTest, TypedLettersBecomeUpperCase) {
    Show();
    Page().SetItemText(19007, "");
    ui::test::Type(Page().Item(19007), "ab");
    EXPECT_EQ(Shown(19007), "AB");
}

// On screen (the Qt backend), keys as the keyboard sends them: a space typed
// into the descriptor stays in it and goes to the instrument.
using TagDatePageOnScreenTest = ui::test::OnQt<TagDatePageTest>;

TEST_F(TagDatePageOnScreenTest, ASpaceTypedIntoTheDescriptorIsWritten) {
    Show();
    Instrument().ClearRecords();
    Page().SetItemText(19010, "");
    ui::test::Type(Page().Item(19010), "a b");
    EXPECT_EQ(Shown(19010), "A B");
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{18}));
    EXPECT_EQ(Instrument().Requests(), (std::vector<Bytes>{Command18("PT-101", "A B", {16, 12, 124})}));
    EXPECT_TRUE(Page().IsVisible());
}

// The page is busy from its first read to its last: the wait cursor is up
// at every command of the showing and of the read button, and down after
// them, when a click on the read button reads again.
TEST_F(TagDatePageTest, TheWaitCursorIsUpFromTheFirstReadToTheLastThenAClickWorks) {
    Open();
    std::vector<bool> cursorAtCommand;
    for (auto& [command, entry] : Instrument().Model().commands) {
        entry.handler = [inner = entry.handler, &cursorAtCommand](InstrumentState& s, const sim::Request& r) {
            cursorAtCommand.push_back(ui::IsWaitCursorShown());
            return inner(s, r);
        };
    }
    Show();
    const std::size_t reads = cursorAtCommand.size();
    ASSERT_GE(reads, 2u);
    EXPECT_FALSE(ui::IsWaitCursorShown());
    ASSERT_TRUE(ui::test::Click(Page(), 19000));
    EXPECT_EQ(cursorAtCommand.size(), 2 * reads) << "the click after the reads read again";
    EXPECT_EQ(cursorAtCommand, std::vector<bool>(cursorAtCommand.size(), true));
    EXPECT_FALSE(ui::IsWaitCursorShown());
}

TEST_F(TagDatePageTest, WritesTheChangedGroupsInTheirLayouts) {
    const EditCase cases[] = {
        {"tag and year: command 18 with blanks packed, 2006 as 106",
         {},
         {{19007, "AB"}, {19009, "2006"}},
         {{18, Command18("AB", "TEST BENCH PT", {16, 12, 106})}}},
        {"31 February is taken", {}, {{19013, "31"}, {19012, "2"}},
         {{18, Command18("PT-101", "TEST BENCH PT", {31, 2, 124})}}},
        {"the last year", {}, {{19009, "2155"}}, {{18, Command18("PT-101", "TEST BENCH PT", {16, 12, 255})}}},
        {"final assembly 16777215", {}, {{19008, "16777215"}}, {{19, {0xFF, 0xFF, 0xFF}}}},
        {"the message alone", {}, {{19011, "NEW"}}, {{17, Packed("NEW", 32)}}},
        {"all three in order", {}, {{19011, "M"}, {19008, "1"}, {19010, "D"}},
         {{18, Command18("PT-101", "D", {16, 12, 124})}, {19, {0, 0, 1}}, {17, Packed("M", 32)}}},
        {"nothing changed", {}, {{19007, "PT-101"}}, {}},
    };
    ExpectSent(cases);

    Show();
    Instrument().ClearRecords();
    Apply({19011, "ONLY THE MESSAGE"});
    PressUpdate();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(19011), "ONLY THE MESSAGE");
}

TEST_F(TagDatePageTest, AFailedIdentityReadWritesNoGroupWithAFieldLeftUnread) {
    // Before, a failed 13 left tag, descriptor and date as the empty record
    // held them, and one typed descriptor sent 18 with a blank tag and the
    // date 00/00/1900.
    const plugin::testing::FailedReadCase cases[] = {
        {"13 silent, the descriptor typed: refused", {13}, {{19010, "D"}}, {}},
        {"13 silent after a good show: refused, the earlier read taken back", {13}, {{19010, "D"}}, {}, {}, true},
        {"13 silent, the message (read by 12) typed: its own group goes", {13}, {{19011, "NEW"}},
         {{17, Packed("NEW", 32)}}},
        {"13 silent, the whole group typed: written as typed",
         {13},
         {{19007, "AB"}, {19010, "D"}, {19009, "2006"}, {19012, "2"}, {19013, "3"}},
         {{18, Command18("AB", "D", {3, 2, 106})}}},
        {"16 silent after 12 and 13 answered: the tag goes with what they read", {16}, {{19007, "AB"}},
         {{18, Command18("AB", "TEST BENCH PT", {16, 12, 124})}}},
    };
    ExpectSentAfterFailedRead(cases);
}

TEST_F(TagDatePageTest, ADateOrNumberOutOfItsRangeIsRefusedAndNothingIsSent) {
    struct Case {
        Edit edit;
        const char* text;
    };
    const Case cases[] = {
        {{19012, "13"}, kDateRefusal}, {{19012, "0"}, kDateRefusal},   {{19013, "32"}, kDateRefusal},
        {{19013, "0"}, kDateRefusal},  {{19009, "1899"}, kDateRefusal}, {{19009, "2156"}, kDateRefusal},
        {{19013, ""}, kDateRefusal},   {{19012, ""}, kDateRefusal},     {{19009, ""}, kDateRefusal},
        {{19008, "16777216"}, CTagDateDlg::kAssemblyRefusalText},
        {{19008, ""}, CTagDateDlg::kAssemblyRefusalText},
    };
    for (const Case& c : cases) {
        Open();
        Show();
        Instrument().ClearRecords();
        ui::test::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        Apply(c.edit);
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty()) << c.edit.control << " '" << c.edit.text << "'";
        EXPECT_TRUE(Instrument().ProgressSteps().empty());
        EXPECT_EQ(BoxesWith(c.text), 1u) << c.edit.control << " '" << c.edit.text << "'";
        EXPECT_EQ(Shown(c.edit.control), c.edit.text);   // the typed text stays
    }
}

TEST_F(TagDatePageTest, ARefusedCommandEighteenStopsQuietlyAndTheFieldsReturn) {
    Show();
    Instrument().ClearRecords();
    Instrument().Model().refusals.refuse(18, sim::rc::kBusy);
    Apply({19007, "NEWTAG"});
    Apply({19011, "NEW MESSAGE"});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{18}));
    EXPECT_TRUE(ui::test::ModalsShown().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(Shown(19007), "PT-101");
    EXPECT_EQ(Shown(19011), "KESTRIN PRESSURE TRANSMITTER");
}

TEST_F(TagDatePageTest, WriteProtectionDisablesTheEditsAndUpdate) {
    for (int protect : {1, 0}) {
        Open();
        Show();
        hart::PluginTransport().Record().writeProtect = static_cast<std::uint8_t>(protect);
        Page().OnRead();
        for (int id : {19007, 19008, 19009, 19010, 19011, 19012, 19013, 19001})
            EXPECT_EQ(Page().Item(id).IsEnabled(), protect != 1) << protect << " " << id;
        EXPECT_TRUE(Page().Item(19000).IsEnabled());
    }
}

// The date text as another plug-in words it, from the entry's options.
class WordedTagDatePageTest : public TagDatePageTest {
protected:
    WordedTagDatePageTest() : TagDatePageTest(plugin::PageOptions::Of(TagDateOptions{"输入日期数据不合理!!!"})) {}
};

TEST_F(WordedTagDatePageTest, TheEntrysTextRefusesTheDate) {
    Show();
    Instrument().ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, "输入日期数据不合理!!!");
    Apply({19012, "13"});
    PressUpdate();
    EXPECT_EQ(BoxesWith("输入日期数据不合理!!!"), 1u);
    EXPECT_EQ(BoxesWith(kDateRefusal), 0u);
    EXPECT_TRUE(Instrument().Commands().empty());
    // The rest is the standard page's: 30 February is written.
    Apply({19012, "2"});
    Apply({19013, "30"});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{18}));
}

// ---- Page 1.4 ----

class DeviceInfoListPageTest : public plugin::testing::PageHarness {
protected:
    DeviceInfoListPageTest()
        : PageHarness(At(4, CDeviceInfoListDlg::kDialogId, "CDeviceInfoListDlg",
                         &plugin::MakePage<CDeviceInfoListDlg>)) {}
    ui::ListView List() { return ui::ListView(Page().Item(CDeviceInfoListDlg::kListId)); }
    std::string Row(int row, int column = 1) { return List().GetCellText(row - 1, column); }
};

TEST_F(DeviceInfoListPageTest, ReadsTheChainThenTheFirmwareBlock) {
    Show();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{8}));
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 202}));
    const Bytes block255 = {kGuard[0], kGuard[1], 0xFF, 0x00, 0x00};
    EXPECT_EQ(Instrument().Requests().back(), block255);
    EXPECT_TRUE(ui::test::ModalsShown().empty());
    ASSERT_EQ(List().GetRowCount(), 25);
    EXPECT_EQ(List().GetColumnCount(), 2);
    EXPECT_EQ(List().GetColumnWidth(0), 198);
    EXPECT_EQ(List().GetColumnWidth(1), 398);
}

TEST_F(DeviceInfoListPageTest, ARefusedOneSixtyTwoStillReadsTheBlockWithOneBox) {
    Open([](InstrumentState& s) { s.alarmSelect = 1; });
    Show();
    EXPECT_EQ(Row(19), "输出最大值");
    Instrument().State().alarmSelect = 0;
    Instrument().State().tag = "NEW";
    Instrument().ClearRecords();
    Instrument().Model().refusals.refuse(162, sim::rc::kNotImplemented);
    BoxCounter boxes;
    Page().OnRead();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 202}));
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(Row(9), "NEW");   // commands 0 to 16 filled their rows
    EXPECT_EQ(Row(19), "");     // the alarm selection was not read again
}

TEST_F(DeviceInfoListPageTest, AFailedReadEmptiesTheRowsItDidNotBringAgain) {
    struct Case {
        int silent;
        int emptyRow;
        int shownRow;
        std::string shown;
    };
    const Case cases[] = {
        {0, 7, 1, "1.2"},      // nothing of the chain; the firmware block still read
        {13, 9, 8, "KESTRIN PRESSURE TRANSMITTER"},
        {13, 22, 8, "KESTRIN PRESSURE TRANSMITTER"},   // 15, never reached
        {15, 21, 14, "kPa"},
        {162, 19, 9, "TAG-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silent);
        Open([](InstrumentState& s) { s.alarmSelect = 1; });
        Show();
        ASSERT_NE(Row(c.emptyRow), "");
        Instrument().State().tag = "TAG-2";
        Instrument().SetSilent({c.silent});
        BoxCounter boxes;
        Page().OnRead();
        EXPECT_EQ(boxes.count, 1);
        EXPECT_EQ(Row(c.emptyRow), "");
        EXPECT_EQ(Row(c.shownRow), c.shown);
        EXPECT_EQ(Row(5), "1.0");
    }
}

TEST_F(DeviceInfoListPageTest, AFailedChainStillSendsTheBlockRead) {
    Instrument().SetSilent({13});
    BoxCounter boxes;
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{0, 12, 13, 202}));
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(Row(1), "1.2");
}

TEST_F(DeviceInfoListPageTest, ShowsEachRowInItsFormat) {
    struct Case {
        std::string what;
        std::function<void(InstrumentState&)> instrument;
        int row;
        std::string text;
    };
    const Case cases[] = {
        {"firmware 0x12", {}, 1, "1.2"},
        {"firmware 0xA3", [](InstrumentState& s) { sim::pressure::SetFirmwareByte(s, 0xA3); }, 1, "10.3"},
        {"device name from DEVICE.CFG", {}, 2, "Kestrin_RP"},
        {"a maker missing from DEVICE.CFG", [](InstrumentState& s) { s.identity.manufacturerId = 0x01; }, 2, "0.000"},
        {"device revision", {}, 4, "3"},
        {"fixed", {}, 5, "1.0"},
        {"device id", {}, 7, "1193046"},
        {"message", {}, 8, "KESTRIN PRESSURE TRANSMITTER"},
        {"date", {}, 12, "2024-12-16"},
        {"sensor unit", {}, 14, "kPa"},
        {"sensor upper limit", {}, 15, "250.000"},
        {"fixed row", {}, 18, "4～20mA"},
        {"alarm selection 0, the low alarm", {}, 19, "输出最小值"},
        {"alarm selection 2", [](InstrumentState& s) { s.alarmSelect = 2; }, 19, ""},
        {"transfer function", {}, 20, "线性"},
        {"damping", [](InstrumentState& s) { s.damping = 0.5f; }, 24, "0.500"},
        {"writable", {}, 25, "无写保护"},
        {"write-protected", [](InstrumentState& s) { s.writeProtect = 1; }, 25, "写保护"},
    };
    for (const Case& c : cases) {
        Open(c.instrument);
        Show();
        EXPECT_EQ(Row(c.row), c.text) << c.what;
    }
    EXPECT_EQ(Row(1, 0), "固件版本");
    EXPECT_EQ(Row(19, 0), "报警电流");
    EXPECT_EQ(Row(20, 0), "转换函数");
}

TEST_F(DeviceInfoListPageTest, ASortedListReturnsToItsOrderOnTheNextFill) {
    // The table's own sorting is tested with the list (sort_list_test).
    Show();
    ASSERT_TRUE(ui::test::ClickHeader(List(), 0));
    EXPECT_NE(Row(1, 0), "固件版本");
    Page().OnRead();
    EXPECT_EQ(Row(1, 0), "固件版本");
    EXPECT_EQ(Row(25, 0), "写保护");
}

}  // namespace
}  // namespace tvx::pages
