// The fixture switch's dialog offscreen on the Qt backend: the start's
// checks with the simulated port, the channel writes, the move and the
// About item; its buttons' operations and the tiled background.
#include "fixture_switch_dlg.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tvx/folders/single_instance.h"
#include "tvx/ini/ini.h"
#include "tvx/parport/presence.h"
#include "tvx/parport/sim.h"
#include "ui/canvas.h"
#include "ui/gtest.h"

namespace tvx::fixture {
namespace {

namespace t = ui::test;
using parport::PortAccess;

// The table the program folder ships, which the simulated fixture answers.
std::filesystem::path ShippedTable() { return TVX_SHIPPED_PRESENCE_TABLE; }

class FixtureSwitchDlgTest : public t::UiQtTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        lockFolder_ = pattern;
    }
    void TearDown() override {
        UiTest::TearDown();
        std::filesystem::remove_all(lockFolder_);
    }
    // The environment with a simulated port, with or without its fixture;
    // every pause is recorded with whether the wait cursor was shown.
    FixtureEnvironment Environment(bool withFixture) {
        FixtureEnvironment env;
        env.lockFolder = lockFolder_;
        env.presenceTable = ShippedTable();
        env.openPort = [this, withFixture] {
            ++opens_;
            std::optional<parport::SimulatedFixture> fixture;
            if (withFixture) fixture.emplace(*parport::LoadPresenceTable(ShippedTable()).table);
            auto sim = std::make_unique<parport::SimPortIo>(parport::kFirstPortBase, std::move(fixture));
            PortStart start;
            start.sim = sim.get();
            start.io = std::move(sim);
            return start;
        };
        env.pause = [this](std::chrono::milliseconds ms) {
            pauses_.push_back(std::to_string(ms.count()) + (ui::IsWaitCursorShown() ? " wait" : ""));
        };
        return env;
    }
    static int ButtonsWithIcon(CFixtureSwitchDlg& d, int icon) {
        int count = 0;
        for (int k = 1; k <= kChannels; ++k) count += d.ChannelButton(k).Image1().id == icon ? 1 : 0;
        return count;
    }

    std::string lockFolder_;
    int opens_ = 0;
    std::vector<std::string> pauses_;
};

TEST_F(FixtureSwitchDlgTest, StartsWithTheFixtureAndSwitchesChannels) {
    CFixtureSwitchDlg d(Environment(true));
    bool ran = false;
    t::OnModal(kMainDialogId, [&](ui::Dialog&) {
        ran = true;
        EXPECT_EQ(d.GetText(), kCaption);
        EXPECT_TRUE(d.StaysOnTop());
        EXPECT_EQ(ButtonsWithIcon(d, kChannelOnIcon), 0);
        EXPECT_EQ(ButtonsWithIcon(d, kChannelOffIcon), kChannels);
        EXPECT_EQ(d.GetItemText(IdOfChannel(17)), "CH17");
        CChannelButton& first = d.ChannelButton(1);
        EXPECT_EQ(first.ImageAlign(), kImageAbove);
        EXPECT_TRUE(first.IsTransparent());
        EXPECT_TRUE(first.IsFlat());
        EXPECT_TRUE(d.Tile().IsLoaded());
        struct Case {
            int channel;
            std::uint8_t value;
        };
        for (const Case& c : {Case{1, 0}, Case{16, 15}, Case{17, 16}, Case{32, 31}, Case{32, 31}}) {
            const std::size_t before = d.SimPort()->Log().size();
            pauses_.clear();
            ASSERT_TRUE(t::Click(d, IdOfChannel(c.channel)));
            // One write of the channel, nothing read back, between two
            // pauses under the wait cursor, which is gone afterwards.
            ASSERT_EQ(d.SimPort()->Log().size(), before + 1) << c.channel;
            const PortAccess& write = d.SimPort()->Log().back();
            EXPECT_EQ(write.kind, PortAccess::Kind::Out);
            EXPECT_EQ(write.port, 0x378);
            EXPECT_EQ(write.value, c.value) << c.channel;
            EXPECT_EQ(pauses_, (std::vector<std::string>{"100 wait", "100 wait"}));
            EXPECT_FALSE(ui::IsWaitCursorShown());
            EXPECT_EQ(ButtonsWithIcon(d, kChannelOnIcon), 1);
            EXPECT_EQ(d.ChannelButton(c.channel).Image1().id, kChannelOnIcon);
        }
        // A press on the body asks for the move; one on a button does not.
        t::MouseDown(d, ui::Point{3, 3});
        t::MouseUp(d, ui::Point{3, 3});
        EXPECT_EQ(t::MoveRequests(d), 1);
        t::MouseDown(d.Item(IdOfChannel(2)), ui::Point{2, 2});
        t::MouseUp(d.Item(IdOfChannel(2)), ui::Point{2, 2});
        EXPECT_EQ(t::MoveRequests(d), 1);
        // About from the context menu.
        t::ExpectMenu(16);
        t::OnModal(100, [](ui::Dialog& about) { t::Click(about, ui::kIdOk); });
        EXPECT_TRUE(t::ContextMenu(d, ui::Point{3, 3}));
        d.EndDialog(ui::kIdCancel);
    });
    d.DoModal();
    EXPECT_TRUE(ran);
    EXPECT_EQ(d.HowItStarted(), CFixtureSwitchDlg::Ending::Running);
    ASSERT_EQ(t::ModalsShown().size(), 2u);
    EXPECT_EQ(t::ModalsShown()[0].caption, "关于 Quorvane");
    EXPECT_EQ(t::MenusShown().at(0).items.at(0).text, "关于 Quorvane(&A)...");
}

