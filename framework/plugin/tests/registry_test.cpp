// The page registry and the menu page pattern, on a profile of probe pages
// (headless dialog layer, transport answered by the simulated instrument).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/menu_text.h"
#include "tvx/plugin/page_worker.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/texts/texts.h"
#include "ui/gtest.h"

namespace tvx::plugin {
namespace {

using testing::ModelHost;

// The trace of what the probe pages did, in call order, shared by all of them and cleared in
// SetUp. It has no lock: page methods append to it on the test's thread, and the worker's body
// must not.
std::vector<std::string> g_events;

void Event(const std::string& e) { g_events.push_back(e); }

// Gives the "button.sub" form, such as "3.1", that ends each event and that the tests pass to
// Index.
std::string Name(const MenuPage& p) { return std::to_string(p.Button()) + "." + std::to_string(p.Sub()); }

constexpr int kProbeTemplate = 501;
// These two ids must agree with the edit and the static in the template text below.
constexpr int kWriteEdit = 19007;
constexpr int kCaption = 19020;

// Dialog 501 serves all the probe pages, while 900 is the host window they are placed in. The word
// "write" marks the controls that follow write protection: the edit and the update button carry
// it, the read button does not.
const char* kTemplates = R"(
dialog 501 420 319
  font "宋体" 9
  style child
  static 19020 10 10 60 12 "caption" text=IDC_STATIC1 label=caption
  edit 19007 80 10 60 12 editable write
  button 19000 10 40 50 14 "读取" action=read
  button 19001 70 40 50 14 "更新" action=update write
end
dialog 900 457 358
  font "宋体" 10
  style popup
end
)";

// A page that reads commands 0 and 15 and shows the damping in its edit;
// an update writes it with command 34.

class ProbePage : public MenuPage {
public:
    // Sets up the whole read, fill and write path through the base class. The read commands bring
    // the damping into the record, the fill turns it into text, and the edit group sends it back
    // when the edit was changed.
    explicit ProbePage(const PageEntry& entry) : MenuPage(entry) {
        SetReadCommands({0, 15});
        // The cast to int drops the fraction, so a damping of 2.0 shows as "2", which is the text
        // the tests compare.
        SetFills({
            {kWriteEdit, [](const FillSource& s) { return FilledValue{std::to_string(static_cast<int>(s.record.damping))}; }},
        });
        SetEditGroups({{{kWriteEdit},
                        Sends(34, [](hart::RequestWriter& r, const Entries& e) {
                            // An edit that holds no number is sent as NaN, so the request keeps
                            // its length of one float.
                            r.Float(static_cast<float>(e.Number(kWriteEdit).value_or(NAN)));
                        })}});
    }
    // The event is recorded before the base class reads, so its place in the trace is the start of
    // the read, even when the read fails.
    int ReadDevice() override {
        Event("read " + Name(*this));
        return MenuPage::ReadDevice();
    }
    void FillControls() override {
        Event("fill " + Name(*this));
        MenuPage::FillControls();
    }
    // This override and LeaveModes only record the call. The plug-in makes both calls on pages
    // that have no window yet, which is why the first show of 1.1 already has "stop 1.1" and
    // "leave 1.1" in the trace.
    void StopWorker() override { Event("stop " + Name(*this)); }
    void LeaveModes() override { Event("leave " + Name(*this)); }
    void WriteChanges() override {
        Event("write " + Name(*this));
        MenuPage::WriteChanges();
    }
};

// A page with a worker that polls command 1 until it is stopped.
class WorkerPage : public ProbePage {
public:
    using ProbePage::ProbePage;
    // The base Refresh reads and fills the page first, and the polling starts after it, so the
    // page's own commands 0 and 15 are not mixed with command 1.
    void Refresh() override {
        ProbePage::Refresh();
        worker_.Start([](PageWorker& w) {
            // The stop is looked at between two commands, so a transaction that has begun is
            // finished before the body ends. Pause returns early on a stop and the loop condition
            // then ends the body.
            while (w.ShouldRun()) {
                hart::RunHartCommand(1);
                w.Pause(std::chrono::milliseconds(5));
            }
        });
    }
    // Whether the worker ran has to be asked before Stop, since afterwards it never does. The
    // event comes after Stop, so its place in the trace marks a worker that has really ended; a
    // page without a running worker records nothing.
    void StopWorker() override {
        const bool running = worker_.Running();
        worker_.Stop();
        if (running) Event("worker ended " + Name(*this));
    }
    bool Running() const { return worker_.Running(); }

private:
    PageWorker worker_;
};

// A page that leaves a fixed-current mode on until it is left.
class ModePage : public ProbePage {
public:
    using ProbePage::ProbePage;
    // Does not call the base Refresh, so showing this page sends no read commands. That lets the
    // tests expect exactly one command, 40, when the page is clicked again.
    void Refresh() override { modeOn = true; }
    // Called on each page change, whether or not the mode is on. The flag keeps command 40 from
    // being sent again once the mode has been left.
    void LeaveModes() override {
        if (!modeOn) return;
        Event("leave mode " + Name(*this));
        hart::SendRequest(40, hart::RequestWriter().Float(0.0f));
        modeOn = false;
    }
    bool modeOn = false;
};

// A page whose template is in no resource file.
constexpr int kMissingTemplate = 777;
// It has no read commands and no fills, since creating its window already fails.
class BrokenPage : public MenuPage {
public:
    explicit BrokenPage(const PageEntry& entry) : MenuPage(entry) {}
};

// Four main buttons with 2, 1, 1 and 2 entries, six in all, one for each row of the table. The
// rows cover both hide rules, an entry without a factory (2.1), a page with a worker (3.1), one
// with a mode (4.1) and one whose template cannot be found (4.2).
PluginProfile TestProfile() {
    PluginProfile p;
    p.modelWord = "PluginTest";
    p.subButtons = {2, 1, 1, 2};
    p.pages = {
        {1, 1, kProbeTemplate, "Probe11", &MakePage<ProbePage>, HideRule::WhenVisible},
        {1, 2, kProbeTemplate, "Probe12", &MakePage<ProbePage>, HideRule::ByPlacing},
        {2, 1, 0, "NotBuilt21", nullptr, HideRule::WhenVisible},
        {3, 1, kProbeTemplate, "Worker31", &MakePage<WorkerPage>, HideRule::ByPlacing},
        {4, 1, kProbeTemplate, "Mode41", &MakePage<ModePage>, HideRule::ByPlacing},
        {4, 2, kMissingTemplate, "Broken42", &MakePage<BrokenPage>, HideRule::WhenVisible},
    };
    // Must be the name under which SetUp registers the templates, or no page would find its
    // dialog.
    p.resourceModules = {"plugin_test"};
    return p;
}

// Brings up a plug-in the way a host does, with a simulated instrument behind its callbacks and a
// real dialog as the main window. The tests then drive it through SetBtnDown and look at the
// commands sent, the event trace and the controls.
class RegistryTest : public ui::test::UiTest {
protected:
    // The order matters: the templates must be registered before the host window is created from
    // one of them, and the window must exist before its token is handed to the plug-in. An empty
    // string from RegisterTemplates means success.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("plugin_test", kTemplates), "");
        g_events.clear();
        host_.State().damping = 2.0f;
        hostWindow_ = std::make_unique<ui::Dialog>(900, ui::ResourceSet{"plugin_test"});
        ASSERT_TRUE(hostWindow_->Create());
        hostWindow_->Show(true);
        ui::SetMainWindow(*hostWindow_);
        plugin_ = std::make_unique<Plugin>(profile_);
        plugin_->GetHartHandle(ModelHost::Callbacks());
        plugin_->GetMainDlgPoint(hostWindow_->Token());
    }
    // The plug-in goes first, because its pages are children of the host window.
    void TearDown() override {
        plugin_.reset();
        hostWindow_.reset();
        UiTest::TearDown();
    }
    // The plug-in's message box, answered with its only button. Without a
    // language file the failure texts read "Not found".
    void ExpectReadFailureBox() {
        // The box is modal and blocks the call that opens it, so the answer has to be registered
        // before the click that leads to it. The text is copied before the button is clicked,
        // while the box still exists.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
            boxTexts_.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
    }
    // Picks the plug-in's own box out of the modal dialogs by its template id; each match adds one
    // to the sum.
    std::size_t ReadFailureBoxes() const {
        std::size_t n = 0;
        for (const auto& m : ui::test::ModalsShown()) n += m.templateId == controls::kMessageBoxDialogId;
        return n;
    }
    std::vector<std::string> boxTexts_;

