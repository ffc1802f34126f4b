// The menu page: the dialog behind one menu entry (main button k,
// sub-button j), shown inside the main window at (165, 62).
//
// A page is one global object, made from its profile entry when the plug-in
// is loaded (MakePage<Class>, the entry's factory); the entry gives its
// template, class name, menu position and language section, so one page
// class stands at any entry of any plug-in. Its window is created on the
// first show from the entry's template and destroyed by TerminalDll.
//
//   ShowPage:  create the window once; HideAllPages; Refresh (ReadDevice,
//              then FillControls also when the read failed); place at
//              (165, 62) without resizing; show.
//   OnRead:    ReadDevice, FillControls.
//   OnUpdate:  ValidateInput (the edit groups' checks); when it refuses,
//              nothing else (the entries stay as typed). Else CountChanges;
//              when something changed WriteChanges; then FillControls.
//
// A value shown as read was read: a read (ReadBusy) takes back what the
// commands it sends brought before, each answer decoded whole brings its
// fields again (hart::HartTransport::Known), and a fill of a field no read
// brought shows nothing (an empty text, no selection; FilledValue::known).
// A changed group holding such a control that the user left as it was is
// not written: nothing is sent and the read-failure box follows. A write
// step that takes a value of the record takes it through the request
// writer's Record... calls, which spoil the request when the value is
// unknown (the step fails, nothing is sent).
//
// What a page is, is declared, not written:
//
// * In its template, on the control lines (key=value attributes and flags):
//     text=<key>           the control's text: key <key> of the page section
//     label=caption        a caption (CColorLabel): grey, black, font 14
//     label=headline       a group title or headline: grey, black, 16 px italic
//     list=<first>-<last>  combo items "IDC_LIST<first>".."IDC_LIST<last>"
//     grey                 the page grey behind the control's text
//     editable             the edit cursor over the control
//     write                enabled exactly when the instrument is writable
//     action=read          the read button (OnRead)
//     action=update        the update button (OnUpdate)
// * In its constructor, as tables:
//     SetReadCommands({0, 12, 14, 15})   the read sequence (none: reads nothing)
//     SetReadSequence({{Reads(150), ReadsBlock(11, keep)}, ...})
//                                        a read of commands (request data
//                                        of their own or none), guarded
//                                        blocks, each step with what the
//                                        page keeps of its answer, steps
//                                        taken only when a condition holds,
//                                        and the first N steps sent
//                                        whatever the result (ReadSequence)
//     SetFills({{19009, FloatOf(...)}})  {control, format of a record field}
//     SetEditGroups({...})               {controls..., write step}: the
//                                        changed-item bookkeeping of the
//                                        update (below)
//
// Update (standard form): the shown text of every control of an edit group
// is remembered at the end of each fill; on update, entered and shown are
// compared as exact strings ("10" and "10.000" differ), selections as
// indices; a group with any changed control counts once; the progress bar
// covers the changed groups; the changed groups are written in table order,
// each even after an earlier one failed, and one read-failure box follows
// when any failed. WriteForm::StopAtFirstFailure stops at the first failure
// without a box. A group may have its own "changed" test, its own test of
// the record values its write carries besides its controls (a write that
// rewrites a whole block; or alone, in place of its controls' fills), be
// written only while no group before it failed, and have its checks run
// only when it changed, or have a button of its own that writes it alone
// (a written group then counts as shown without a fill); a page may refuse the whole
// update before anything is sent when a changed group would carry an unread
// value (SetUnreadRule), and name its own write-failure box
// (SetWriteFailureBox). Only what departs from all this stays as code
// (overrides of the steps below).
//
// Texts come from the plug-in's language file, the section its entry names
// or else "IDD_DIALOG<k>_<j>" (SectionOf).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/color_label.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/profile.h"
#include "ui/dialog.h"

