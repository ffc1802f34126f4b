// The headless backend: controls by id, typing through the char hook,
// clicks, selections, keys, scripted boxes and dialogs, timers, threads.
#include <atomic>
#include <thread>

#include "all_controls.h"
#include "ui/closing.h"
#include "ui/gtest.h"

namespace {

namespace t = ui::test;

// Fixture for the tests that need windows. Before a test body runs, two template texts are
// registered under the set name "uitest"; RegisterTemplates returns an empty string on success and
// otherwise a message, which the assertion prints. Tests that need other dialogs register them
// themselves in their own bodies.
class UiHeadless : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("uitest", uitest::kAllControlsTemplate), "");
        // Dialog 8000 has one control for each keyboard and radio rule tested below, 8100 is a
        // page with child style, and 8200 serves as the main window. The ids are repeated as
        // literals in the tests, so a changed id or size must be changed there too.
        ASSERT_EQ(ui::RegisterTemplates("uitest", R"(
dialog 8000 100 60
  font "宋体" 9
  style popup caption sysmenu
  edit     8001 4 4 60 12 tabstop
  button   8002 4 20 40 14 "OK" tabstop
  button   8003 50 20 40 14 "Default" default tabstop
  radio    8004 4 40 30 10 "a" group
  radio    8005 34 40 30 10 "b"
  radio    8006 64 40 30 10 "c" group
  checkbox 8007 4 50 30 10 "x" 3state
end
dialog 8100 420 319
  font "宋体" 9
  style child
  edit   8101 4 4 60 12 tabstop
  button 8102 4 20 40 14 "Read" tabstop
end
dialog 8200 457 358
  font "宋体" 10
  style popup appwindow
  button 8201 4 4 40 14 "Poll" tabstop
end
)"),
                  "");
    }

    // Collects what the layer reports instead of failing the test.
    std::vector<std::string> CaptureFailures(const std::function<void()>& f) {
        std::vector<std::string> got;
        // The handler refers to the local vector, so it must be replaced before this function
        // returns.
        t::SetFailureHandler([&](const std::string& s) { got.push_back(s); });
        f();
        // From here on a report fails the test again. This installs a fixed handler; it does not
        // bring back whatever was set before the call.
        t::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
        return got;
    }
};

// A dialog that records what reaches it and then passes each call to the base class, so the normal
// handling still takes place and a test can check both the record and the outcome.
class PlainDlg : public ui::Dialog {
public:
    explicit PlainDlg(int id) : ui::Dialog(id, ui::ResourceSet{"uitest", "host"}) {}
    // Holds edit changes as well as clicks, in order of arrival; tests filter by code or clear it
    // before the part they check.
    std::vector<std::pair<int, ui::Notify>> commands;
    int oks = 0, cancels = 0;
    // Optional body for OnInitDialog. It runs while the dialog is being created, so it can already
    // reach the controls; left empty, initialisation succeeds.
    std::function<bool()> init;

protected:
    bool OnInitDialog() override { return init ? init() : true; }
    void OnCommand(int id, ui::Notify code) override {
        // Recorded before the base class sees it, so the entry exists whatever the further
        // handling does.
        commands.emplace_back(id, code);
        ui::Dialog::OnCommand(id, code);
    }
    void OnOK() override {
        ++oks;
        ui::Dialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        ui::Dialog::OnCancel();
    }
};

TEST_F(UiHeadless, EveryControlKindIsBuiltAndDriven) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.GetRect().Width(), 450);    // 300 units at 6 px / 4 units
    EXPECT_EQ(d.GetRect().Height(), 321);   // 214 units at 12 px / 8 units
    // The checks below read back what this driver leaves in the dialog. The counts of 1 for
    // selection changes, header clicks and clicks show that no notification came twice.
    uitest::DriveAllControls(d);
    EXPECT_EQ(d.GetItemText(7009), "Hello 你");
    EXPECT_EQ(d.GetItemText(7010), "只读 read-only");
    EXPECT_EQ(d.GetButton(7004).GetCheck(), 1);
    EXPECT_EQ(d.GetButton(7005).GetCheck(), 0);
    EXPECT_EQ(d.GetButton(7006).GetCheck(), 1);
    EXPECT_EQ(d.GetCombo(7014).GetCurSel(), 1);
    EXPECT_EQ(d.GetItemText(7014), "千帕 kPa");
    EXPECT_EQ(d.selChanges, 1);
    EXPECT_EQ(d.GetCombo(7015).GetCurSel(), 1);
    EXPECT_EQ(d.GetList(7016).GetSortArrowColumn(), 1);
    EXPECT_TRUE(d.GetList(7016).GetSortArrowAscending());
    EXPECT_EQ(d.headerClicks, 1);
    EXPECT_EQ(d.GetList(7016).GetSelectedRow(), 2);
    EXPECT_EQ(d.GetList(7016).GetCellText(1, 1), "0.500");
    EXPECT_EQ(d.GetList(7016).GetCellBkColor(1, 1), ui::Rgb(0, 128, 0));
    EXPECT_EQ(d.GetProgress(7017).GetPos(), 60);
    EXPECT_EQ(d.clicks, 1);
    EXPECT_FALSE(d.GetStatic(7007).GetBitmap().IsNull());
    // The control takes its width from the bitmap it was given, not from its template.
    EXPECT_EQ(d.GetStatic(7007).GetRect().Width(), d.GetStatic(7007).GetBitmap().Width());
    EXPECT_FALSE(d.GetStatic(7008).GetIcon().IsNull());
    EXPECT_EQ(ui::CustomArea(d.Item(7018)).ClassName(), "trend");
    EXPECT_TRUE(d.GetButton(7013).IsOwnerDraw());
    // Kinds are checked: an edit is not a combo.
    EXPECT_TRUE(d.GetCombo(7009).IsNull());
    // An unknown id gives a null handle, not a failure.
    EXPECT_TRUE(d.Item(9999).IsNull());
}