    // Dereferences the result without a check, so the entry must have a page object of type T.
    // Entries without one, such as 2.1, are tested through plugin_->Page instead.
    template <class T = MenuPage>
    T& Page(int b, int s) {
        return *plugin_->PageAs<T>(b, s);
    }
    std::size_t Count(int command) const {
        std::size_t n = 0;
        for (int c : host_.Commands()) n += c == command;
        return n;
    }
    // Returns the first occurrence, so a test that looks at a later show clears g_events before
    // it. A missing event fails the test and gives the index past the end.
    std::size_t Index(const std::string& e) const {
        for (std::size_t i = 0; i < g_events.size(); ++i)
            if (g_events[i] == e) return i;
        ADD_FAILURE() << "no event " << e;
        return g_events.size();
    }

    PluginProfile profile_ = TestProfile();
    PluginProfile pictureProfile_;
    ModelHost host_{"kestrin"};
    std::unique_ptr<ui::Dialog> hostWindow_;
    std::unique_ptr<Plugin> plugin_;
};

// SetUp has already loaded the plug-in and given it the main window, yet no page has been shown.
// The empty command list shows that loading alone does not talk to the instrument.
TEST_F(RegistryTest, PageObjectsExistFromLoadWindowsFromTheFirstShow) {
    EXPECT_NE(plugin_->Page(1, 1), nullptr);
    EXPECT_EQ(plugin_->Page(2, 1), nullptr);   // in the menu, not built
    EXPECT_EQ(plugin_->Page(5, 1), nullptr);   // not in the menu
    EXPECT_FALSE(Page(1, 1).IsCreated());
    EXPECT_TRUE(host_.Commands().empty());
}