TEST_F(FixtureSwitchDlgTest, FloatingLinesMeanNoFixture) {
    CFixtureSwitchDlg d(Environment(false));
    t::ExpectMessageBox(ui::kIdOk, kNoFixtureText);
    d.DoModal();
    EXPECT_EQ(d.HowItStarted(), CFixtureSwitchDlg::Ending::NoFixture);
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, kWarningCaption);
    EXPECT_EQ(t::MessageBoxes()[0].flags, ui::kMbOk | ui::kMbIconWarning);
    // Every step of the table (a write and a status read) and the closing write.
    const parport::PresenceTable table = *parport::LoadPresenceTable(ShippedTable()).table;
    const auto& log = d.SimPort()->Log();
    ASSERT_EQ(log.size(), table.steps.size() * 2 + 1);
    EXPECT_EQ(log.back().kind, PortAccess::Kind::Out);
    EXPECT_EQ(log.back().port, 0x37A);
    EXPECT_EQ(log.back().value, table.closingControl);
}

TEST_F(FixtureSwitchDlgTest, TableThatDoesNotReadEndsWithItsReason) {
    FixtureEnvironment env = Environment(true);
    env.presenceTable = std::filesystem::path(lockFolder_) / "missing.ini";
    CFixtureSwitchDlg d(std::move(env));
    t::ExpectMessageBox(ui::kIdOk, "missing.ini");
    d.DoModal();
    EXPECT_EQ(d.HowItStarted(), CFixtureSwitchDlg::Ending::NoFixture);
    EXPECT_TRUE(d.SimPort()->Log().empty());
}

TEST_F(FixtureSwitchDlgTest, PortThatDoesNotOpenIsNamed) {
    // The real opening through the settings of a folder naming a missing node.
    const std::filesystem::path folder = std::filesystem::path(lockFolder_) / "program";
    std::filesystem::create_directories(folder);
    ini::WriteFileAtomically(folder / parport::kSettingsFileName, "[PORT]\nDevice=/dev/tvx-no-such-parport\n");
    FixtureEnvironment env = Environment(true);
    env.openPort = [folder] { return OpenFixturePort(folder, false); };
    CFixtureSwitchDlg d(std::move(env));
    t::ExpectMessageBox(ui::kIdOk, "/dev/tvx-no-such-parport");
    d.DoModal();
    EXPECT_EQ(d.HowItStarted(), CFixtureSwitchDlg::Ending::PortFailed);
    EXPECT_EQ(d.Port(), nullptr);
    // The box says how to run without the port.
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_NE(t::MessageBoxes()[0].text.find("Quorvane --port=sim"), std::string::npos) << t::MessageBoxes()[0].text;
}