TEST_F(UiHeadless, CharHookSeesEveryTypedCharacterBeforeTheEdit) {
    PlainDlg d(8000);
    ASSERT_TRUE(d.Create());
    ui::Edit e = d.GetEdit(8001);
    std::u32string seen;
    // With a hook set, the edit changes only when the hook calls DefaultChar. Characters arrive as
    // whole code points, so one call stands for one typed character.
    e.SetCharHook([&](ui::Edit& edit, char32_t ch) {
        seen.push_back(ch);
        if (ch != U'x') edit.DefaultChar(ch);   // drops x
    });
    t::Type(e, "axb");
    // The hook hears this as '\b'. The text goes from "a" past the dropped x to "ab" and back to
    // "a".
    t::Backspace(e);
    EXPECT_EQ(seen, U"axb\b");
    EXPECT_EQ(e.GetText(), "a");
    int changes = 0;
    for (auto& c : d.commands)
        if (c.first == 8001 && c.second == ui::Notify::EditChange) ++changes;
    // Four characters reach the hook, but the dropped x leaves the text as it was and sends no
    // notification.
    EXPECT_EQ(changes, 3);   // a, b, backspace
}

TEST_F(UiHeadless, EditStylesApplyToTheEditsOwnProcessing) {
    PlainDlg d(8000);
    ASSERT_TRUE(d.Create());
    ui::Edit e = d.GetEdit(8001);
    // Each case sets one style on the same edit, types a string and compares what is left. The
    // first member only labels a failure.
    struct Case {
        const char* setup;
        std::function<void(ui::Edit&)> style;
        const char* typed;
        const char* expect;
    } cases[] = {
        {"plain", [](ui::Edit&) {}, "ab1", "ab1"},
        {"limit 3", [](ui::Edit& x) { x.SetLimitText(3); }, "abcd", "abc"},
        {"read-only", [](ui::Edit& x) { x.SetReadOnly(true); }, "abc", ""},
        {"backspace on empty", [](ui::Edit&) {}, "\b\b", ""},
        {"multi-byte", [](ui::Edit&) {}, "千帕\b", "千"},
    };
    for (auto& c : cases) {
        // The edit is shared by the cases, so the last one's style is undone first: without this
        // the read-only case would block the typing in those after it. A limit of 0 means no
        // limit.
        e.SetReadOnly(false);
        e.SetLimitText(0);
        e.SetText("");
        c.style(e);
        // In the last case the backspace takes away a whole character: two characters of three
        // UTF-8 bytes each become one, not a cut byte sequence.
        t::Type(e, c.typed);
        EXPECT_EQ(e.GetText(), c.expect) << c.setup;
    }
    // Selection is replaced by what is typed; paste goes through the hook as 0x16.
    e.SetReadOnly(false);
    e.SetLimitText(0);
    e.SetText("12345");
    // The end is exclusive: 1 to 3 covers "23", so typing x turns "12345" into "1x45".
    e.SetSel(1, 3);
    t::Type(e, "x");
    EXPECT_EQ(e.GetText(), "1x45");
    t::SetClipboard("QQ");
    bool pasteSeen = false;
    // This hook passes everything on, so it is DefaultChar that carries out the paste; a hook that
    // swallowed 0x16 would block it.
    e.SetCharHook([&](ui::Edit& x, char32_t ch) {
        if (ch == 0x16) pasteSeen = true;
        x.DefaultChar(ch);
    });
    // An end of -1 reaches to the end of the text, so the paste replaces "1x45" completely instead
    // of being inserted into it.
    e.SetSel(0, -1);
    t::Type(e, "\x16");
    EXPECT_TRUE(pasteSeen);
    EXPECT_EQ(e.GetText(), "QQ");
}

TEST_F(UiHeadless, TemplateEditFlags) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", R"(
dialog 8300 100 40
  font "宋体" 9
  style popup
  edit 1 4 4 60 12 uppercase
  edit 2 4 20 60 12 number maxlen=4
end
)"),
              "");
    PlainDlg d(8300);
    ASSERT_TRUE(d.Create());
    // Uppercase changes the letters and leaves the digit alone.
    t::Type(d.Item(1), "ab1");
    // The letters are refused and do not count towards the limit: 1, 2, 3 and 4 fill the four
    // places, and the final 5 no longer fits.
    t::Type(d.Item(2), "1a2b345");
    EXPECT_EQ(d.GetItemText(1), "AB1");
    EXPECT_EQ(d.GetItemText(2), "1234");
}

TEST_F(UiHeadless, ComboSelectionAndNotifications) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    ui::ComboBox c = d.GetCombo(7014);
    EXPECT_EQ(c.GetCurSel(), -1);
    for (const char* s : {"a", "b", "c"}) c.AddString(s);
    // The return value is the selection after the call, so a refused index shows as -1.
    EXPECT_EQ(c.SetCurSel(2), 2);
    EXPECT_EQ(c.GetText(), "c");
    EXPECT_EQ(c.SetCurSel(7), -1);   // out of range: no selection
    EXPECT_EQ(c.GetCurSel(), -1);
    EXPECT_EQ(c.GetText(), "");
    EXPECT_EQ(d.selChanges, 0);      // the program's own selection does not notify
    // Stands for the user's choice, and therefore notifies, unlike SetCurSel above.
    EXPECT_TRUE(t::Select(c, 0));
    EXPECT_EQ(d.selChanges, 1);
    // Returns the number of strings left, 2 of 3. The deleted string was the selected one, so the
    // selection is gone and does not pass to its neighbour.
    EXPECT_EQ(c.DeleteString(0), 2);
    EXPECT_EQ(c.GetCurSel(), -1);
    // The list is now "b", "c" with "c" selected at 1. Deleting "b" in front of it moves the index
    // to 0, so the same string stays selected.
    c.SetCurSel(1);
    c.DeleteString(0);
    EXPECT_EQ(c.GetCurSel(), 0);
    EXPECT_EQ(c.GetItemText(0), "c");
    EXPECT_EQ(c.FindStringExact("c"), 0);
    // Emptying the list also drops the selection; a kept index of 0 would point at nothing.
    c.ResetContent();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetCurSel(), -1);
}

