// Elvaro.so's monitor and service pages against the simulated "elvaro"
// instrument: the monitor whose rows 3 and 4 follow the connection flags of
// block 0 (3.1), the materials page with the template's captions in both
// languages (6.1) and the key test of three keys (6.3).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace elvaro_service_pages_test {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block202;

constexpr int kMonitorPage = 19011, kMaterialsPage = 19041, kKeyPage = 19043;
constexpr int kRowThree = 19032, kRowFour = 19042;
constexpr const char* kPressed = "按下";
constexpr const char* kReleased = "未按下";

const LevelPlugin kElvaroPages{"Elvaro", "elvaro", "Elvarine"};

class ElvaroServiceTest : public LevelFixture<> {
protected:
    ElvaroServiceTest() : LevelFixture<>(kElvaroPages) {}

    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static std::vector<std::string> Items(int dialog, int control) {
        const ui::ComboBox list(Page(dialog).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    void SetConnections(std::uint8_t second) { tvx::sim::level::SetCalFlags(host.State(), 0, second); }
    bool WaitPolls(std::size_t n) { return ui::WaitServing([&] { return Count(33) >= n; }, 20s); }
    // The request of the last command 33.
    Bytes LastPoll() const {
        const std::vector<CommandBytes> sent = Sent();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == 33) return it->second;
        return {};
    }
    // Shows 3.1 again after another page and waits for its next poll.
    bool ShowMonitorAgain() {
        library->setBtnDown(1, 2);
        host.ClearRecords();
        library->setBtnDown(3, 1);
        return WaitPolls(1);
    }
};

// ---- 3.1 ----

TEST_F(ElvaroServiceTest, TheMonitorReadsBlockZeroAndItsFirstPollAsksPercentAndSensor) {
    SetConnections(0xC0);
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(1));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<CommandBytes>(sent.begin(), sent.begin() + 4),
              (std::vector<CommandBytes>{{15, {}}, {14, {}}, {202, Block202(0)}, {33, {2, 0, 1, 4}}}));
    EXPECT_EQ(host.ProgressSteps().front(), 3);
    EXPECT_EQ(Items(kMonitorPage, 19018), (std::vector<std::string>{"液位值"}));
    EXPECT_EQ(Items(kMonitorPage, 19019), (std::vector<std::string>{"电流值"}));
    EXPECT_EQ(Items(kMonitorPage, kRowThree),
              (std::vector<std::string>{"百分比", "传感器", "温度值", "第2浮子电流值", "第2浮子百分比", "第2浮子液位值",
                                        "第2浮子传感器"}));
    EXPECT_EQ(Items(kMonitorPage, kRowFour).at(1), "传感器值");
    EXPECT_EQ(Selection(kMonitorPage, kRowThree), 0);
    EXPECT_EQ(Selection(kMonitorPage, kRowFour), 1);
}