TEST_F(RegistryTest, ShowPageCreatesReadsFillsAndPlacesInTheMainWindow) {
    plugin_->SetBtnDown(1, 1);
    MenuPage& p = Page(1, 1);
    ASSERT_TRUE(p.IsCreated());
    EXPECT_TRUE(p.IsVisible());
    EXPECT_EQ(p.Parent(), ui::Window(*hostWindow_));
    EXPECT_EQ(p.GetRect().left, kPagePosition.x);
    EXPECT_EQ(p.GetRect().top, kPagePosition.y);
    EXPECT_EQ(host_.Commands(), (std::vector<int>{0, 15}));
    // One progress run of two steps, one step for each read command.
    EXPECT_EQ(host_.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(p.GetItemText(kWriteEdit), "2");
    EXPECT_EQ(p.GetItemText(kCaption), "Not found");   // no language file
    // HideAllPages ran before the read.
    EXPECT_LT(Index("stop 1.1"), Index("read 1.1"));
    EXPECT_LT(Index("leave 1.1"), Index("read 1.1"));
}

TEST_F(RegistryTest, ShowingAPageHidesTheOthersAndReadsAgainOnReturn) {
    plugin_->SetBtnDown(1, 1);
    plugin_->SetBtnDown(1, 2);
    EXPECT_FALSE(Page(1, 1).IsVisible());
    EXPECT_TRUE(Page(1, 2).IsVisible());
    host_.ClearRecords();
    // Changing the instrument between the two shows tells a new read from a remembered value:
    // without the read the edit would still say "2".
    host_.State().damping = 7.0f;
    plugin_->SetBtnDown(1, 1);
    EXPECT_TRUE(Page(1, 1).IsVisible());
    EXPECT_FALSE(Page(1, 2).IsVisible());
    EXPECT_EQ(host_.Commands(), (std::vector<int>{0, 15}));
    EXPECT_EQ(Page(1, 1).GetItemText(kWriteEdit), "7");
}

TEST_F(RegistryTest, HidingByPlacingPutsTheWindowBackAtThePagePosition) {
    plugin_->SetBtnDown(1, 2);
    // Moves the window away first, so that the position checked below can only come from the
    // hiding. Entry 1.2 is hidden by placing.
    Page(1, 2).Move(3, 4);
    plugin_->SetBtnDown(1, 1);
    EXPECT_FALSE(Page(1, 2).IsVisible());
    EXPECT_EQ(Page(1, 2).GetRect().left, kPagePosition.x);
    EXPECT_EQ(Page(1, 2).GetRect().top, kPagePosition.y);
}

TEST_F(RegistryTest, AnotherPageStopsTheWorkerAfterItsTransactionBeforeAnythingElse) {
    // Command 1 takes a while; the worker is stopped inside a transaction.
    std::atomic<int> inside{0}, begun{0}, ended{0};
    // A copy by value, because setCommand replaces the entry in the table; the wrapper below still
    // calls the original handler for the answer.
    auto standard = host_.Model().commands.at(1);
    // The counters enclose a sleep of 20 ms, while the worker pauses only 5 ms between polls. A
    // stop therefore most likely falls inside a transaction, which is the case under test.
    host_.Model().setCommand(1, {[&, standard](sim::InstrumentState& s, const sim::Request& r) {
                                     ++begun;
                                     ++inside;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     --inside;
                                     ++ended;
                                     return standard.handler(s, r);
                                 }});
    plugin_->SetBtnDown(3, 1);
    auto& worker = Page<WorkerPage>(3, 1);
    ASSERT_TRUE(worker.Running());
    // Waiting for the second start proves that the worker polls repeatedly. The bound of five
    // seconds turns a worker that does not poll into a failure instead of an endless loop.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (begun < 2 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    ASSERT_GE(begun.load(), 2) << "the worker did not poll";

    // Drops the events of the first show, so that Index finds those of the page change.
    g_events.clear();
    plugin_->SetBtnDown(1, 1);
    EXPECT_FALSE(worker.Running());
    // If the plug-in went on without waiting for the worker, inside could still be 1 and begun one
    // ahead of ended.
    EXPECT_EQ(inside.load(), 0);
    EXPECT_EQ(begun.load(), ended.load());   // never cut off inside a transaction
    EXPECT_LT(Index("worker ended 3.1"), Index("leave 1.1"));
    EXPECT_LT(Index("worker ended 3.1"), Index("read 1.1"));
    EXPECT_FALSE(Page(3, 1).IsVisible());
    EXPECT_TRUE(Page(1, 1).IsVisible());
    // Nothing polls behind the new page: the last command is the new page's read.
    EXPECT_EQ(host_.Commands().back(), 15);
}

TEST_F(RegistryTest, AFixedModeIsLeftBeforeThePagesAreHiddenAndBeforeTheNextRead) {
    plugin_->SetBtnDown(4, 1);
    ASSERT_TRUE(Page<ModePage>(4, 1).modeOn);
    host_.ClearRecords();
    g_events.clear();
    plugin_->SetBtnDown(1, 1);
    EXPECT_FALSE(Page<ModePage>(4, 1).modeOn);
    // Command 40 stands before 0 and 15, so the instrument is out of the fixed mode before the new
    // page reads from it.
    EXPECT_EQ(host_.Commands(), (std::vector<int>{40, 0, 15}));
    EXPECT_LT(Index("stop 1.1"), Index("leave mode 4.1"));
    // The same page clicked again leaves its own mode first.
    plugin_->SetBtnDown(4, 1);
    // Cleared while the mode is on, so the 40 counted next belongs to the second click on the same
    // page. No 0 or 15 follows, as this page's Refresh does not read.
    host_.ClearRecords();
    plugin_->SetBtnDown(4, 1);
    EXPECT_EQ(host_.Commands(), (std::vector<int>{40}));
    EXPECT_TRUE(Page<ModePage>(4, 1).modeOn);
}

TEST_F(RegistryTest, EntriesOutsideTheTableDoNothingEntriesNotBuiltShowNothing) {
    plugin_->SetBtnDown(1, 1);
    host_.ClearRecords();
    // Positions just outside the table on every side: zero and negative numbers, a sub-entry past
    // the end (1.3 where button 1 has two, 2.2 where button 2 has one) and a fifth button. The
    // page shown before must stay.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {2, 2}, {5, 1}, {-1, 1}, {1, 0}}) {
        plugin_->SetBtnDown(b, s);
        EXPECT_TRUE(Page(1, 1).IsVisible()) << b << "." << s;
    }
    EXPECT_TRUE(host_.Commands().empty());
    std::vector<std::string> log;
    plugin_->SetLogSink([&](std::string_view t) { log.emplace_back(t); });
    // Entry 2.1 is in the table but has no factory. Unlike the positions above it counts as a page
    // change, so the old page is hidden, and the log names the entry's class.
    plugin_->SetBtnDown(2, 1);
    EXPECT_FALSE(Page(1, 1).IsVisible());
    EXPECT_TRUE(host_.Commands().empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("NotBuilt21"), std::string::npos);
}