TEST_F(UiHeadless, RadiosFollowTheirGroupAndDisabledButtonsDoNotClick) {
    PlainDlg d(8000);
    ASSERT_TRUE(d.Create());
    // Clicked first on purpose: if the later clicks on 8004 and 8005 reached beyond their group,
    // this check mark would be lost.
    t::Click(d.Item(8006));   // group of its own
    t::Click(d.Item(8004));
    t::Click(d.Item(8005));
    EXPECT_EQ(d.GetButton(8004).GetCheck(), 0);
    EXPECT_EQ(d.GetButton(8005).GetCheck(), 1);
    EXPECT_EQ(d.GetButton(8006).GetCheck(), 1);
    // A three-state box goes 0, 1, 2, 0.
    ui::Button x = d.GetButton(8007);
    // Collects the state after each of three clicks; the box starts at 0, so the third click
    // brings it round.
    int states[3];
    for (int& s : states) {
        t::Click(x);
        s = x.GetCheck();
    }
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 0);
    // The radio and check box clicks above may have left entries, and the last check needs an
    // empty record.
    d.commands.clear();
    d.Item(8002).Enable(false);
    // Click answers false when the control cannot take it; a disabled control and a hidden one are
    // treated alike.
    EXPECT_FALSE(t::Click(d.Item(8002)));
    d.Item(8003).Show(false);
    EXPECT_FALSE(t::Click(d.Item(8003)));
    EXPECT_TRUE(d.commands.empty());
}

TEST_F(UiHeadless, PagesAndTheMainWindowNeverCloseOnEnterEscapeSpace) {
    PlainDlg main(8200);
    // Set before Create, so the window has this behaviour from the start.
    main.SetSwallowKeys(true);
    ASSERT_TRUE(main.Create());
    main.Show(true);
    // Must come before the page is created, because a child dialog made without a parent looks for
    // the main window at that moment.
    ui::SetMainWindow(main);
    PlainDlg page(8100);
    ASSERT_TRUE(page.Create());   // child style, no parent: inside the main window
    EXPECT_EQ(page.Parent(), main.GetWindow());
    page.Move(165, 62);
    page.Show(true);
    // The size comes from the template's 420 by 319 units: 420 * 6 / 4 = 630 and 319 * 12 / 8 =
    // 478.5, rounded up to 479. Move has changed the position only.
    EXPECT_EQ(page.GetRect(), ui::Rect::FromXywh(165, 62, 630, 479));
    // Fifteen presses: three keys on both dialogs and on their three controls. A single OnOK or
    // OnCancel on either dialog would make the sum below nonzero.
    for (ui::Key k : {ui::Key::Enter, ui::Key::Escape, ui::Key::Space}) {
        for (ui::Window w : {main.GetWindow(), main.Item(8201), page.GetWindow(), page.Item(8101), page.Item(8102)})
            t::PressKey(w, k);
    }
    EXPECT_EQ(main.oks + main.cancels + page.oks + page.cancels, 0);
    EXPECT_TRUE(main.IsVisible());
    EXPECT_TRUE(page.IsVisible());
    // Space pressed the page's button once, as a click would, and nothing else.
    std::vector<int> clicked;
    // Filtered by code, because the record can also hold notifications other than clicks.
    for (auto& c : page.commands)
        if (c.second == ui::Notify::Clicked) clicked.push_back(c.first);
    EXPECT_EQ(clicked, (std::vector<int>{8102}));
    // Hidden, destroyed and created again.
    page.Show(false);
    // The edit itself was never hidden; it is off screen because its page is.
    EXPECT_FALSE(page.Item(8101).IsShownOnScreen());
    // The object outlives its window, so the same PlainDlg can create a new one afterwards.
    page.DestroyWindow();
    EXPECT_FALSE(page.IsCreated());
    ASSERT_TRUE(page.Create());
    EXPECT_TRUE(page.IsCreated());
}

TEST_F(UiHeadless, ModalDialogKeysAndDefaultButton) {
    // One key pressed in the edit 8001, with or without a default button, and the result DoModal
    // must then return.
    struct Case {
        ui::Key key;
        bool withDefault;
        int result;
    } cases[] = {
        {ui::Key::Escape, true, ui::kIdCancel},
        {ui::Key::Enter, false, ui::kIdOk},   // no default button: OnOK
        {ui::Key::Enter, true, 77},           // the default button's handler
    };
    for (auto& c : cases) {
        PlainDlg d(8000);
        // Runs inside DoModal, within the same loop turn, so taking d and c by reference is sound.
        d.init = [&] {
            // 77 differs from the standard ids, so the result tells whether Enter went through
            // this handler or through OnOK.
            d.OnClick(8003, [&] { d.EndDialog(77); });
            // The template marks 8003 as default; taking that away leaves Enter without a button
            // to press.
            if (!c.withDefault) d.GetButton(8003).SetDefault(false);
            return true;
        };
        // The script must be in place before DoModal, which does not return until the dialog has
        // ended. It is the script's key press that ends it.
        t::OnModal(8000, [&](ui::Dialog& dlg) { t::PressKey(dlg.Item(8001), c.key); });
        EXPECT_EQ(d.DoModal(), c.result);
        EXPECT_FALSE(d.IsCreated());
    }
    // Space clicks the focused button of a modal dialog.
    PlainDlg d(8000);
    d.init = [&] {
        d.OnClick(8002, [&] { d.EndDialog(5); });
        return true;
    };
    t::OnModal(8000, [&](ui::Dialog& dlg) { t::PressKey(dlg.Item(8002), ui::Key::Space); });
    EXPECT_EQ(d.DoModal(), 5);
    // Three dialogs from the loop and the one for Space; the list keeps growing through the test.
    ASSERT_EQ(t::ModalsShown().size(), 4u);
}