TEST_F(FixtureSwitchDlgTest, ARefusedChannelWriteIsNamedAndNoChannelShownSelected) {
    CFixtureSwitchDlg d(Environment(true));
    bool ran = false;
    t::OnModal(kMainDialogId, [&](ui::Dialog&) {
        ran = true;
        ASSERT_TRUE(t::Click(d, IdOfChannel(3)));
        ASSERT_EQ(d.ChannelButton(3).Image1().id, kChannelOnIcon);
        // The port refuses the next writes, as an unplugged or claimed one does.
        d.SimPort()->FailWrites(EIO);
        t::ExpectMessageBox(ui::kIdOk, "无法切换到 CH5：写入并口 模拟并口 失败（输入/输出错误）");
        ASSERT_TRUE(t::Click(d, IdOfChannel(5)));
        EXPECT_TRUE(t::ScriptsDone());
        EXPECT_EQ(d.SimPort()->Log().back().error, EIO);
        EXPECT_EQ(ButtonsWithIcon(d, kChannelOnIcon), 0);
        EXPECT_FALSE(ui::IsWaitCursorShown());
        // Back on the port, the same click switches.
        d.SimPort()->FailWrites(0);
        ASSERT_TRUE(t::Click(d, IdOfChannel(5)));
        EXPECT_EQ(d.SimPort()->In(0x378), 4);
        EXPECT_EQ(d.ChannelButton(5).Image1().id, kChannelOnIcon);
        EXPECT_EQ(ButtonsWithIcon(d, kChannelOnIcon), 1);
        d.EndDialog(ui::kIdCancel);
    });
    d.DoModal();
    EXPECT_TRUE(ran);
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, kWarningCaption);
    EXPECT_EQ(t::MessageBoxes()[0].flags, ui::kMbOk | ui::kMbIconWarning);
}

TEST_F(FixtureSwitchDlgTest, SecondCopyEndsBeforeThePort) {
    folders::SingleInstanceLock running;
    ASSERT_EQ(running.Acquire(lockFolder_, kLockName), folders::SingleInstanceLock::Result::Acquired);
    CFixtureSwitchDlg d(Environment(true));
    t::ExpectMessageBox(ui::kIdOk, kAlreadyRunningText);
    d.DoModal();
    EXPECT_EQ(d.HowItStarted(), CFixtureSwitchDlg::Ending::AlreadyRunning);
    EXPECT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(opens_, 0);
    EXPECT_TRUE(running.Held());
}

TEST_F(FixtureSwitchDlgTest, NoLockNoPort) {
    // A lock that cannot be made (no runtime folder): the program ends
    // without touching the port rather than risk two copies on it.
    FixtureEnvironment env = Environment(true);
    env.lockFolder = lockFolder_ + "/missing";
    CFixtureSwitchDlg d(std::move(env));
    t::ExpectMessageBox(ui::kIdOk, "无法确认程序是否已在运行");
    d.DoModal();
    EXPECT_EQ(d.HowItStarted(), CFixtureSwitchDlg::Ending::LockUnavailable);
    EXPECT_EQ(opens_, 0);
}

// ---- The buttons' operations and the tiled background ------------------------

class ChannelButtonTest : public t::UiTest {};

ui::Icon TestIcon() {
    // Red, green, mid grey and black pixels, the last see-through.
    ui::Icon icon{ui::Bitmap(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF808080u, 0x00000000u})};
    icon.id = 129;
    return icon;
}

