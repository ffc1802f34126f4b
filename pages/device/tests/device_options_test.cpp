// The options a family's form gives pages 1.1 to 1.4, each as a table on
// the page harness: the default row (the standard page) and one other.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::PageText;
using plugin::testing::PageSetup;
using sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;

constexpr int kOptionsBoxTemplate = 19025;   // the plug-in's message box
constexpr int kOptionsBoxButton = 19001;

PageSetup OptionsAt(int sub, int dialog, const char* cls, plugin::PageFactory make,
             std::vector<std::string> modules = {"pages", "framework"}) {
    return PageSetup{{1, sub, dialog, cls, make}, std::move(modules), "Kestrin_RP"};
}

Bytes Guarded(std::uint8_t block) { return {hart::RequestGuard()[0], hart::RequestGuard()[1], block, 0, 0}; }

// Answers the plug-in's read-failure boxes, counting them.
class FailureBoxes {
public:
    FailureBoxes() {
        ui::test::OnModal(kOptionsBoxTemplate, [this](ui::Dialog& box) {
            ++count;
            ui::test::Click(box, kOptionsBoxButton);
        });
    }
    int count = 0;
};

// ---- 1.1: a block after the read ----

class DeviceInfoOptionsTest : public plugin::testing::PageHarness {
protected:
    DeviceInfoOptionsTest() : PageHarness(OptionsAt(1, CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg", &plugin::MakePage<CDeviceInfoDlg>)) {}
};

TEST_F(DeviceInfoOptionsTest, ABlockAfterTheReadGivesItsFirstParameterToThePlugInsByte) {
    struct Case {
        const char* what;
        bool block;                  // block 255 after the read, into the byte
        std::vector<int> refused;    // commands the instrument refuses
        std::vector<int> commands;
        int steps;
        std::uint8_t byte;           // starts as 0x77
        int boxes;
    };
    const Case cases[] = {
        {"default: 0, 12, 14, 15", false, {}, {0, 12, 14, 15}, 4, 0x77, 0},
        {"block 255 after the read", true, {}, {0, 12, 14, 15, 202}, 5, 0x12, 0},
        {"a failed chain reads no block and keeps the byte", true, {14}, {0, 12, 14}, 5, 0x77, 1},
        {"a failed block read keeps the byte", true, {202}, {0, 12, 14, 15, 202}, 5, 0x77, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto byte = std::make_shared<std::uint8_t>(0x77);
        DeviceInfoOptions options;
        if (c.block) {
            options.blockAfterRead = 255;
            options.blockByte = byte;
        }
        SetEntryOptions(options);
        Open([](InstrumentState& s) { sim::pressure::SetFirmwareByte(s, 0x12); });
        for (int command : c.refused) Instrument().Model().refusals.refuse(command, sim::rc::kBusy);
        std::optional<FailureBoxes> boxes;
        if (c.boxes) boxes.emplace();
        Show();
        EXPECT_EQ(Instrument().Commands(), c.commands);
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{c.steps}));
        if (c.block && c.refused.empty()) {
            EXPECT_EQ(Instrument().Requests().back(), Guarded(255));
        }
        EXPECT_EQ(*byte, c.byte);
        EXPECT_EQ(boxes ? boxes->count : 0, c.boxes);
    }
}

// ---- 1.2: the focus and the read ----

class PollAddressOptionsTest : public plugin::testing::PageHarness {
protected:
    PollAddressOptionsTest()
        : PageHarness(OptionsAt(2, CPollAddressDlg::kDialogId, "CPollAddressDlg", &plugin::MakePage<CPollAddressDlg>)) {}
};

TEST_F(PollAddressOptionsTest, TheFocusAfterAFillAndTheReadCommands) {
    struct Case {
        const char* what;
        PollAddressOptions options;
        bool updateFocused;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"default: the update button, command 0", {}, true, {0}},
        {"the focus stays, commands 0 and 15", {false, {0, 15}}, false, {0, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        EXPECT_EQ(Instrument().Commands(), c.commands);
        EXPECT_EQ(Page().Item(plugin::kUpdateButtonId).HasFocus(), c.updateFocused);
    }
}

// ---- 1.3: the refusals, the year, the read and the descriptor ----

class TagDateOptionsTest : public plugin::testing::PageHarness {
protected:
    explicit TagDateOptionsTest(std::vector<std::string> modules = {"pages", "framework"})
        : PageHarness(OptionsAt(3, CTagDateDlg::kDialogId, "CTagDateDlg", &plugin::MakePage<CTagDateDlg>, std::move(modules))) {}
};

TEST_F(TagDateOptionsTest, TheRefusalsTextsCaptionIconAndBox) {
    TagDateOptions worded;
    worded.dateRefusal = PageText::Key("WARING", "IDW_WARING1");
    worded.assemblyRefusal = PageText::Literal("编号不对");
    worded.refusalCaption = PageText::Key("WARING", "IDW_WARNTITLE");
    worded.refusalIcon = ui::kMbIconWarning;
    TagDateOptions ownBox = worded;
    ownBox.refusalBox = plugin::BoxForm::Plugin;
    struct Case {
        const char* what;
        TagDateOptions options;
        plugin::testing::Edit edit;
        std::string text, caption;
        unsigned icon;
        bool pluginBox;
    };
    const Case cases[] = {
        {"default: the date text, no caption", {}, {19012, "13"}, "日期数据不合理!", "", 0, false},
        {"default: the assembly text", {}, {19008, "16777216"}, "装配代码不合理!", "", 0, false},
        {"by key with a caption key and an icon", worded, {19012, "13"}, "读取仪表数据失败，请检查HART通信连接！",
         "警告", ui::kMbIconWarning, false},
        {"a literal assembly text", worded, {19008, "16777216"}, "编号不对", "警告", ui::kMbIconWarning, false},
        {"in the plug-in's box", ownBox, {19013, "0"}, "读取仪表数据失败，请检查HART通信连接！", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        Instrument().ClearRecords();
        const std::size_t before = ui::test::MessageBoxes().size();
        std::string shownInOwnBox;
        if (c.pluginBox) {
            ui::test::OnModal(kOptionsBoxTemplate, [&](ui::Dialog& box) {
                shownInOwnBox = box.GetItemText(19033);
                ui::test::Click(box, kOptionsBoxButton);
            });
        } else {
            ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        }
        Apply(c.edit);
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty());
        const auto boxes = ui::test::MessageBoxes();
        if (c.pluginBox) {
            EXPECT_EQ(shownInOwnBox, c.text);
            EXPECT_EQ(boxes.size(), before);
            continue;
        }
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, c.text);
        EXPECT_EQ(boxes.back().caption, c.caption);
        EXPECT_EQ(boxes.back().flags & 0xF0u, c.icon);
    }
}

TEST_F(TagDateOptionsTest, TheYearsRangeAndTheReadCommands) {
    TagDateOptions open;
    open.checkYear = false;
    open.readCommands = {13, 16};
    struct Case {
        const char* what;
        TagDateOptions options;
        std::vector<int> read;
        const char* year;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"default: 12, 13, 16; year 1800 refused", {}, {12, 13, 16}, "1800", {}},
        {"13 and 16; any year written", open, {13, 16}, "1800", {18}},
        {"an empty year is still refused", open, {13, 16}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        Show();
        EXPECT_EQ(Instrument().Commands(), c.read);
        Instrument().ClearRecords();
        if (c.sent.empty()) ui::test::ExpectMessageBox(ui::kIdOk, "日期数据不合理!");
        Apply({19009, c.year});
        PressUpdate();
        EXPECT_EQ(Instrument().Commands(), c.sent);
    }
}

// A template of the page without the descriptor and the message.
constexpr const char* kNoDescriptorTemplate = R"(
dialog 19003 420 319
  font "宋体" 9
  style child
  edit   19007 98 51 90 13 uppercase maxlen=8 editable write
  edit   19008 278 51 90 13 number maxlen=8 editable write
  edit   19009 98 81 36 13 number maxlen=4 editable write
  edit   19012 152 81 22 13 number maxlen=2 editable write
  edit   19013 192 81 22 13 number maxlen=2 editable write
  button 19000 250 270 60 16 "读取" action=read
  button 19001 330 270 60 16 "更新" action=update write
end
)";