TEST_F(UiHeadless, UnscriptedBoxesAndDialogsFailTheTest) {
    // Each of the five calls lacks a script, so each must report once and still return a refusing
    // or neutral answer, so that a test goes on instead of hanging.
    auto failures = CaptureFailures([] {
        EXPECT_EQ(ui::MessageBox({}, "text", "caption", ui::kMbYesNo), ui::kIdNo);
        // A box with OK alone has no refusing button, so the answer is OK.
        EXPECT_EQ(ui::MessageBox({}, "text", "caption", ui::kMbOk), ui::kIdOk);
        PlainDlg d(8000);
        // -1 tells a dialog that could not run from one that was cancelled.
        EXPECT_EQ(d.DoModal(), -1);
        EXPECT_FALSE(ui::FileDialog({}, ui::FileDialogOptions{}).has_value());
        EXPECT_EQ(ui::TrackPopupMenu(ui::Menu{}, ui::Point{}, ui::MenuAlign::Right, {}), 0);
    });
    ASSERT_EQ(failures.size(), 5u);
    EXPECT_NE(failures[0].find("unexpected message box"), std::string::npos);
    // Index 2 is the third call in the lambda, the dialog after the two message boxes.
    EXPECT_NE(failures[2].find("unexpected dialog 8000"), std::string::npos);
}

TEST_F(UiHeadless, ScriptedAnswers) {
    // The second argument need only occur within the box's text: "download" is found in "Start the
    // download?".
    t::ExpectMessageBox(ui::kIdYes, "download");
    EXPECT_EQ(ui::MessageBox({}, "Start the download?", "问", ui::kMbYesNo | ui::kMbIconQuestion), ui::kIdYes);
    auto boxes = t::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "问");
    EXPECT_EQ(boxes[0].flags, ui::kMbYesNo | ui::kMbIconQuestion);
    // A box whose text does not match its script is reported.
    t::ExpectMessageBox(ui::kIdOk, "something else");
    // The script is set outside the capture; the report comes when the box is shown.
    auto failures = CaptureFailures([] { ui::MessageBox({}, "other text", "", ui::kMbOk); });
    EXPECT_EQ(failures.size(), 1u);

    // Scripts are used up in the order given: the first dialog returns the path, the second is
    // cancelled, which a caller sees as an empty optional.
    t::ExpectFileDialog(std::string("/tmp/a.tva"));
    t::ExpectFileDialog(std::nullopt);
    ui::FileDialogOptions save;
    save.save = true;
    save.filter = "Config (*.tva)|*.tva||";
    EXPECT_EQ(ui::FileDialog({}, save).value_or(""), "/tmp/a.tva");
    EXPECT_FALSE(ui::FileDialog({}, save).has_value());
    EXPECT_EQ(t::FileDialogsShown().size(), 2u);

    auto* menu = ui::ResourceSet{"host"}.FindMenu(170);
    // Checked before use because the lookup returns a pointer, which is dereferenced next.
    ASSERT_NE(menu, nullptr);
    ui::Menu m = ui::Menu::FromTemplate(*menu);
    ASSERT_EQ(m.items.size(), 3u);
    EXPECT_EQ(m.items[2].items.size(), 16u);
    // The scripted number is the command the user would pick, and TrackPopupMenu returns it
    // unchanged.
    t::ExpectMenu(32775);
    EXPECT_EQ(ui::TrackPopupMenu(m, ui::Point{100, 100}, ui::MenuAlign::Right, {}), 32775);
}