namespace tvx::plugin {

// Ids shared by every page (the skin and cursors are the profile's
// PagePictures).
inline constexpr int kReadButtonId = 19000;
inline constexpr int kUpdateButtonId = 19001;
// Light grey of captions, check boxes and radio buttons.
inline constexpr ui::Color kPageGrey = ui::Rgb(220, 220, 220);
// Font heights of the captions (CColorLabel::SetFontSize): ordinary captions,
// and -1 for group titles and headlines (16 pixels, italic).
inline constexpr int kCaptionFontSize = 14;
inline constexpr int kHeadlineFontSize = -1;

// The read-failure box: the plug-in's message box with the language file's
// "IDW_WARING1" text and "IDW_WARNTITLE" caption (section "WARING", read when
// the language file was opened), one button.
void ShowReadFailure();

// What the user entered in the controls of the edit groups, against what
// the last fill showed there.
class Entries {
public:
    struct Value {
        std::string text;        // edits: the text; combos: the selected item's text
        int selection = -1;      // combos: the index (-1 none); check boxes, radios: the state
        bool operator==(const Value&) const = default;
    };
    const std::string& Text(int controlId) const { return Entered(controlId).text; }
    int Selection(int controlId) const { return Entered(controlId).selection; }
    // The entered text as a number (ParseNumber: the whole text, blanks
    // around it allowed); nothing for an empty or non-numeric text.
    std::optional<double> Number(int controlId) const;
    bool Changed(int controlId) const;

    // Kept by the page.
    std::map<int, Value> shown;
    std::map<int, Value> entered;

private:
    const Value& Entered(int controlId) const;
};

// One group of controls written by one write step. `write` sets the request
// and runs the command(s), true when they succeeded. `check`, when given,
// runs on every update before anything is counted or written (the checks in
// table order, changed groups or not, unless `checkOnlyWhenChanged`): false
// (after its own message) refuses the whole update.
struct EditGroup {
    std::vector<int> controls;
    std::function<bool(const Entries&)> write;
    std::function<bool(const Entries&)> check = {};
    // Progress steps the group counts when it changed (its transactions).
    int steps = 1;
    // Whether the group changed (none: an entry of one of its controls
    // differs from what the last fill showed).
    std::function<bool(const Entries&)> changed = {};
    // The values of the record the write carries besides its controls'
    // entries (a write that rewrites a whole block, a list left without a
    // selection that sends the instrument's own code): false when one of
    // them no read of this showing brought. The group then carries an
    // unread value.
    std::function<bool(const Entries&)> known = {};
    // True: `known` alone says whether the group carries an unread value,
    // its controls' fills are not asked (a page that puts values of its own
    // into the controls, such as presets, and keeps where each came from).
    bool knownAlone = false;
    // False: the group is written only while no group before it failed.
    bool evenAfterAFailure = true;
    bool checkOnlyWhenChanged = false;
    // The group's own button (0: none). A group with one is written only
    // by pressing it (WriteGroupsOf), never by the update.
    int button = 0;
    // On its own button: an unread value refuses the group before its
    // check runs (else after it, just before the write).
    bool unreadBeforeCheck = false;
};
// The usual write step: `command` with the request `fill` writes.
std::function<bool(const Entries&)> Sends(int command,
                                          std::function<void(hart::RequestWriter&, const Entries&)> fill);

// The usual check: every control of `controls` whose entry changed holds a
// number; otherwise the standard box with `text` and `caption` (warning
// icon) and the update is refused.
std::function<bool(const Entries&)> NumbersRequired(std::vector<int> controls, std::string text,
                                                    std::string caption);

// One step of a page's read: a command sent without request data or with
// a request of its own, or a guarded block read (command 202) of one block.
struct ReadStep {
    int command = 0;
    std::optional<std::uint8_t> block;
    std::uint8_t index = 0;
    // Asked when the step's turn comes: false passes over it (no failure).
    std::function<bool()> when = {};
    // After a good answer: what the page keeps of it (a block's bytes are
    // gone with the next block read). False when the answer does not serve
    // the page (it lacks what the page needs): the step failed.
    std::function<bool()> keep = {};
    // The request data of a command step (none: sent without).
    std::function<void(hart::RequestWriter&)> request = {};
};
ReadStep Reads(int command, std::function<bool()> keep = {});
ReadStep ReadsBlock(std::uint8_t block, std::function<bool()> keep = {});
// A command sent with the request `request` writes (a parameter by index).
ReadStep ReadsWith(int command, std::function<void(hart::RequestWriter&)> request, std::function<bool()> keep = {});

// A page's read: its steps in order; what the steps' commands brought
// before is taken back first, so a step a failure leaves unsent brings
// nothing to show.
struct ReadSequence {
    std::vector<ReadStep> steps;
    // The first N steps are each sent whatever the result of those before
    // (the read has failed when one of them did); past them a failure ends
    // the read (each step after the one before).
    std::size_t sentWhateverTheResult = 0;
    // Steps of the progress bar (0: one per step).
    int progress = 0;
    // The read-failure box at a failure; false: the page says nothing.
    bool failureBox = true;
    // Run before the first step: the page forgets what its steps' `keep`
    // took of the read before, so a step not reached leaves nothing of it.
    std::function<void()> forget = {};
    // False: what a command brought before is taken back only when this
    // read sends it, so a step passed over or not reached leaves what an
    // earlier read brought (a value the instrument's version does not have
    // stays as the read that had it brought it).
    bool withdrawFirst = true;
};

// What an update does when a changed group would carry a value no read
// brought (after the checks come first or not, see SetUnreadRule).
enum class UnreadRule {
    RefuseThatGroup,   // that group is not written, the others are; one box at the end
    RefuseUpdate,      // the box, before any check, and nothing is written
};

enum class WriteForm {
    AllThenOneBox,        // every changed group, one read-failure box at the end
    StopAtFirstFailure,   // stops at the first failure, no box
};

class MenuPage : public ui::Dialog {
public:
    // Template, menu position and section from the entry; resources from
    // the current plug-in's profile.
    explicit MenuPage(const PageEntry& entry);
    ~MenuPage() override;

