/*
 * Runs one page inside a real Plugin against a ModelHost and compares what it shows or sends with
 * table rows. For each row Open replaces instrument and plug-in, Show makes the menu click, and
 * Apply and PressUpdate act as the user; the host's records then tell what was sent. The host
 * window is made once in SetUp and serves all rows of a test. The page's entry is kept twice, in
 * the setup for the harness and in the profile for the plug-in, so changes go to both.
 */
#include "tvx/plugin/testing/page_harness.h"

#include <algorithm>

#include "controls/message_box.h"
#include "ui/test.h"

namespace tvx::plugin::testing {

namespace {

// Must equal the number after "dialog" in the template text below.
constexpr int kHostTemplate = 900;
constexpr const char* kHostModule = "page_harness";
// The main window's size, and the controls of its bottom bar that end the
// page area ("COM:" and the file button, where the main window has them).
constexpr const char* kHostTemplates =
    "dialog 900 457 358\n font \"宋体\" 10\n style popup\n line -1 1 335 456 1 etched\n"
    " static 1026 224 340 24 8 \"COM:\" right\n button 1005 315 336 45 14 \"文件操作\"\nend\n";

// Finds the button by its declared action, so tests need not know its id. 0 stands for a missing
// template as well as for a missing button.
int UpdateButtonOf(const MenuPage& page) {
    const ui::DialogTemplate* t = page.Resources().FindDialog(page.TemplateId());
    if (t == nullptr) return 0;
    for (const ui::ControlTemplate& c : t->controls)
        if (c.Value("action") == "update") return c.id;
    return 0;
}

}  // namespace

PageHarness::PageHarness(PageSetup setup) : setup_(std::move(setup)) {
    profile_.modelWord = setup_.modelWord;
    // A menu just large enough for the entry.
    profile_.subButtons.assign(static_cast<std::size_t>(std::max(setup_.entry.button, 1)), 1);
    // For button 3, sub 2 this gives {1, 1, 2}. The max keeps the index at 0 or above when the
    // entry's button is 0.
    profile_.subButtons[static_cast<std::size_t>(std::max(setup_.entry.button, 1)) - 1] =
        std::max(setup_.entry.sub, 1);
    profile_.pages = {setup_.entry};
    profile_.resourceModules = setup_.resourceModules;
    // Null leaves the profile's own default in place.
    if (setup_.decoder) profile_.decoder = setup_.decoder;
    if (setup_.units) profile_.units = setup_.units;
}

void PageHarness::NameSection(const std::string& section) {
    setup_.entry.section = section;
    for (PageEntry& e : profile_.pages) e.section = section;
}

PageHarness::~PageHarness() = default;

void PageHarness::SetUp() {
    UiTest::SetUp();
    ASSERT_EQ(ui::RegisterTemplates(kHostModule, kHostTemplates), "");
    hostWindow_ = std::make_unique<ui::Dialog>(kHostTemplate, ui::ResourceSet{kHostModule});
    ASSERT_TRUE(hostWindow_->Create());
    hostWindow_->Move(0, 0);
    hostWindow_->Show(true);
    ui::SetMainWindow(*hostWindow_);
    Open();
}

void PageHarness::TearDown() {
    Close();
    hostWindow_.reset();
    UiTest::TearDown();
}

void PageHarness::Close() {
    // The plug-in shuts down and goes before the host, so that callbacks it makes on the way out
    // still find an instrument.
    if (plugin_) plugin_->TerminalDll();
    plugin_.reset();
    host_.reset();
}

void PageHarness::Open(const InstrumentSetup& instrument) {
    Close();
    // The host comes first: constructing it directs the static callbacks to it, and the
    // instrument's state is set before the plug-in can read it.
    host_ = std::make_unique<ModelHost>(setup_.model);
    if (instrument) instrument(host_->State());
    plugin_ = std::make_unique<Plugin>(profile_);
    plugin_->GetHartHandle(ModelHost::Callbacks());
    plugin_->GetMainDlgPoint(hostWindow_->Token());
    if (!setup_.modelWord.empty()) plugin_->GetLanguage(setup_.languageId);
}

void PageHarness::SetEntryOptions(PageOptions options) {
    // Copied here before the next line moves the options away.
    setup_.entry.options = options;
    profile_.pages.front().options = std::move(options);
}

MenuPage& PageHarness::Show() {
    plugin_->SetBtnDown(setup_.entry.button, setup_.entry.sub);
    return Page();
}

// Looked up anew on each call, since Open replaces the plug-in; a reference kept across Open no
// longer holds.
MenuPage& PageHarness::Page() { return *plugin_->Page(setup_.entry.button, setup_.entry.sub); }

std::string PageHarness::Shown(int control) {
    MenuPage& page = Page();
    return page.IsCreated() ? page.GetItemText(control) : std::string("<no window>");
}

void PageHarness::Apply(const Edit& edit) {
    MenuPage& page = Page();
    // Item 0 is a valid choice, so only a negative selection means typing.
    if (edit.selection >= 0) {
        ui::test::Select(page.Item(edit.control), edit.selection);
    } else {
        page.SetItemText(edit.control, edit.text);
    }
}

void PageHarness::PressUpdate() {
    MenuPage& page = Page();
    const int id = UpdateButtonOf(page);
    // A failed assertion leaves only this function; the caller goes on and still compares the row.
    ASSERT_NE(id, 0) << "the page's template declares no action=update button";
    ASSERT_TRUE(ui::test::Click(page, id));
}

void PageHarness::ExpectShown(std::span<const ShownCase> cases) {
    for (const ShownCase& c : cases) {
        Open(c.instrument);
        Show();
        EXPECT_EQ(Shown(c.control), c.text) << c.what << " (control " << c.control << ")";
    }
}

void PageHarness::ExpectSent(std::span<const EditCase> cases) {
    for (const EditCase& c : cases) {
        Open(c.instrument);
        Show();
        // Drops the commands of the show, so that only those caused by the edits and the update
        // are compared.
        host_->ClearRecords();
        for (const Edit& e : c.edits) Apply(e);
        PressUpdate();
        std::vector<Sent> sent;
        const std::vector<int> commands = host_->Commands();
        const auto requests = host_->Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) sent.push_back({commands[i], requests[i]});
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

namespace {
// Counts every message box recorded so far, whatever its text, so callers compare the counts
// before and after a step.
int ReadFailureBoxes() {
    int n = 0;
    for (const ui::test::ModalRecord& m : ui::test::ModalsShown()) n += m.templateId == controls::kMessageBoxDialogId;
    return n;
}
// Has to be registered before the step that opens the box.
void AnswerOneBox() {
    ui::test::OnModal(controls::kMessageBoxDialogId, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
}
}  // namespace

void PageHarness::ExpectSentAfterFailedRead(std::span<const FailedReadCase> cases) {
    for (const FailedReadCase& c : cases) {
        Open(c.instrument);
        // The good show must come before the commands are silenced, so that the second show fails
        // on a record already filled.
        if (c.shownBefore) Show();
        host_->SetSilent(c.silent);
        AnswerOneBox();
        const int before = ReadFailureBoxes();
        Show();
        EXPECT_EQ(ReadFailureBoxes() - before, 1) << c.what << ": the show's read-failure box";
        // The instrument answers again before the update, so an update that sends nothing does so
        // because of the earlier failed read.
        host_->SetSilent({});
        host_->ClearRecords();
        for (const Edit& e : c.edits) Apply(e);
        // A box is expected only when nothing is to be sent, so only then is an answer prepared.
        if (c.sent.empty()) AnswerOneBox();
        const int shown = ReadFailureBoxes();
        PressUpdate();
        std::vector<Sent> sent;
        const std::vector<int> commands = host_->Commands();
        const auto requests = host_->Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) sent.push_back({commands[i], requests[i]});
        EXPECT_EQ(sent, c.sent) << c.what;
        if (c.sent.empty()) {
            EXPECT_EQ(ReadFailureBoxes() - shown, 1) << c.what << ": the update's read-failure box";
        }
        // An answer that no box used must not carry over into the next row.
        ui::test::ClearScripts();
    }
}

}  // namespace tvx::plugin::testing