TEST_F(UiHeadless, TimersRunOnTheVirtualClock) {
    PlainDlg d(8000);
    ASSERT_TRUE(d.Create());
    int ticks = 0;
    d.SetTimerHandler([&](int id) {
        if (id == 3) ++ticks;
    });
    d.SetTimer(3, 100);
    // The timer falls due at 100, 200 and 300; the remaining 50 do not make a fourth tick. No real
    // time is spent waiting.
    t::AdvanceTime(350);
    EXPECT_EQ(ticks, 3);
    d.KillTimer(3);
    // Long enough for ten more ticks if the timer were still running.
    t::AdvanceTime(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(UiHeadless, HandlesDieWithTheirWindowAndTokensCrossTheCBoundary) {
    auto d = std::make_unique<PlainDlg>(8000);
    ASSERT_TRUE(d->Create());
    ui::Window edit = d->Item(8001);
    // A plain pointer value that can pass through a C interface; FromToken turns it back into a
    // handle.
    void* token = d->Token();
    EXPECT_EQ(ui::Window::FromToken(token), d->GetWindow());
    // An invented value gives a null handle, so it is looked up and not followed as a pointer.
    EXPECT_TRUE(ui::Window::FromToken(reinterpret_cast<void*>(0x1234)).IsNull());
    // Handles and tokens taken earlier do not keep the window alive: both read as null from here
    // on.
    d->DestroyWindow();
    EXPECT_TRUE(edit.IsNull());
    edit.SetText("ignored");   // harmless
    EXPECT_EQ(edit.GetText(), "");
    EXPECT_TRUE(ui::Window::FromToken(token).IsNull());
    ASSERT_TRUE(d->Create());
    // Fetched anew, since creating the dialog again does not revive the old handle.
    edit = d->Item(8001);
    d.reset();                 // the object goes: its window goes with it
    EXPECT_TRUE(edit.IsNull());
}

TEST_F(UiHeadless, ListRowsSortAndColours) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    ui::ListView l = d.GetList(7016);
    EXPECT_EQ(l.InsertColumn(0, " ", 198), 0);
    EXPECT_EQ(l.InsertColumn(1, "", 398), 1);
    // Chosen so that the order of numbers differs from the order of text: as text, "10" would come
    // before "9".
    int values[] = {10, 9, 30};
    for (int v : values) {
        // A row index of -1 appends, and the returned index is the row's real place, needed for
        // the call below.
        int r = l.InsertRow(-1, std::to_string(v));
        // The sort compares this value and not the cell text, so a row without it could not be
        // placed by its number.
        l.SetRowData(r, v);
    }
    // Colours the cell "10" while it is in row 0; after the sort 9, 10, 30 it must be found in row
    // 1. kNoColor leaves the background unset.
    l.SetCellColors(0, 0, ui::Rgb(255, 0, 0), ui::kNoColor);
    // Comparing instead of subtracting avoids overflow when two values lie far apart.
    l.SortRows([](intptr_t a, intptr_t b) { return a < b ? -1 : a > b ? 1 : 0; });
    EXPECT_EQ(l.GetCellText(0, 0), "9");
    EXPECT_EQ(l.GetCellText(1, 0), "10");
    EXPECT_EQ(l.GetCellTextColor(1, 0), ui::Rgb(255, 0, 0));   // colours move with their row
    EXPECT_FALSE(l.SetCellText(0, 2, "x"));                     // no third column
    l.DeleteAllRows();
    EXPECT_EQ(l.GetRowCount(), 0);
    // The list has two columns, so there is no header 5 to click.
    EXPECT_FALSE(t::ClickHeader(l, 5));
}

TEST_F(UiHeadless, PaintingRecordsTheLabelColoursAndTheOwnerDrawnState) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Item(7002).SetBkColor(ui::Rgb(1, 2, 3));
    d.Item(7002).SetTextColor(ui::Rgb(4, 5, 6));
    // Operations come back in drawing order, so the fill must come first or it would cover the
    // text.
    auto ops = t::PaintWindow(d.Item(7002));
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0].op, "fill");
    EXPECT_EQ(ops[0].color, ui::Rgb(1, 2, 3));
    EXPECT_EQ(ops[1].op, "text");
    EXPECT_EQ(ops[1].color, ui::Rgb(4, 5, 6));
    EXPECT_EQ(ops[1].text, "Colour label");

    ui::Button od = d.GetButton(7013);
    std::vector<ui::ButtonDrawState> states;
    int hoverChanges = 0;
    // Called with the button's state at the moment of each paint; the copies kept here show what a
    // drawing routine would have been told.
    od.SetOwnerDraw([&](ui::Canvas&, const ui::ButtonDrawState& s) { states.push_back(s); });
    od.SetHoverHandler([&](bool) { ++hoverChanges; });
    t::MouseMove(od, ui::Point{5, 5}, true);    // pressed elsewhere: no hover
    EXPECT_FALSE(od.IsHovered());
    t::MouseMove(od, ui::Point{5, 5});
    t::MouseMove(od, ui::Point{6, 5});          // once only
    EXPECT_TRUE(od.IsHovered());
    t::PaintWindow(od);
    // Neither setting the handlers nor the mouse moves called the drawing routine; the one
    // PaintWindow did.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states[0].hovered);
    EXPECT_EQ(states[0].rect, od.GetClientRect());
    t::MouseLeave(od);
    // One change on entering and one on leaving. The second move inside the button and the move
    // with the button held added none.
    EXPECT_EQ(hoverChanges, 2);
    od.Enable(false);
    t::PaintWindow(od);
    EXPECT_TRUE(states.back().disabled);
}

TEST_F(UiHeadless, WorkersPostInOrderAndTheJoinServesThem) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    ui::Window label = d.Item(7002);
    std::vector<int> order;
    // Changes a label and posts tasks from a second thread, while this thread keeps serving in
    // JoinServing.
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            label.SetText("value " + std::to_string(i));
            // The index is copied because the loop has moved on by the time the task runs; the
            // vector is taken by reference because it outlives the worker.
            ui::Post([&order, i] { order.push_back(i); });
        }
        ui::BeginWaitCursor();
    });
    // Serves posted work while it waits, which a plain join would not do. The tasks run on this
    // thread, so the vector needs no lock. False would mean that 30 seconds were not enough.
    ASSERT_TRUE(ui::JoinServing(worker, std::chrono::seconds(30)));
    EXPECT_EQ(label.GetText(), "value 999");
    ASSERT_EQ(order.size(), 1000u);
    // Together with the count of 1000, this shows that the tasks ran in the order posted.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(ui::IsWaitCursorShown());
    // The cursor was switched on by the worker and is switched off here, so the count is shared
    // between threads.
    ui::EndWaitCursor();
    EXPECT_FALSE(ui::IsWaitCursorShown());
    ui::EndWaitCursor();   // unbalanced: stays at zero
    EXPECT_FALSE(ui::IsWaitCursorShown());
}

// A posted task that serves the windows while it waits (a dialog's script
// under the Qt backend, a page waiting for its worker) runs the tasks queued
// behind it: the reading it waits for may already be one of them.
TEST_F(UiHeadless, APostedTaskThatWaitsRunsTheTasksQueuedBehindIt) {
    std::vector<std::string> order;
    bool second = false;
    bool waited = false;
    // Waits for a flag that the next task in the queue sets. If serving from inside a task held
    // back the rest of the queue, the wait would run out after five seconds and return false.
    ui::Post([&] {
        order.push_back("first");
        waited = ui::WaitServing([&] { return second; }, std::chrono::seconds(5));
        order.push_back("first ends");
    });
    ui::Post([&] {
        order.push_back("second");
        second = true;
    });
    // Shows that the nested serving does not stop at the task that ends the wait: "third" runs
    // before "first ends".
    ui::Post([&] { order.push_back("third"); });
    ui::ServePosted();
    EXPECT_TRUE(waited);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third", "first ends"}));
    // The tasks served from inside the first one have left the queue, so none runs a second time.
    ui::ServePosted();
    EXPECT_EQ(order.size(), 4u) << "nothing left to run";
}

}  // namespace

namespace {

TEST_F(UiHeadless, PrintPreviewDrawsThePageForTheScript) {
    int draws = 0;
    // The drawing routine serves the preview and the printer alike; its canvas always has to match
    // the page size it is told.
    ui::PrintDrawFn draw = [&](ui::Canvas& c, const ui::PrintInfo& info) {
        ++draws;
        EXPECT_EQ(c.GetSize(), info.pageSize);
        EXPECT_EQ(c.Dpi(), 600);
        c.DrawText("校准报告", ui::Rect{0, 0, info.pageSize.cx, 200}, ui::kTextCenter);
    };
    // False stands for a preview closed without printing: one drawing, and ShowPrintPreview
    // returns false as well.
    t::ExpectPrintPreview(false);
    EXPECT_FALSE(ui::ShowPrintPreview({}, draw));
    EXPECT_EQ(draws, 1);
    t::ExpectPrintPreview(true);
    EXPECT_TRUE(ui::ShowPrintPreview({}, draw));
    EXPECT_EQ(draws, 3);   // the preview, then the printer
    auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 2u);
    // The page holds one operation, the single DrawText of the routine above.
    ASSERT_EQ(pages[0].size(), 1u);
    EXPECT_EQ(pages[0][0].text, "校准报告");
}