TEST_F(ElvaroServiceTest, EachEntryAsksTheCodeOfWhatIsConnected) {
    struct Case {
        std::uint8_t flags;
        int list, index;
        std::uint8_t code;
    };
    const Case cases[] = {
        {0xC0, kRowThree, 5, 9},    // 第2浮子液位值
        {0xC0, kRowFour, 2, 3},     // 温度值
        {0x40, kRowThree, 2, 7},    // 第2浮子电流值 without the temperature
        {0x40, kRowFour, 5, 11},    // 第2浮子传感器
        {0x80, kRowThree, 2, 3},    // 温度值 alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        SetConnections(c.flags);
        ASSERT_TRUE(Show(3, 1, kMonitorPage));
        ASSERT_TRUE(Choose(kMonitorPage, c.list, c.index));
        host.ClearRecords();
        ASSERT_TRUE(WaitPolls(1));
        const Bytes poll = LastPoll();
        ASSERT_EQ(poll.size(), 4u);
        EXPECT_EQ(poll[c.list == kRowThree ? 2 : 3], c.code);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroServiceTest, TheListsAreBuiltAgainOnlyWhenAConnectionFlagChanged) {
    SetConnections(0x00);
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    EXPECT_EQ(Items(kMonitorPage, kRowThree), (std::vector<std::string>{"百分比", "传感器"}));
    EXPECT_EQ(Items(kMonitorPage, kRowFour), (std::vector<std::string>{"百分比", "传感器值"}));
    ASSERT_TRUE(Choose(kMonitorPage, kRowThree, 1));
    ASSERT_TRUE(Choose(kMonitorPage, kRowFour, 0));
    ASSERT_TRUE(ShowMonitorAgain());
    EXPECT_EQ(Selection(kMonitorPage, kRowThree), 1) << "unchanged flags keep the choices";
    EXPECT_EQ(Selection(kMonitorPage, kRowFour), 0);
    EXPECT_EQ(LastPoll(), (Bytes{2, 0, 4, 1}));

    SetConnections(0x40);
    ASSERT_TRUE(ShowMonitorAgain());
    EXPECT_EQ(Items(kMonitorPage, kRowThree).size(), 6u);
    EXPECT_EQ(Selection(kMonitorPage, kRowThree), 0);
    EXPECT_EQ(Selection(kMonitorPage, kRowFour), 1);
    EXPECT_EQ(LastPoll(), (Bytes{2, 0, 1, 4}));

    // A failed read of block 0 keeps the lists and the choices.
    ASSERT_TRUE(Choose(kMonitorPage, kRowThree, 3));
    SetConnections(0xC0);
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(ShowMonitorAgain());
    EXPECT_EQ(Items(kMonitorPage, kRowThree).size(), 6u);
    EXPECT_EQ(Selection(kMonitorPage, kRowThree), 3);
    EXPECT_EQ(LastPoll(), (Bytes{2, 0, 8, 4}));
}

TEST_F(ElvaroServiceTest, RowsThreeAndFourNameTheUnitsOfTheAnswer) {
    SetConnections(0x40);
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(Choose(kMonitorPage, kRowThree, 2));   // 第2浮子电流值, mA
    ASSERT_TRUE(Choose(kMonitorPage, kRowFour, 0));    // 百分比, %
    host.ClearRecords();
    ASSERT_TRUE(WaitPolls(2));
    const ui::Window page = Page(kMonitorPage);
    EXPECT_TRUE(ui::WaitServing([&] { return page.Child(19118).GetText() == "mA"; }, 20s)) << page.Child(19118).GetText();
    EXPECT_TRUE(ui::WaitServing([&] { return page.Child(19119).GetText() == "%"; }, 20s)) << page.Child(19119).GetText();
}

// ---- 6.1 ----

TEST_F(ElvaroServiceTest, TheMaterialsPageKeepsTheTemplateCaptionsInEnglish) {
    LoadAndStart(1);
    ASSERT_FALSE(HasFatalFailure());
    host.ClearRecords();
    library->setBtnDown(6, 1);
    const ui::Window page = Page(kMaterialsPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19000).GetText(), "读取");
    EXPECT_EQ(page.Child(19001).GetText(), "写入");
    EXPECT_EQ(page.Child(19021).GetText(), "安装形式：");
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 172, 128}));
    host.ClearRecords();
    ASSERT_TRUE(Choose(kMaterialsPage, 19018, 1));
    page.Child(19007).SetText("PN-1");
    page.Child(19008).SetText("ABC");
    page.Child(19009).SetText("NEW MODEL");
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 4), (std::vector<int>{129, 17, 173, 18}));
}

// ---- 6.3 ----

// S, M, Z: state text, pressed picture, released picture.
struct ThreeKey {
    int state, pressed, released;
};
constexpr std::array<ThreeKey, 3> kThreeKeys{{{19021, 19030, 19118}, {19022, 19031, 19109}, {19020, 19029, 19120}}};

TEST_F(ElvaroServiceTest, EachOfTheThreeKeysShowsItsBitAndTheFourthStaysHidden) {
    const std::vector<std::string> allReleased(3, kReleased);
    struct Case {
        std::uint8_t keys;
        std::vector<std::string> shown;   // S, M, Z
    };
    const Case cases[] = {
        {0x16, allReleased},
        {0x00, {kPressed, kPressed, kPressed}},
        {0x12, {kPressed, kReleased, kReleased}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.keys));
        tvx::sim::pressure::SetKeyScript(host.State(), {{c.keys, 0, 0}});
        ASSERT_TRUE(Show(6, 3, kKeyPage));
        EXPECT_EQ(Shown(kKeyPage, 19024), "S:");
        const std::size_t before = Count(244);
        ASSERT_TRUE(Press(kKeyPage, 19000));
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= before + 2; }, 10s));
        ui::ServePosted();
        for (std::size_t i = 0; i < 3; ++i) {
            const ThreeKey& k = kThreeKeys[i];
            EXPECT_EQ(Shown(kKeyPage, k.state), c.shown[i]) << i;
            EXPECT_EQ(Page(kKeyPage).Child(k.pressed).IsVisible(), c.shown[i] == kPressed) << i;
            EXPECT_EQ(Page(kKeyPage).Child(k.released).IsVisible(), c.shown[i] == kReleased) << i;
        }
        for (int id : {19027, 19028, 19108, 19119}) EXPECT_FALSE(Page(kKeyPage).Child(id).IsVisible()) << id;
        ASSERT_TRUE(Press(kKeyPage, 19001));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ElvaroServiceTest, LeavingTheKeyTestSaysSoOnce) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x16, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(Press(kKeyPage, 19000));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
    ui::test::ExpectMessageBox(ui::kIdOk, "未退出按键检测，系统将自动退出!");
    library->setBtnDown(1, 2);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    library->setBtnDown(6, 3);
    library->setBtnDown(1, 2);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace elvaro_service_pages_test
}  // namespace level::testing