// A derivation that names an entry the table does not have changes nothing
// and says so in the plug-in's log; the plug-in works with the rest.
TEST_F(RegistryTest, WhatADerivationCouldNotDoIsLoggedAndTheRestWorks) {
    // Resetting first destroys the old plug-in before the new one is built; a plain assignment
    // would have both alive for a moment.
    plugin_.reset();
    PluginProfile derived = TestProfile();
    // Only the first of the three steps finds its entry. The replacement is given position 0, 0
    // and takes over that of the entry it replaces, 1.2.
    derived.ReplacePage(1, 2, {0, 0, kProbeTemplate, "Probe12b", &MakePage<ProbePage>}).ReplacePage(7, 7, {}).Drop(2, 2);
    plugin_ = std::make_unique<Plugin>(derived);
    plugin_->GetHartHandle(ModelHost::Callbacks());
    plugin_->GetMainDlgPoint(hostWindow_->Token());
    std::vector<std::string> log;
    // The two problems arose while the profile was derived, before there was a sink. They are kept
    // and delivered once a sink is set, in the order of the steps.
    plugin_->SetLogSink([&](std::string_view t) { log.emplace_back(t); });
    EXPECT_EQ(log, (std::vector<std::string>{"profile of PluginTest: replace: no entry 7.7",
                                             "profile of PluginTest: drop: no entry 2.2"}));
    EXPECT_EQ(plugin_->Profile().Find(1, 2)->className, "Probe12b");
    plugin_->SetBtnDown(1, 2);
    EXPECT_TRUE(Page(1, 2).IsVisible());
}