TEST_F(UiHeadless, CursorsByControlAndFromResources) {
    PlainDlg d(8000);
    ASSERT_TRUE(d.Create());
    ui::ResourceSet host{"host"};
    ui::Cursor page = host.LoadCursor(161), button = host.LoadCursor(162);
    EXPECT_EQ(page.id, 161);
    // Applies to controls without a cursor of their own: 8001 shows it, while 8002 shows the one
    // set for it on the next line.
    d.SetDefaultCursor(page);
    d.SetControlCursor(8002, button);
    EXPECT_EQ(d.Item(8002).GetCursor(), button);
    EXPECT_EQ(d.Item(8001).GetCursor(), page);
    // A cursor set on the control itself wins over the dialog's default.
    d.Item(8001).SetCursor(ui::Cursor(ui::CursorShape::IBeam));
    EXPECT_EQ(d.Item(8001).GetCursor().Shape(), ui::CursorShape::IBeam);
    // An unknown resource id falls back to the arrow.
    EXPECT_EQ(host.LoadCursor(99999).Shape(), ui::CursorShape::Arrow);
}

}  // namespace

namespace {

TEST_F(UiHeadless, AScriptedPreviewDrawsOnThePageTheTestSets) {
    std::vector<std::pair<ui::Size, int>> seen;
    ui::PrintDrawFn draw = [&](ui::Canvas& c, const ui::PrintInfo& info) {
        EXPECT_EQ(c.GetSize(), info.pageSize);
        seen.emplace_back(c.GetSize(), c.Dpi());
    };
    // Stays in force for the previews that follow, until the scripts are cleared.
    t::SetScriptedPrintPage(ui::Size{4800, 6600}, 300);
    t::ExpectPrintPreview(true);
    EXPECT_TRUE(ui::ShowPrintPreview({}, draw));
    // Also puts the page back to its default, which the last entry of the expected list checks.
    t::ClearScripts();
    t::ExpectPrintPreview(false);
    EXPECT_FALSE(ui::ShowPrintPreview({}, draw));
    // A printed preview draws twice on the set page, and the one closed without printing draws
    // once on the default A4 page.
    const std::vector<std::pair<ui::Size, int>> expected{
        {ui::Size{4800, 6600}, 300}, {ui::Size{4800, 6600}, 300}, {ui::kA4PageAtPdfDpi, ui::kPdfDpi}};
    EXPECT_EQ(seen, expected);
}

}  // namespace

// A close that arrives while a job serves the windows (ServeWhileBusy)
// waits for the job: the close box and the dialog's close button alike.
// Meanwhile no box or dialog opens (each returns as closed), and the close
// goes at the next serving outside the job; a window that goes first takes
// its waiting close with it.
TEST_F(UiHeadless, ACloseDuringAJobWaitsForItsEnd) {
    PlainDlg dlg(8200);
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
    // Tells the layer that a click on this button means closing, so it is held back as the close
    // box is.
    ui::SetCloseButton(dlg.Item(8201));
    struct Case {
        const char* what;
        bool byButton;
    };
    for (const Case c : {Case{"close box", false}, Case{"close button", true}}) {
        SCOPED_TRACE(c.what);
        dlg.commands.clear();
        dlg.cancels = 0;
        // Runs inside ServeWhileBusy and plays the user who closes the window in the middle of a
        // job.
        t::OnBusyServe([&] {
            if (c.byButton) {
                // The click itself is accepted; what waits is its delivery, so commands is still
                // empty below.
                EXPECT_TRUE(t::Click(dlg.Item(8201)));
            } else {
                t::CloseBox(dlg);
            }
        });
        ui::ServeWhileBusy();
        // Taken away at once, so that no later busy serving repeats the close.
        t::OnBusyServe({});
        EXPECT_TRUE(ui::CloseWaitingFor(dlg));
        EXPECT_EQ(dlg.cancels, 0);
        EXPECT_TRUE(dlg.commands.empty());
        // No script is set for this box or for the dialog below. They are answered without being
        // opened, so they are neither reported as unexpected nor recorded as shown.
        EXPECT_EQ(ui::MessageBox(dlg, "go on?", "question", ui::kMbYesNo), ui::kIdNo);
        PlainDlg box(8000);
        EXPECT_EQ(box.DoModal(), ui::kIdCancel);
        EXPECT_TRUE(t::MessageBoxes().empty());
        EXPECT_TRUE(t::ModalsShown().empty());

        ui::ServePosted();   // the job has ended
        EXPECT_FALSE(ui::CloseWaiting());
        if (c.byButton) {
            // Exactly one click: the held one is delivered once and not doubled.
            EXPECT_EQ(dlg.commands, (std::vector<std::pair<int, ui::Notify>>{{8201, ui::Notify::Clicked}}));
        } else {
            EXPECT_EQ(dlg.cancels, 1);
        }
        // The next round, and the part after the loop, start from a shown window.
        dlg.Show(true);
    }

    t::OnBusyServe([&] { t::CloseBox(dlg); });
    ui::ServeWhileBusy();
    t::OnBusyServe({});
    EXPECT_TRUE(ui::CloseWaiting());
    // The close is still waiting here. Dropping it with the window keeps the next serving from
    // delivering it to a window that no longer exists.
    dlg.DestroyWindow();
    EXPECT_FALSE(ui::CloseWaiting());
    ui::ServePosted();
    // The count was reset in the button round, which never calls OnCancel, so 0 here depends on
    // that round being the last in the list.
    EXPECT_EQ(dlg.cancels, 0);
}