class TagDateWithoutDescriptor : public TagDateOptionsTest {
protected:
    TagDateWithoutDescriptor() : TagDateOptionsTest({"no_descriptor", "pages", "framework"}) {}
    void SetUp() override {
        ASSERT_EQ(ui::RegisterTemplates("no_descriptor", kNoDescriptorTemplate), "");
        TagDateOptionsTest::SetUp();
    }
};

TEST_F(TagDateWithoutDescriptor, TheTagWriteSendsTheDescriptorAsLastRead) {
    Show();
    Instrument().ClearRecords();
    Apply({19007, "LT-7"});
    PressUpdate();
    ASSERT_EQ(Instrument().Commands(), (std::vector<int>{18}));
    Bytes expected;
    sim::wire::PutPacked(expected, "LT-7", 8);
    sim::wire::PutPacked(expected, "TEST BENCH PT", 16);
    const Bytes request = Instrument().Requests()[0];
    ASSERT_EQ(request.size(), 21u);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 18), expected);
}

// ---- 1.4: the chain, the blocks and the rows ----

class DeviceListOptionsTest : public plugin::testing::PageHarness {
protected:
    DeviceListOptionsTest()
        : PageHarness(OptionsAt(4, CDeviceInfoListDlg::kDialogId, "CDeviceInfoListDlg", &plugin::MakePage<CDeviceInfoListDlg>)) {}
    ui::ListView List() { return ui::ListView(Page().Item(CDeviceInfoListDlg::kListId)); }
};