TEST_F(RegistryTest, APageWhoseTemplateDoesNotLoadSaysSoAndTheMenuGoesOn) {
    plugin_->SetBtnDown(1, 1);
    ExpectReadFailureBox();
    plugin_->SetBtnDown(4, 2);
    ASSERT_EQ(boxTexts_.size(), 1u);
    EXPECT_NE(boxTexts_[0].find("4.2"), std::string::npos) << boxTexts_[0];
    EXPECT_NE(boxTexts_[0].find("no dialog 777"), std::string::npos) << boxTexts_[0];
    EXPECT_FALSE(Page(4, 2).IsCreated());
    // The hiding comes before the new page is created, so a failed creation leaves no page visible
    // until the next click.
    EXPECT_FALSE(Page(1, 1).IsVisible());
    plugin_->SetBtnDown(1, 1);
    EXPECT_TRUE(Page(1, 1).IsVisible());
}

TEST_F(RegistryTest, TerminalDllLeavesModesDestroysWindowsAndAShowCreatesThemAgain) {
    plugin_->SetBtnDown(1, 1);
    plugin_->SetBtnDown(1, 2);
    plugin_->SetBtnDown(3, 1);
    plugin_->SetBtnDown(4, 1);
    // Showing 4.1 has already stopped the worker of 3.1, so no poll can slip into the list after
    // it is cleared. What remains is the 40 that leaves the mode of 4.1.
    host_.ClearRecords();
    plugin_->TerminalDll();
    EXPECT_EQ(host_.Commands(), (std::vector<int>{40}));
    for (auto [b, s] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {3, 1}, {4, 1}})
        EXPECT_FALSE(Page(b, s).IsCreated()) << b << "." << s;
    EXPECT_FALSE(Page<WorkerPage>(3, 1).Running());
    // The four pages share template 501, so one search finds a window left over from any of them.
    EXPECT_TRUE(ui::test::FindDialog(kProbeTemplate).IsNull());
    // The page objects outlive TerminalDll and only their windows are gone, so an ordinary click
    // builds the window again.
    plugin_->SetBtnDown(1, 1);
    EXPECT_TRUE(Page(1, 1).IsCreated());
    EXPECT_TRUE(Page(1, 1).IsVisible());
}

TEST_F(RegistryTest, AFailedReadShowsOneBoxAndThePageShowsTheEarlierValues) {
    plugin_->SetBtnDown(1, 1);
    ASSERT_EQ(Page(1, 1).GetItemText(kWriteEdit), "2");
    host_.ClearRecords();
    host_.State().damping = 9.0f;
    // Command 0 is still answered and only 15 stays silent. The new damping of 9 must not appear,
    // and the edit keeps the 2 of the earlier read.
    host_.SetSilent({15});
    ExpectReadFailureBox();
    plugin_->SetBtnDown(1, 1);
    EXPECT_EQ(ReadFailureBoxes(), 1u);
    EXPECT_EQ(boxTexts_, (std::vector<std::string>{"Not found"}));
    // The failure is shown in the plug-in's own dialog, which is counted above, and not in the
    // standard message box.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(host_.Commands(), (std::vector<int>{0, 15}));
    EXPECT_TRUE(Page(1, 1).IsVisible());
    EXPECT_EQ(Page(1, 1).GetItemText(kWriteEdit), "2");
}

TEST_F(RegistryTest, TheFirstFailureStopsTheSequence) {
    host_.SetSilent({0});
    ExpectReadFailureBox();
    plugin_->SetBtnDown(1, 1);
    // Command 15 is not sent once 0 has failed, so the record still holds the damping it was
    // loaded with.
    EXPECT_EQ(host_.Commands(), (std::vector<int>{0}));
    EXPECT_EQ(Page(1, 1).GetItemText(kWriteEdit), "0");   // the record as loaded
    EXPECT_TRUE(Page(1, 1).IsVisible());
}