namespace {

// Counts the date notifications from its picker, so a test can tell the user's picks from dates
// set by the program.
class DatePickerDlg : public ui::Dialog {
public:
    DatePickerDlg() : ui::Dialog(8400, ui::ResourceSet{"uitest"}) {}
    int changes = 0;

protected:
    bool OnInitDialog() override {
        OnNotify(8401, ui::Notify::DateChange, [this] { ++changes; });
        return true;
    }
};

// Plain date arithmetic without windows, so it does not use the fixture.
TEST(UiDatePicker, CalendarDaysAndMonthLengths) {
    struct Case {
        ui::Date date;
        bool valid;
    };
    // February shows the leap year rule: 2000 divides by 400 and has a 29th, 1900 divides by 100
    // alone and has none. The year 1600 is refused although the day exists, so years have a lower
    // bound.
    const Case cases[] = {{{2024, 2, 29}, true},  {{2023, 2, 29}, false}, {{2000, 2, 29}, true},
                          {{1900, 2, 29}, false}, {{2000, 12, 31}, true}, {{2000, 13, 1}, false},
                          {{2000, 0, 1}, false},  {{2000, 4, 31}, false}, {{1600, 1, 1}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::IsValidDate(c.date), c.valid) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    EXPECT_EQ(ui::DaysInMonth(2001, 2), 28);
    // A month out of range gives 0 days, so no day number can be valid in it.
    EXPECT_EQ(ui::DaysInMonth(2001, 14), 0);
}

TEST_F(UiHeadless, TheDatePickerHoldsACalendarDayAndNotifiesOnlyAUsersPick) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", R"(
dialog 8400 120 40
  font "宋体" 9
  style popup
  datepicker 8401 4 4 80 12 tabstop
end
)"),
              "");
    DatePickerDlg d;
    ASSERT_TRUE(d.Create());
    ui::DatePicker picker = d.GetDatePicker(8401);
    ASSERT_TRUE(picker);
    // The date a new picker holds before anything is set.
    EXPECT_EQ(picker.GetDate(), (ui::Date{2000, 1, 1}));
    EXPECT_TRUE(picker.SetDate({2024, 5, 17}));
    // February 2024 ends on the 29th. A refused date leaves the earlier one in place, as the next
    // line shows.
    EXPECT_FALSE(picker.SetDate({2024, 2, 30}));
    EXPECT_EQ(picker.GetDate(), (ui::Date{2024, 5, 17}));
    EXPECT_EQ(d.changes, 0) << "the program's own date does not notify";
    EXPECT_TRUE(picker.Pick({2024, 5, 18}));
    // Picking the day already held succeeds but changes nothing, so it does not notify; with the
    // refused 31 June, that leaves one change from three picks.
    EXPECT_TRUE(picker.Pick({2024, 5, 18}));
    EXPECT_FALSE(picker.Pick({2024, 6, 31}));
    EXPECT_EQ(d.changes, 1);
    EXPECT_NE(t::Describe(d.GetWindow()).find("date=2024-05-18"), std::string::npos);
    EXPECT_FALSE(d.GetDatePicker(9999)) << "no such control";
}

}  // namespace

namespace {

// A frame with a vertical scroll bar and a child dialog inside it: every
// request and wheel turn it hears.
class ScrollFrameDlg : public ui::Dialog {
public:
    ScrollFrameDlg() : ui::Dialog(8500, ui::ResourceSet{"uitest"}) {}
    struct Heard {
        ui::ScrollRequest request;
        int thumb;
        // True when the request came with a scroll bar's handle, false when that handle was null.
        bool fromBar;
    };
    std::vector<Heard> heard;
    std::vector<int> wheels;
    // The answer to a wheel turn: true takes it, false lets it count as not handled.
    bool takeWheel = true;

protected:
    void OnVScroll(ui::ScrollRequest request, int thumb, ui::ScrollBar bar) override {
        // Records the request and leaves the bar alone, which is why the tests see its position
        // stay put.
        heard.push_back({request, thumb, !bar.IsNull()});
    }
    bool OnMouseWheel(int delta, ui::Point) override {
        wheels.push_back(delta);
        return takeWheel;
    }
};

// Does not override the wheel handler, so a turn over its controls is left to the window around
// it.
class ScrollInnerDlg : public ui::Dialog {
public:
    ScrollInnerDlg() : ui::Dialog(8600, ui::ResourceSet{"uitest"}) {}
};

// Shared by the three scroll tests. The inner dialog is 300 units high and the frame 100, so there
// is something to scroll.
constexpr const char* kScrollFrameTemplates = R"(
dialog 8500 200 100
  font "宋体" 9
  style popup
  scrollbar 8501 180 0 13 100 vertical
end
dialog 8600 160 300
  font "宋体" 9
  style child
  edit 8601 4 4 60 12
  static 8602 4 40 60 12 "label"
end
)";