TEST_F(DeviceListOptionsTest, TheChainAndTheBlocksAfterIt) {
    DeviceInfoListOptions own;
    own.chain = {DeviceListRead::Command(0), DeviceListRead::Command(13), DeviceListRead::Block(0),
                 DeviceListRead::Command(15)};
    own.blocksAfter = {255};
    own.blocksAfterFailure = false;
    struct Case {
        const char* what;
        DeviceInfoListOptions options;
        std::vector<int> refused;
        std::vector<int> commands;
        int steps;
    };
    const Case cases[] = {
        {"default", {}, {}, {0, 12, 13, 14, 15, 16, 162, 202}, 8},
        {"default: the block also after a failure", {}, {13}, {0, 12, 13, 202}, 8},
        {"a chain of its own with a block in it", own, {}, {0, 13, 202, 15, 202}, 5},
        {"its blocks only after a whole chain", own, {13}, {0, 13}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open();
        for (int command : c.refused) Instrument().Model().refusals.refuse(command, sim::rc::kBusy);
        std::optional<FailureBoxes> boxes;
        if (!c.refused.empty()) boxes.emplace();
        Show();
        EXPECT_EQ(Instrument().Commands(), c.commands);
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{c.steps}));
        if (boxes) {
            EXPECT_EQ(boxes->count, 1);
        }
    }
}

TEST_F(DeviceListOptionsTest, TheRowsAsATable) {
    std::vector<DeviceListRow> more = CDeviceInfoListDlg::StandardRows();
    more[7].title = PageText::Literal("产品编号");
    more.push_back({PageText::Literal("浮筒高度"),
                    [](const DeviceListSource& s) { return hart::FormatFloat(s.record.damping, 3); }});
    DeviceInfoListOptions withRow;
    withRow.rows = more;
    struct Case {
        const char* what;
        DeviceInfoListOptions options;
        int rows;
        std::string row8Title, lastTitle, lastValue;
    };
    const Case cases[] = {
        {"default: 25 rows", {}, 25, "设备编号", "写保护", "无写保护"},
        {"a fixed title and an added row", withRow, 26, "产品编号", "浮筒高度", "0.400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntryOptions(c.options);
        Open([](InstrumentState& s) { s.damping = 0.4f; });
        Show();
        ASSERT_EQ(List().GetRowCount(), c.rows);
        EXPECT_EQ(List().GetCellText(7, 0), c.row8Title);
        EXPECT_EQ(List().GetCellText(c.rows - 1, 0), c.lastTitle);
        EXPECT_EQ(List().GetCellText(c.rows - 1, 1), c.lastValue);
    }
}

}  // namespace
}  // namespace tvx::pages