TEST_F(RegistryTest, UpdateWithoutChangesSendsNothingAndStartsNoProgress) {
    plugin_->SetBtnDown(1, 1);
    host_.ClearRecords();
    ASSERT_TRUE(ui::test::Click(Page(1, 1), kUpdateButtonId));
    EXPECT_TRUE(host_.Commands().empty());
    EXPECT_TRUE(host_.ProgressSteps().empty());

    // Changing the edit's text is what makes its group due for writing. The click then sends the
    // group's single command in one progress step, and no read follows it.
    Page(1, 1).SetItemText(kWriteEdit, "5");
    ASSERT_TRUE(ui::test::Click(Page(1, 1), kUpdateButtonId));
    EXPECT_EQ(host_.Commands(), (std::vector<int>{34}));
    EXPECT_EQ(host_.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Page(1, 1).GetItemText(kWriteEdit), "5");   // what the instrument now holds
}

TEST_F(RegistryTest, WriteControlsFollowWriteProtectionAfterEveryFill) {
    struct Case {
        std::uint8_t writeProtect;
        bool enabled;
    };
    // Only the value 1 locks the controls; 0 and 2 leave them enabled. The 1 comes again at the
    // end to show that controls once enabled are locked again by a later fill.
    for (const Case c : {Case{1, false}, Case{0, true}, Case{2, true}, Case{1, false}}) {
        host_.State().writeProtect = c.writeProtect;
        plugin_->SetBtnDown(1, 1);
        MenuPage& p = Page(1, 1);
        EXPECT_EQ(p.Item(kWriteEdit).IsEnabled(), c.enabled) << int(c.writeProtect);
        EXPECT_EQ(p.Item(kUpdateButtonId).IsEnabled(), c.enabled) << int(c.writeProtect);
        EXPECT_TRUE(p.Item(kReadButtonId).IsEnabled());
    }
}

TEST_F(RegistryTest, TheReadButtonReadsAndFillsAgain) {
    plugin_->SetBtnDown(1, 1);
    host_.ClearRecords();
    host_.State().damping = 4.0f;
    ASSERT_TRUE(ui::test::Click(Page(1, 1), kReadButtonId));
    EXPECT_EQ(host_.Commands(), (std::vector<int>{0, 15}));
    EXPECT_EQ(Page(1, 1).GetItemText(kWriteEdit), "4");
}

// ---- Language file and message boxes ----