TEST_F(UiHeadless, AScrollBarKeepsItsPositionInTheRangeAndOnlyTheDialogMovesIt) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", kScrollFrameTemplates), "");
    ScrollFrameDlg d;
    ASSERT_TRUE(d.Create());
    ui::ScrollBar bar(d.Item(8501));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(ui::ScrollBar(d.Item(9999)));
    // The members are minimum, maximum, page, position and track position. The last position is 93
    // - 50 + 1 = 44, where the page ends exactly on the maximum.
    bar.SetScrollInfo({0, 93, 50, 0, 0});
    EXPECT_EQ(bar.GetScrollInfo().LastPosition(), 44);
    struct Case {
        int asked, kept;
    };
    // Positions inside 0 to 44 are kept, and those outside move to the nearer end: 45 becomes 44
    // and -3 becomes 0.
    const Case cases[] = {{10, 10}, {44, 44}, {45, 44}, {1000, 44}, {-3, 0}};
    for (const Case& c : cases) {
        bar.SetScrollPos(c.asked);
        EXPECT_EQ(bar.GetScrollPos(), c.kept) << c.asked;
    }
    // Returns the position before the call; the last case of the loop left it at 0.
    EXPECT_EQ(bar.SetScrollPos(7), 0);
    EXPECT_NE(t::Describe(d.GetWindow()).find("scrollbar id=8501"), std::string::npos);
    EXPECT_NE(t::Describe(d.GetWindow()).find("scroll=0..93 page=50 pos=7"), std::string::npos);

    ASSERT_TRUE(t::Scroll(bar, ui::ScrollRequest::ThumbTrack, 30));
    ASSERT_EQ(d.heard.size(), 1u);
    EXPECT_EQ(d.heard[0].request, ui::ScrollRequest::ThumbTrack);
    EXPECT_EQ(d.heard[0].thumb, 30);
    EXPECT_TRUE(d.heard[0].fromBar);
    // The dragged place is held apart from the position, so a dialog can read where the thumb is
    // and decide whether to follow.
    EXPECT_EQ(bar.GetScrollInfo().trackPosition, 30);
    EXPECT_EQ(bar.GetScrollPos(), 7) << "the bar waits for its dialog";
    bar.Enable(false);
    EXPECT_FALSE(t::Scroll(bar, ui::ScrollRequest::LineDown));
    EXPECT_EQ(d.heard.size(), 1u);
}

TEST_F(UiHeadless, TheMouseOnAScrollBarGivesLinesPagesAndTheThumbsDrag) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", kScrollFrameTemplates), "");
    ScrollFrameDlg d;
    ASSERT_TRUE(d.Create());
    ui::ScrollBar bar(d.Item(8501));
    // Position 10 of 44 leaves trough both above and below the thumb, which the page presses need.
    bar.SetScrollInfo({0, 93, 50, 10, 0});
    const ui::Rect r = bar.GetClientRect();
    // The arrows are taken to be as high as the bar is wide, so w + 1 lies just under the upper
    // arrow and h - w - 1 just above the lower one.
    const int w = r.Width(), h = r.Height();
    auto press = [&](ui::Point p) {
        t::MouseDown(bar, p);
        t::MouseUp(bar, p);
    };
    press({w / 2, 2});                       // the upper arrow
    press({w / 2, h - 2});                   // the lower arrow
    press({w / 2, w + 1});                   // the trough above the thumb
    press({w / 2, h - w - 1});               // below it
    using R = ui::ScrollRequest;
    std::vector<R> got;
    for (const auto& x : d.heard) got.push_back(x.request);
    // The press gives the request and the release gives EndScroll, so four presses make eight
    // entries.
    EXPECT_EQ(got, (std::vector<R>{R::LineUp, R::EndScroll, R::LineDown, R::EndScroll, R::PageUp, R::EndScroll,
                                   R::PageDown, R::EndScroll}));

    // The thumb dragged to the bottom and released there.
    d.heard.clear();
    int thumbTop = -1;
    // Looks for the thumb from the upper arrow downwards. A press on the trough makes a request at
    // once, a press on the thumb makes none, so the first silent y is the thumb's. The loop then
    // ends with the mouse button still down, and the drag below starts from that press.
    for (int y = w; y < h - w && thumbTop < 0; ++y) {
        t::MouseDown(bar, {w / 2, y});
        if (d.heard.empty()) thumbTop = y;
        else t::MouseUp(bar, {w / 2, y}), d.heard.clear();
    }
    ASSERT_GE(thumbTop, 0);
    // The pointer goes past the end of the trough, and the thumb stops at the last position, 44.
    t::MouseMove(bar, {w / 2, h}, true);
    t::MouseUp(bar, {w / 2, h});
    // One ThumbTrack for the move, then ThumbPosition and EndScroll for the release.
    ASSERT_EQ(d.heard.size(), 3u);
    EXPECT_EQ(d.heard[0].request, R::ThumbTrack);
    EXPECT_EQ(d.heard[0].thumb, 44);
    EXPECT_EQ(d.heard[1].request, R::ThumbPosition);
    EXPECT_EQ(d.heard[1].thumb, 44);
    EXPECT_EQ(d.heard[2].request, R::EndScroll);
}

TEST_F(UiHeadless, AChildDialogInsideAPageScrollsItsControlsAndTheWheelGoesOutwards) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", kScrollFrameTemplates), "");
    ScrollFrameDlg frame;
    ASSERT_TRUE(frame.Create());
    ScrollInnerDlg inner;
    // Here the parent is named, so the dialog goes inside the frame without a main window having
    // been set.
    ASSERT_TRUE(inner.Create(frame.GetWindow()));
    EXPECT_EQ(inner.Parent(), frame.GetWindow());
    inner.MoveResize(ui::Rect::FromXywh(4, 4, 200, 100));
    inner.Show(true);
    // Taken before scrolling, as the places the controls must return to.
    const ui::Rect edit = inner.Item(8601).GetRect(), label = inner.Item(8602).GetRect();
    // A negative value moves the controls up; the amounts add up, so the later +30 restores the
    // first places exactly.
    inner.ScrollChildren(0, -30);
    EXPECT_EQ(inner.Item(8601).GetRect(), edit.Offset(0, -30));
    EXPECT_EQ(inner.Item(8602).GetRect(), label.Offset(0, -30));
    EXPECT_EQ(inner.GetRect(), ui::Rect::FromXywh(4, 4, 200, 100)) << "the window itself stays";
    inner.ScrollChildren(0, 30);
    EXPECT_EQ(inner.Item(8601).GetRect(), edit);

    // A turn over the inner edit: the inner dialog does not take it, the frame does.
    EXPECT_TRUE(t::Wheel(inner.Item(8601), -120));
    EXPECT_EQ(frame.wheels, (std::vector<int>{-120}));
    // The frame still hears the turn but declines it, and with no one left to take it Wheel
    // returns false.
    frame.takeWheel = false;
    EXPECT_FALSE(t::Wheel(inner.Item(8601), 120));
    EXPECT_EQ(frame.wheels, (std::vector<int>{-120, 120}));
}

}  // namespace