    // The show routine of SetBtnDown(button, sub).
    void ShowPage();
    // How far a page taller than the page area is cut at the area's bottom
    // (pixels; 0 when it fits), and how far its contents are scrolled up.
    int Overflow() const { return overflow_; }
    int Scrolled() const { return scrolled_; }
    static constexpr int kWheelStep = 30;   // pixels a wheel step scrolls

    // Hooks of HideAllPages and TerminalDll (plugin.h); both are called for
    // every page, shown or not, and must do nothing when there is nothing to
    // stop. StopWorker returns only when the page's worker thread has ended
    // (serving the windows meanwhile, ui::JoinServing).
    virtual void StopWorker() {}
    virtual void LeaveModes() {}
    // Hides the window as HideAllPages does (nothing without a window).
    void HideForSwitch(HideRule rule);

    const PageEntry& Entry() const { return entry_; }
    int Button() const { return entry_.button; }
    int Sub() const { return entry_.sub; }
    const std::string& Section() const { return section_; }

    // What the read and update buttons do (also called by tests).
    void OnRead();
    void OnUpdate();

    // What the last fill put into a control (its text, or for a selection
    // its index as a number); empty for a control the fills do not name.
    std::string FilledText(int controlId) const;
    // False when the last fill found the control's field unread (it shows
    // nothing); true for a control the fills do not name.
    bool ShownAsRead(int controlId) const;

protected:
    // ---- Declarations (call in the constructor) ----
    void SetReadCommands(std::initializer_list<int> commands) { readCommands_.assign(commands); }
    // The read sequence from an options record.
    void SetReadCommands(std::vector<int> commands) { readCommands_ = std::move(commands); }
    // (Stated in the constructor, not as a table at namespace scope: a page
    // object may be made while its library's globals are being made.)
    void SetFills(std::initializer_list<FieldFill> fills) { fills_.assign(fills.begin(), fills.end()); }
    // Fills built from a page's options.
    void SetFills(std::vector<FieldFill> fills) { fills_ = std::move(fills); }
    // Fills of a derived page after those of the page it derives from.
    void AddFills(std::initializer_list<FieldFill> fills) { fills_.insert(fills_.end(), fills.begin(), fills.end()); }
    void SetEditGroups(std::vector<EditGroup> groups) { groups_ = std::move(groups); }
    // Edit groups of a derived page after those of the page it derives from.
    void AddEditGroups(std::vector<EditGroup> groups) {
        for (EditGroup& g : groups) groups_.push_back(std::move(g));
    }
    void SetWriteForm(WriteForm form) { writeForm_ = form; }
    // A read of commands and blocks (in place of SetReadCommands).
    void SetReadSequence(ReadSequence sequence) { readSequence_ = std::move(sequence); }
    void SetUnreadRule(UnreadRule rule) { unreadRule_ = rule; }
    // The box of a failed write (AllThenOneBox), in place of the
    // read-failure box.
    void SetWriteFailureBox(std::function<void()> box) { writeFailureBox_ = std::move(box); }