TEST_F(ChannelButtonTest, ResultsOfTheOperations) {
    CChannelButton b;
    EXPECT_EQ(b.SetImageAlign(3, false), kOpBadAlign);
    EXPECT_EQ(b.ImageAlign(), kImageLeft);
    EXPECT_EQ(b.SetImageAlign(kImageRight, false), kOpOk);
    EXPECT_EQ(b.ShiftColor(6, 10, false), kOpBadSlot);
    EXPECT_EQ(b.ShiftColor(0, 300, false), kOpBadOffset);
    EXPECT_EQ(b.ShiftColor(0, -256, false), kOpBadOffset);
    b.SetColor(2, ui::Rgb(250, 100, 10), false);
    EXPECT_EQ(b.ShiftColor(2, 20, false), kOpOk);
    EXPECT_EQ(b.GetColor(2), ui::Rgb(255, 105, 15));
    EXPECT_EQ(b.SetFlatLook(false, false), kOpOk);
    EXPECT_FALSE(b.IsFlat());
    // An icon without a picture is refused and nothing is kept.
    const ui::Icon good = TestIcon();
    const ui::Icon none;
    EXPECT_EQ(b.AssignIcons(&good, &none), kOpBadIcon);
    EXPECT_TRUE(b.Image1().IsNull());
    EXPECT_TRUE(b.Image2().IsNull());
    EXPECT_EQ(b.AssignIcons(&good, nullptr, true), kOpOk);
    EXPECT_EQ(b.Image1().id, 129);
    ASSERT_FALSE(b.Image2().IsNull());
    EXPECT_EQ(b.Image2().Picture().PixelArgb(0, 0), 0xFF4C4C4Cu);   // red: 76
    EXPECT_EQ(b.Image2().Picture().PixelArgb(1, 0), 0xFF959595u);   // green: 149
    EXPECT_EQ(b.Image2().Picture().PixelArgb(0, 1), 0xFF7F7F7Fu);   // 128 grey: 127
    EXPECT_EQ(b.Image2().Picture().PixelArgb(1, 1), 0x00000000u);   // black stays
    EXPECT_TRUE(CChannelButton::MakeGrayIcon(ui::Icon()).IsNull());
}

TEST_F(ChannelButtonTest, TileAndTransparency) {
    CTileBitmap tile;
    ui::RecordingCanvas empty(ui::Size{25, 15});
    EXPECT_EQ(tile.Draw(empty, ui::Rect{0, 0, 25, 15}), 0);
    std::vector<std::uint32_t> pixels(100, 0xFF102030u);
    ASSERT_EQ(tile.Set(ui::Bitmap(10, 10, std::move(pixels))), 1);
    ui::RecordingCanvas canvas(ui::Size{25, 15});
    EXPECT_EQ(tile.Draw(canvas, ui::Rect{0, 0, 25, 15}), 1);
    std::vector<ui::Point> cells;
    for (const ui::DrawOp& op : canvas.Ops()) {
        if (op.op == "bitmap") cells.push_back(ui::Point{op.rect.left, op.rect.top});
    }
    EXPECT_EQ(cells, (std::vector<ui::Point>{{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}));

    // A transparent button shows the tile under it, captured at its first
    // paint and captured again after EnableTransparency.
    ASSERT_EQ(ui::RegisterTemplates("quorvanetest", "dialog 5 100 40\n ownerdraw 7 4 4 30 20 \"CH\"\nend\n"), "");
    CTiledBkDialog dlg(5, ui::ResourceSet{"quorvanetest"});
    ASSERT_TRUE(dlg.Create());
    dlg.Tile().Set(ui::Bitmap(10, 10, std::vector<std::uint32_t>(100, 0xFF102030u)));
    CChannelButton b;
    ASSERT_TRUE(b.Attach(dlg, 7));
    b.SetBackground(&dlg.Tile());
    b.EnableTransparency(false);
    EXPECT_FALSE(b.HasCapturedBackground());
    t::PaintWindow(dlg.Item(7));
    EXPECT_TRUE(b.HasCapturedBackground());
    b.EnableTransparency(true);
    EXPECT_FALSE(b.HasCapturedBackground());
    b.Detach();
    dlg.DestroyWindow();
}

}  // namespace
}  // namespace tvx::fixture