// A program folder of the test's own, holding only the Chinese language
// file of the test profile.
class RegistryLanguageTest : public RegistryTest {
protected:
    // The base class builds the plug-in before the folder and the variable exist. That is early
    // enough, because the language file is looked up when GetLanguage is called. The process id in
    // the name keeps parallel runs apart.
    void SetUp() override {
        RegistryTest::SetUp();
        const char* old = getenv("TAVRIX_PROGRAM_DIR");
        oldFolder_ = old ? old : "";
        folder_ = std::filesystem::temp_directory_path() / ("plugin_language_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "Language" / "CHINESE");
        // The file name is the profile's model word followed by _CH. IDC_BUTTON1 is the caption of
        // main button 0, and IDW_WARING1 the text the read failure box shows.
        std::ofstream(folder_ / "Language" / "CHINESE" / "PluginTest_CH.INI")
            << "[ListBtn]\nIDC_BUTTON1=Probe\n[WARING]\nIDW_WARNTITLE=警告\nIDW_WARING1=读取失败\n";
        setenv("TAVRIX_PROGRAM_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        setenv("TAVRIX_PROGRAM_DIR", oldFolder_.c_str(), 1);
        RegistryTest::TearDown();
        std::filesystem::remove_all(folder_);
    }
    // Button texts come back padded with blanks to ten characters: "Probe" gets five and "Not
    // found" one. The buffer starts zeroed, so the text ends where the plug-in stopped writing.
    std::string ButtonText(int index) const {
        char buffer[kMainButtonTextSize] = {};
        plugin_->GetBtnName(index, buffer);
        return buffer;
    }
    std::filesystem::path folder_;
    std::string oldFolder_;
};

// Each GetLanguage that finds no language file says so once, in the
// standard box captioned with the model word; the plug-in goes on with
// "Not found" for every text. A language whose file exists shows no box.
TEST_F(RegistryLanguageTest, AMissingLanguageFileIsShownInTheStandardBoxOncePerLoad) {
    struct Case {
        int language;
        bool fileThere;
        std::string button;
    };
    const Case cases[] = {
        {0, true, "Probe     "},
        {1, false, "Not found "},
        {2, false, "Not found "},   // every id but 0 is English
        {1, false, "Not found "},   // the same language again: again once
        {0, true, "Probe     "},
    };
    // MessageBoxes keeps the boxes of the whole test, so the expected number is a running total:
    // 0, 1, 2, 3, 3 over the five cases.
    std::size_t expected = 0;
    for (const Case& c : cases) {
        if (!c.fileThere) {
            // The answer has to be in place before GetLanguage, which opens the box itself.
            ui::test::ExpectMessageBox(ui::kIdOk, std::string(texts::kMissingLanguageFileText));
            ++expected;
        }
        plugin_->GetLanguage(c.language);
        const auto boxes = ui::test::MessageBoxes();
        // An assertion and not an expectation, since back() below needs at least one box.
        ASSERT_EQ(boxes.size(), expected) << "language " << c.language;
        if (!c.fileThere) {
            EXPECT_EQ(boxes.back().text,
                      "程序无法正常显示\n" + (folder_ / "Language/ENGLISH/PluginTest_EN.INI").string());
            EXPECT_EQ(boxes.back().caption, "PluginTest");
            // The low four bits of message box flags hold the button set; other bits, such as the
            // icon, are left out of the comparison.
            EXPECT_EQ(boxes.back().flags & 0xFu, static_cast<unsigned>(ui::kMbOk));
        }
        EXPECT_EQ(ButtonText(0), c.button) << "language " << c.language;
    }
    // Fails if a box that was announced did not appear.
    EXPECT_TRUE(ui::test::ScriptsDone());
    // Showing a page afterwards reads texts but shows no further box.
    plugin_->SetBtnDown(1, 1);
    EXPECT_EQ(ui::test::MessageBoxes().size(), expected);
}

// The plug-in's own boxes take their button texts from GetLanguage's id.
TEST_F(RegistryLanguageTest, TheReadFailureBoxSpeaksTheLanguageOfGetLanguage) {
    struct Case {
        int language;
        std::string text;
        std::string button;
    };
    // Going back to 0 at the end shows that the texts follow each call and do not stay with the
    // first or the last missing file.
    const Case cases[] = {
        {0, "读取失败", "确定"},
        {1, "Not found", "OK"},
        {0, "读取失败", "确定"},
    };
    // With command 0 silent, each show of the page ends in the read failure box.
    host_.SetSilent({0});
    for (const Case& c : cases) {
        // Language 1 has no file in this folder, so GetLanguage brings up the standard box before
        // the page is shown, and that one needs its own answer.
        if (c.language != 0) ui::test::ExpectMessageBox(ui::kIdOk, std::string(texts::kMissingLanguageFileText));
        plugin_->GetLanguage(c.language);
        std::string text, button;
        ui::test::OnModal(controls::kMessageBoxDialogId, [&](ui::Dialog& box) {
            text = box.GetItemText(controls::kMessageBoxTextId);
            // The button text does not come from the language file: the Chinese file has no entry
            // for it, and "OK" appears although the English file is missing.
            button = box.GetItemText(controls::kMessageBoxMiddleId);
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
        plugin_->SetBtnDown(1, 1);
        EXPECT_EQ(text, c.text) << "language " << c.language;
        EXPECT_EQ(button, c.button) << "language " << c.language;
    }
    // The message box language is shared by the whole process, so it is set back to 0 for the
    // tests that follow.
    controls::SetMessageBoxLanguage(0);
}

// The caption table's box of each language stands in for the standard one
// (its text and caption); a language it leaves as it is keeps the standard
// box.
TEST_F(RegistryLanguageTest, TheMissingFileBoxIsTheCaptionTablesOfThatLanguage) {
    struct Case {
        const char* what;
        MissingLanguageBox english;
        std::string text, caption;
    };
    // The second case replaces text and caption. The third leaves the caption empty, and the model
    // word takes its place.
    const Case cases[] = {
        {"default", {}, "程序无法正常显示", "PluginTest"},
        {"the table's box", {"The language file is missing", "Texts"}, "The language file is missing", "Texts"},
        {"a text of its own under the model word", {"No texts", ""}, "No texts", "PluginTest"},
    };
    for (const Case& c : cases) {
        plugin_.reset();
        PluginProfile profile = TestProfile();
        // The index is the language id that GetLanguage takes, so 1 is the English box.
        profile.captions.missingLanguageFile[1] = c.english;
        // The Chinese box would read otherwise; its file is there.
        profile.captions.missingLanguageFile[0] = {"中文文件缺少", "中文"};
        // This plug-in gets neither callbacks nor a main window, because only GetLanguage is
        // called on it.
        plugin_ = std::make_unique<Plugin>(profile);
        const std::size_t before = ui::test::MessageBoxes().size();
        plugin_->GetLanguage(0);
        EXPECT_EQ(ui::test::MessageBoxes().size(), before) << c.what;
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        plugin_->GetLanguage(1);
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1) << c.what;
        // Whatever the table's text is, the plug-in adds the path of the file it looked for on a
        // line of its own.
        EXPECT_EQ(boxes.back().text, c.text + "\n" + (folder_ / "Language/ENGLISH/PluginTest_EN.INI").string())
            << c.what;
        EXPECT_EQ(boxes.back().caption, c.caption) << c.what;
    }
    controls::SetMessageBoxLanguage(0);
}

// A language file that holds none of the plug-in's texts (its captions and
// failure texts) is taken for a missing one: the box names it and says so,
// and every caption is "Not found". One text of the plug-in is enough.
TEST_F(RegistryLanguageTest, ALanguageFileWithoutAnyOfThePluginsTextsIsTakenForAMissingOne) {
    // Its first line with the line break is 10 bytes long, so the first 12 bytes end after the
    // "ID" of the first key, and no text is left.
    const std::string whole = "[ListBtn]\nIDC_BUTTON1=Probe\n[WARING]\nIDW_WARNTITLE=警告\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool taken;
        std::string button;
    };
    // In the last case the file is accepted for a failure text alone; its button has no entry and
    // still reads "Not found". IDC_BUTTON7 does not count, as the profile has four main buttons.
    const Case cases[] = {
        {"NUL bytes", std::string(4096, '\0'), false, "Not found "},
        {"garbage", "\x8F\xFF\x01garbage\x7F\r\r\xC3", false, "Not found "},
        {"empty", "", false, "Not found "},
        {"cut before its first text", whole.substr(0, 12), false, "Not found "},
        {"another plug-in's texts", "[ListBtn]\nIDC_BUTTON7=Other\n[IDD_X]\nIDC_STATIC1=x\n", false, "Not found "},
        {"one caption", "[ListBtn]\nIDC_BUTTON1=Probe\n", true, "Probe     "},
        {"one failure text", "[WARING]\nIDW_WARING3=x\n", true, "Not found "},
    };
    const std::filesystem::path file = folder_ / "Language" / "CHINESE" / "PluginTest_CH.INI";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before GetLanguage reads them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        const std::size_t before = ui::test::MessageBoxes().size();
        // The text starts like the one for a missing file, but after the path it gives the reason.
        const std::string text = "程序无法正常显示\n" + file.string() + ": it holds no text of PluginTest";
        if (!c.taken) ui::test::ExpectMessageBox(ui::kIdOk, text);
        plugin_->GetLanguage(0);
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + (c.taken ? 0u : 1u));
        if (!c.taken) {
            EXPECT_EQ(boxes.back().text, text);
        }
        EXPECT_EQ(ButtonText(0), c.button);
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// ---- Pictures of the pages ----

// The skin and the two cursors come from the profile; without a choice
// they are the device plug-ins' 19022, 19071 and 19031.
TEST_F(RegistryTest, ThePagesSkinAndCursorsAreTheProfilesChoice) {
    struct Case {
        const char* what;
        PagePictures pictures;
        int skin, edit, page;
    };
    // The three numbers are the skin, the cursor over the edit and the cursor of the page, in that
    // order. In the second case all three differ from the defaults, so a default left in one place
    // would show.
    const Case cases[] = {
        {"default", PagePictures{}, 19022, 19071, 19031},
        {"own", PagePictures{22001, 22005, 22003}, 22001, 22005, 22003},
    };
    for (const Case& c : cases) {
        // The old plug-in is destroyed before the profile member is assigned anew.
        plugin_.reset();
        pictureProfile_ = TestProfile();
        // Modules that hold real pictures with these ids.
        pictureProfile_.resourceModules = {"plugin_test", "pages", "Sarnive"};
        pictureProfile_.pictures = c.pictures;
        plugin_ = std::make_unique<Plugin>(pictureProfile_);
        plugin_->GetHartHandle(ModelHost::Callbacks());
        plugin_->GetMainDlgPoint(hostWindow_->Token());
        plugin_->SetBtnDown(1, 1);
        MenuPage& p = Page(1, 1);
        ASSERT_TRUE(p.IsCreated()) << c.what;
        std::vector<int> bitmaps;
        // Only the bitmap operations of the painting are collected. Comparing the whole list with
        // one id also proves that the skin is drawn exactly once and no other bitmap with it.
        for (const ui::DrawOp& op : ui::test::PaintWindow(p, false))
            if (op.op == "bitmap") bitmaps.push_back(op.id);
        EXPECT_EQ(bitmaps, std::vector<int>{c.skin}) << c.what;
        EXPECT_EQ(p.Item(kWriteEdit).GetCursor().id, c.edit) << c.what;
        EXPECT_EQ(p.GetCursor().id, c.page) << c.what;
        // The static caption shows the page's cursor; of the controls checked, only the edit has
        // one of its own.
        EXPECT_EQ(p.Item(kCaption).GetCursor().id, c.page) << c.what;
    }
}

}  // namespace
}  // namespace tvx::plugin