    // ---- The steps (override only where the page departs) ----
    // ShowPage steps 3 and 4; pages that read nothing on showing override it.
    virtual void Refresh();
    // The read sequence of SetReadSequence or SetReadCommands: 1 on
    // success, 0 on failure (the box has been shown then); 1 without
    // commands.
    virtual int ReadDevice();
    // ReadDevice under the wait cursor, which stays up from its first command
    // to its last (the page is busy: what the user clicks meanwhile is not
    // taken); Refresh and the read button read through it.
    int ReadBusy();
    // The fills formatted, ValuesFormatted, the values pushed into the
    // controls; on a page with edit groups or write controls then FinishFill.
    virtual void FillControls();
    // Between formatting the fills and pushing them into the controls.
    virtual void ValuesFormatted() {}
    // Page-specific settings at the end of OnInitDialog.
    virtual void InitPage() {}
    virtual void StyleLabels();
    virtual void LoadPageTexts();
    virtual void LoadComboLists();
    // The edit groups' shown and entered values.
    virtual void SaveSettings();
    virtual void GetSettings();
    // Number of changed groups (each counts once).
    virtual int CountChangedItems();
    virtual void WriteChanges();

    // GetSettings and the edit groups' checks in table order; false at the
    // first refusal (which has shown its message).
    virtual bool ValidateInput();
    // CountChanges of the pattern: GetSettings, CountChangedItems, and
    // StartProgress(count) when it is not 0. True when anything changed.
    bool CountChanges();
    // Whether the group holds a control shown as unread that the user
    // left as it was: its write would carry a value no read brought.
    bool CarriesUnread(const EditGroup& group) const;
    // The write of a group of `controls`: `send` runs only when the group
    // CarriesUnread nothing, and a request of it that would carry a value
    // no read brought is refused by the transport. Either refusal sets
    // `unread`, sends nothing and counts as not written.
    bool WriteUnlessUnread(const std::vector<int>& controls, const std::function<bool()>& send, bool& unread);
    // Whether a changed group CarriesUnread (after GetSettings).
    bool AnyChangedGroupUnread() const;
    // What pressing `button` does for the groups that name it (EditGroup::
    // button), in table order, after GetSettings: a group that did not
    // change is passed over; its check (only now, the group changed) and
    // its unread refusal (RefuseUnread) refuse it and the groups after it;
    // then its write, whose failure shows the write step's own box (none of
    // the frame's). A written group counts as shown, without a fill: its
    // entries are what the last fill showed. True when a write ran,
    // whatever came of it (a page that fills again after it does so then).
    bool WriteGroupsOf(int button);
    // The box of an update refused because a changed group would carry a
    // value no read brought: the read-failure box, or the page's own.
    virtual void RefuseUnread() { ShowReadFailure(); }
    // SaveSettings and EnableWriteControls (end of FillControls on pages
    // with editable values).
    void FinishFill();
    void EnableWriteControls();

    // ---- Helpers ----
    std::string Text(std::string_view key) const;
    // StartProgress(n) and the commands in order, none with request data;
    // the first failure stops, shows the read-failure box and gives 0.
    int RunReadSequence(std::span<const int> commands);
    int RunReadSequence(std::initializer_list<int> commands) {
        return RunReadSequence(std::span<const int>(commands.begin(), commands.size()));
    }
    int RunReadSequence(const ReadSequence& sequence);
    // Whether the group changed (its own test, else any of its controls).
    bool GroupChanged(const EditGroup& group) const;
    static hart::DeviceRecord& Record();
    // The unit name of the plug-in's unit table (for the record's state).
    static std::string UnitText(int code);
    // The same for a reading a worker took (its copy of the record), so the
    // table is chosen without touching the record the worker writes.
    static std::string UnitText(int code, const hart::DeviceRecord& reading);
    // The plug-in's profile (the default profile outside a plug-in).
    static const PluginProfile& Profile();
    // Whether the page's template holds the control (no window needed).
    bool TemplateHas(int controlId) const;
    // An option of the entry names a control the template lacks: noted once
    // per page object and control in the plug-in's log; the page then shows
    // nothing for it. False when the control is missing.
    bool CheckOptionControl(int controlId, std::string_view what);
    // The caption label of a control id (null when it is not one of the page's).
    controls::CColorLabel* Label(int controlId);
    const Entries& CurrentEntries() const { return entries_; }

    // Declarations of the template, skin, captions, texts, lists, cursors
    // and grey controls, then InitPage.
    bool OnInitDialog() override;
    // The profile's skin stretched over the client area (the page grey
    // when the skin is missing).
    void OnPaint(ui::Canvas& canvas) override;
    // A page taller than the page area scrolls with the wheel (the
    // scrolled inspection record has its own bar and overrides it).
    bool OnMouseWheel(int delta, ui::Point screenPoint) override;

private:
    // Keeps the page inside the page area: a template taller than the area
    // is cut at its bottom (never over the main window's bottom bar) and
    // scrolls (Overflow, OnMouseWheel).
    void FitPageArea();
    int templateHeight_ = 0;
    int overflow_ = 0;
    int scrolled_ = 0;
    struct TextBinding {
        std::string key;
        int controlId;
    };
    struct ComboList {
        int controlId;
        int first;
        int last;
    };
    // Reads the declarations of the page's template.
    void ReadDeclarations();
    void ApplyCursors();
    Entries::Value ControlValue(int controlId) const;

    PageEntry entry_;
    std::string section_;
    ui::Bitmap skin_;
    std::vector<int> readCommands_;
    std::optional<ReadSequence> readSequence_;
    UnreadRule unreadRule_ = UnreadRule::RefuseThatGroup;
    std::function<void()> writeFailureBox_;
    std::vector<FieldFill> fills_;
    std::map<int, FilledValue> filled_;
    std::vector<EditGroup> groups_;
    WriteForm writeForm_ = WriteForm::AllThenOneBox;
    Entries entries_;
    // From the template.
    std::vector<TextBinding> texts_;
    std::vector<int> labelIds_;
    std::vector<int> headlines_;
    std::vector<controls::CColorLabel> labels_;   // one per caption, attached on creation
    std::vector<ComboList> combos_;
    std::vector<int> writeControls_;
    std::vector<int> editable_;
    std::vector<int> grey_;
    int readButton_ = 0;
    int updateButton_ = 0;
    std::vector<int> notedMissing_;
};

// The factory of a profile entry: the page object of class `Page` at `entry`.
template <class Page>
std::unique_ptr<MenuPage> MakePage(const PageEntry& entry) {
    return std::make_unique<Page>(entry);
}

}  // namespace tvx::plugin
