/*
 * Runs a menu page from its dialog template to its device transactions. The template's attributes
 * declare labels, texts, lists and buttons; opening the page reads the device into the shared
 * record, and the fills format that record into the controls. After each fill the shown values are
 * saved as a baseline, and an update compares the entered values with it to find the groups to
 * write. Values that no read brought are tracked throughout, so that a group carrying one is
 * refused instead of sent.
 */
#include "tvx/plugin/menu_page.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/ini/number_text.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/resources.h"

namespace tvx::plugin {

namespace {

ui::ResourceSet CurrentResources() {
    if (const Plugin* p = Plugin::Current()) return p->Resources();
    return ui::DefaultResources();
}

// The plug-in's resources, with the template the entry chooses.
ui::ResourceSet PageResources(const PageEntry& entry) {
    // The set is a copy, so choosing another template module affects this page alone. The entry
    // comes in as a parameter because this runs for the base class, before entry_ exists.
    ui::ResourceSet set = CurrentResources();
    if (!entry.templateModule.empty()) set.ChooseDialog(entry.dialogId, entry.templateModule);
    return set;
}

// The bottom of the page area in the host's client coordinates: the top of
// the first control of the host below the page's top that the page's
// columns cross (the main window's bottom bar: the port box, "COM:", its
// buttons), else the host's bottom. Rules (a line a pixel or two high) are
// no controls: a page may reach to the bar's own rule.
int PageAreaBottom(const ui::Window& host, const ui::Rect& page) {
    int bottom = host.GetClientRect().bottom;
    for (const ui::Window& c : host.Children()) {
        // Dialogs among the host's children, as other pages are, must not limit the area; neither
        // must hidden controls.
        if (c.IsDialog() || !c.IsVisible()) continue;
        const ui::Rect r = c.GetRect();
        if (r.Height() <= 2) continue;
        // Touching edges do not count as crossing. For a page spanning 100 to 500, a control that
        // starts at 500 is ignored, while one that starts at 499 lowers the limit.
        if (r.top >= page.top && r.left < page.right && r.right > page.left) bottom = std::min(bottom, r.top);
    }
    return bottom;
}

bool IsSelectionKind(ui::ControlKind kind) {
    return kind == ui::ControlKind::ComboBox || kind == ui::ControlKind::CheckBox ||
           kind == ui::ControlKind::Radio;
}

// "<first>-<last>" of a list attribute; false when it is not that.
bool ParseRange(const std::string& text, int& first, int& last) {
    const std::size_t dash = text.find('-');
    // A dash in first place is refused, so a negative start never parses. "3-5" gives 3 and 5,
    // "4-4" is a range of one, and "5-3" fails; first and last are written only on success.
    if (dash == std::string::npos || dash == 0) return false;
    const std::string_view whole(text);
    const std::optional<long long> a = ini::ParseDecimalInteger(whole.substr(0, dash), 0, INT_MAX);
    const std::optional<long long> b = ini::ParseDecimalInteger(whole.substr(dash + 1), 0, INT_MAX);
    if (!a || !b || *b < *a) return false;
    first = static_cast<int>(*a);
    last = static_cast<int>(*b);
    return true;
}

}  // namespace

void ShowReadFailure() {
    const texts::WarningTexts w = texts::Warnings();
    controls::ShowMessageBox(w.warning[0], w.warnTitle, controls::kBoxNotice);
}

// ---- Entries ----

const Entries::Value& Entries::Entered(int controlId) const {
    // One shared empty value stands for controls with no entry, so the lookup can return a
    // reference without adding to the map.
    static const Value none;
    const auto it = entered.find(controlId);
    return it == entered.end() ? none : it->second;
}

std::optional<double> Entries::Number(int controlId) const { return ParseNumber(Text(controlId)); }

bool Entries::Changed(int controlId) const {
    const auto s = shown.find(controlId);
    const auto e = entered.find(controlId);
    if (s == shown.end() || e == entered.end()) return s != e;
    return !(s->second == e->second);
}

std::function<bool(const Entries&)> Sends(int command,
                                          std::function<void(hart::RequestWriter&, const Entries&)> fill) {
    // The lambda owns the fill function and builds a new request at each call, so a group can be
    // written repeatedly. A result of 1 alone counts as written.
    return [command, fill = std::move(fill)](const Entries& entries) {
        hart::RequestWriter request;
        fill(request, entries);
        return hart::SendRequest(command, request) == 1;
    };
}

ReadStep Reads(int command, std::function<bool()> keep) {
    ReadStep step;
    step.command = command;
    step.keep = std::move(keep);
    return step;
}

ReadStep ReadsBlock(std::uint8_t block, std::function<bool()> keep) {
    ReadStep step;
    step.command = kReadBlockCommand;
    step.block = block;
    step.keep = std::move(keep);
    return step;
}

ReadStep ReadsWith(int command, std::function<void(hart::RequestWriter&)> request, std::function<bool()> keep) {
    // Starts as a plain read; RunReadSequence sees the request function and sends its bytes
    // instead of an empty request.
    ReadStep step = Reads(command, std::move(keep));
    step.request = std::move(request);
    return step;
}

std::function<bool(const Entries&)> NumbersRequired(std::vector<int> controls, std::string text,
                                                    std::string caption) {
    return [controls = std::move(controls), text = std::move(text), caption = std::move(caption)](const Entries& e) {
        for (int id : controls) {
            // An unchanged field passes even when it holds no number, for instance when a failed
            // read left it blank. The first changed field without a number shows the box and fails
            // the check.
            if (!e.Changed(id) || e.Number(id)) continue;
            const Plugin* p = Plugin::Current();
            ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, ui::kMbOk | ui::kMbIconWarning);
            return false;
        }
        return true;
    };
}

// ---- The page ----

MenuPage::MenuPage(const PageEntry& entry)
    : ui::Dialog(entry.dialogId, PageResources(entry)), entry_(entry),
      section_(SectionOf(entry)) {}

MenuPage::~MenuPage() = default;

const PluginProfile& MenuPage::Profile() {
    if (const Plugin* p = Plugin::Current()) return p->Profile();
    // Without a plug-in, callers still get a reference that stays valid, to an empty profile.
    static const PluginProfile fallback{};
    return fallback;
}

hart::DeviceRecord& MenuPage::Record() { return hart::PluginTransport().Record(); }

std::string MenuPage::UnitText(int code) {
    const PluginProfile& profile = Profile();
    // A profile with a unitsFor function picks its unit table by the current record; otherwise its
    // fixed table serves.
    return std::string(hart::UnitName(code, profile.unitsFor ? profile.UnitsFor(Record()) : *profile.units));
}

std::string MenuPage::UnitText(int code, const hart::DeviceRecord& reading) {
    // The table follows the reading passed in, which need not be the shared record.
    return std::string(hart::UnitName(code, Profile().UnitsFor(reading)));
}

std::string MenuPage::Text(std::string_view key) const { return texts::GetLangText(section_, key); }

void MenuPage::ShowPage() {
    // Every other page's worker has ended (and its modes are left) before
    // this page is made: its OnInitDialog and InitPage may read the record
    // or ask the host, and nothing of this page runs beside the last
    // page's transactions.
    HideAllPages();
    // The window is created once and kept; later calls only refresh, place and show it. Creating
    // it runs OnInitDialog, so the controls are ready before Refresh fills them.
    if (!IsCreated()) {
        const Plugin* plugin = Plugin::Current();
        const ui::Window parent = plugin ? plugin->HostWindow() : ui::Window{};
        if (!Create(parent)) {
            const std::string page = std::to_string(Button()) + "." + std::to_string(Sub());
            const std::string reason = ui::MissingDialogReason(Resources(), TemplateId());
            if (plugin)
                plugin->Log("page " + page + ": dialog template " + std::to_string(TemplateId()) +
                            " does not load: " + reason);
            // The page cannot be shown; the menu goes on working.
            controls::ShowMessageBox("页面 " + page + " 无法显示 (对话框 " + std::to_string(TemplateId()) + ")\n" + reason,
                                     texts::Warnings().warnTitle, controls::kBoxNotice);
            return;
        }
    }
    // The read and the fill come before Show, so the page appears with its values in place.
    // FitPageArea follows Move because it measures from the page's position.
    Refresh();
    Move(kPagePosition.x, kPagePosition.y);
    FitPageArea();
    Show(true);
}

void MenuPage::FitPageArea() {
    const ui::Window host = Parent();
    if (host.IsNull()) return;
    const ui::Rect at = GetRect();
    // The height is taken before the first resize, since afterwards GetRect returns the shortened
    // page. Later calls can then grow the page back when the area allows.
    if (templateHeight_ == 0) templateHeight_ = at.Height();
    const int area = PageAreaBottom(host, ui::Rect{at.left, at.top, at.right, at.top + templateHeight_}) - at.top;
    // With a template height of 500 and an area of 420, the page becomes 420 high and 80 pixels
    // overflow. The lower bound of 1 keeps the clamp valid when no area is left.
    const int height = std::clamp(templateHeight_, 1, std::max(area, 1));
    if (height != at.Height()) MoveResize(ui::Rect::FromXywh(at.left, at.top, at.Width(), height));
    const int overflow = templateHeight_ - height;
    // Logged only when the page goes from fitting to overflowing, not at each showing.
    if (overflow > 0 && overflow_ == 0)
        if (const Plugin* plugin = Plugin::Current())
            plugin->Log("page " + std::to_string(Button()) + "." + std::to_string(Sub()) + ": dialog template " +
                        std::to_string(TemplateId()) + " is " + std::to_string(overflow) +
                        " pixels taller than the page area; it scrolls with the wheel");
    overflow_ = std::max(overflow, 0);
    // A shorter area (or none to spare) brings back what lies beyond it.
    if (scrolled_ > overflow_) {
        // Moves the children back down by the excess: scrolled by 80 with 30 now allowed, they
        // move by 50.
        ScrollChildren(0, scrolled_ - overflow_);
        scrolled_ = overflow_;
    }
}

bool MenuPage::OnMouseWheel(int delta, ui::Point) {
    if (overflow_ == 0 || delta == 0) return false;
    // A step away from the user shows what lies above, towards him below.
    const int next = std::clamp(scrolled_ + (delta > 0 ? -kWheelStep : kWheelStep), 0, overflow_);
    // The children move against the scroll position: going from 0 to 40 shifts them by -40. At
    // either end the clamp leaves nothing to move, yet the wheel is still taken.
    if (next != scrolled_) ScrollChildren(0, scrolled_ - next);
    scrolled_ = next;
    return true;
}

void MenuPage::Refresh() {
    // A failed read has shown its box; the fields it did not bring show
    // nothing, and their groups are not written until a read brings them.
    ReadBusy();
    FillControls();
}

int MenuPage::ReadBusy() {
    // The wait cursor stays up from the first command to the last: between
    // two commands the page looks finished, yet a click then is not taken.
    const ui::WaitCursor busy;
    // Declared after the cursor, the scope ends before the cursor is restored; both cover the
    // whole of ReadDevice and end on every return.
    const hart::ReadScope reading(hart::PluginTransport());
    return ReadDevice();
}

void MenuPage::HideForSwitch(HideRule rule) {
    if (!IsCreated()) return;
    if (rule == HideRule::ByPlacing) {
        // This rule places the page again and hides it even if it is already hidden; otherwise
        // only a visible page is touched.
        Move(kPagePosition.x, kPagePosition.y);
        Show(false);
    } else if (IsVisible()) {
        Show(false);
    }
}

void MenuPage::OnRead() {
    ReadBusy();
    FillControls();
}

void MenuPage::OnUpdate() {
    // A refused entry stays in its field for the user to correct.
    if (!ValidateInput()) return;
    // ValidateInput has collected the entries, and CountChanges collects them again before it
    // counts. After a write or a refusal, the fill below shows the record again and sets a new
    // baseline.
    if (CountChanges()) {
        WriteChanges();
    } else if (AnyChangedGroupUnread()) {
        // Only groups that would carry a value no read brought changed.
        RefuseUnread();
    }
    FillControls();
}

int MenuPage::ReadDevice() {
    // A declared sequence takes precedence over the plain command list. A page with neither has
    // nothing to read and reports success.
    if (readSequence_) return RunReadSequence(*readSequence_);
    if (readCommands_.empty()) return 1;
    return RunReadSequence(readCommands_);
}

void MenuPage::FillControls() {
    const hart::RecordProvenance<hart::DeviceRecord> known = hart::PluginTransport().Provenance();
    const FillSource source{Record(), Profile().UnitsFor(Record()), &known};
    filled_.clear();
    // All values are formatted before any control is set, so ValuesFormatted runs with the
    // complete map. When a control has several fills, the last one's value stays.
    for (const FieldFill& f : fills_) filled_[f.control] = f.format(source);
    ValuesFormatted();
    for (const FieldFill& f : fills_) {
        const FilledValue& v = filled_[f.control];
        if (!v.isSelection) {
            SetItemText(f.control, v.text);
        } else if (Item(f.control).Kind() == ui::ControlKind::ComboBox) {
            // A combo box takes the selection as a list index, while the remaining selection kinds
            // take it as a check state.
            GetCombo(f.control).SetCurSel(v.selection);
        } else {
            GetButton(f.control).SetCheck(v.selection);
        }
    }
    // Taking the baseline comes last: taken earlier, it would hold the old contents and the page's
    // own fill would look like the user's change.
    if (!groups_.empty() || !writeControls_.empty()) FinishFill();
}

bool MenuPage::ShownAsRead(int controlId) const {
    const auto it = filled_.find(controlId);
    // A control that no fill covers counts as read, because it shows nothing that could be missing
    // from the record.
    return it == filled_.end() || it->second.known;
}

bool MenuPage::CarriesUnread(const EditGroup& group) const {
    // The group's own test can refuse by itself, and knownAlone makes it the only test. Otherwise
    // an unread control matters only while unchanged: if A and B go out together and only B was
    // typed, an unread A blocks the group, but typing A as well clears it.
    if (group.known && !group.known(entries_)) return true;
    if (group.knownAlone) return false;
    for (int id : group.controls)
        if (!ShownAsRead(id) && !entries_.Changed(id)) return true;
    return false;
}

std::string MenuPage::FilledText(int controlId) const {
    const auto it = filled_.find(controlId);
    if (it == filled_.end()) return {};
    return it->second.isSelection ? std::to_string(it->second.selection) : it->second.text;
}

Entries::Value MenuPage::ControlValue(int controlId) const {
    Entries::Value v;
    const ui::Window item = Item(controlId);
    const ui::ControlKind kind = item.Kind();
    // A combo box keeps both its index and its text, so a change in either shows when values are
    // compared.
    if (kind == ui::ControlKind::ComboBox) {
        v.selection = GetCombo(controlId).GetCurSel();
        v.text = item.GetText();
    } else if (IsSelectionKind(kind)) {
        v.selection = GetButton(controlId).GetCheck();
    } else {
        v.text = item.GetText();
    }
    return v;
}

void MenuPage::SaveSettings() {
    // This is the baseline that Changed compares against. Only controls belonging to a group are
    // recorded, so a control outside the groups cannot trigger a write.
    entries_.shown.clear();
    for (const EditGroup& g : groups_)
        for (int id : g.controls) entries_.shown[id] = ControlValue(id);
}

void MenuPage::GetSettings() {
    entries_.entered.clear();
    for (const EditGroup& g : groups_)
        for (int id : g.controls) entries_.entered[id] = ControlValue(id);
}

bool MenuPage::GroupChanged(const EditGroup& g) const {
    // A group's own test replaces the comparison of its controls; it is not an addition to it.
    if (g.changed) return g.changed(entries_);
    for (int id : g.controls)
        if (entries_.Changed(id)) return true;
    return false;
}

bool MenuPage::AnyChangedGroupUnread() const {
    // Groups with a button number are left out here, as they are written through WriteGroupsOf and
    // not by the page's update.
    for (const EditGroup& g : groups_)
        if (g.button == 0 && GroupChanged(g) && CarriesUnread(g)) return true;
    return false;
}

int MenuPage::CountChangedItems() {
    // A group that would carry a value no read brought is not written, so
    // it takes no step of the progress bar.
    int count = 0;
    for (const EditGroup& g : groups_) count += g.button == 0 && GroupChanged(g) && !CarriesUnread(g) ? g.steps : 0;
    return count;
}

bool MenuPage::WriteUnlessUnread(const std::vector<int>& controls, const std::function<bool()>& send,
                                 bool& unread) {
    // Wraps the controls in a bare group, so only the per-control rule applies. The caller has
    // already asked the group's own known test.
    if (CarriesUnread(EditGroup{controls, {}})) {
        unread = true;
        return false;
    }
    // The transport counts the requests it refuses over unread values. A count that moved during
    // send tells such a refusal from an ordinary failure, which send's result alone cannot.
    const unsigned refusedBefore = hart::PluginTransport().UnreadRefusals();
    const bool written = send();
    if (hart::PluginTransport().UnreadRefusals() == refusedBefore) return written;
    // A request would have carried a value no read brought.
    unread = true;
    return false;
}

void MenuPage::WriteChanges() {
    bool failed = false;
    bool unread = false;
    for (const EditGroup& g : groups_) {
        if (g.button != 0 || !GroupChanged(g) || !g.write) continue;
        // After a failure only the groups marked for it are still tried; a refusal as unread does
        // not set failed and so does not hold back later groups.
        if (!g.evenAfterAFailure && failed) continue;
        bool refused = false;
        bool written = false;
        if (g.known && !g.known(entries_)) {
            refused = true;
        } else {
            // An empty control list passes over the per-control rule for groups whose known test
            // decides alone. The refusal count is still watched during the write.
            written = WriteUnlessUnread(g.knownAlone ? std::vector<int>{} : g.controls,
                                        [&] { return g.write(entries_); }, refused);
        }
        if (refused) {
            // Nothing sent: the box tells the read failed.
            unread = true;
            if (writeForm_ == WriteForm::StopAtFirstFailure) break;
            continue;
        }
        if (written) continue;
        failed = true;
        if (writeForm_ == WriteForm::StopAtFirstFailure) return;
    }
    // One box at most: when some groups were refused and others failed, the unread message takes
    // precedence.
    if (unread) {
        RefuseUnread();
    } else if (failed) {
        if (writeFailureBox_) {
            writeFailureBox_();
        } else {
            ShowReadFailure();
        }
    }
}

bool MenuPage::WriteGroupsOf(int button) {
    GetSettings();
    bool wrote = false;
    bool failed = false;
    for (const EditGroup& g : groups_) {
        // Button 0 marks the groups of the page's update, so asking for it writes nothing.
        if (g.button != button || button == 0 || !g.write || !GroupChanged(g)) continue;
        if (!g.evenAfterAFailure && failed) continue;
        // unreadBeforeCheck decides which message comes first when a group is both unread and
        // wrongly filled; by default the check speaks first.
        const bool refusedFirst = g.unreadBeforeCheck && CarriesUnread(g);
        if (!refusedFirst && g.check && !g.check(entries_)) return wrote;
        if (refusedFirst || CarriesUnread(g)) {
            RefuseUnread();
            return wrote;
        }
        // Set before the write, so the result says that a write was tried, not that it succeeded.
        wrote = true;
        if (!g.write(entries_)) {
            failed = true;
            continue;
        }
        // The written values become the baseline, so pressing the button again does not resend
        // them. A failed group skips this and still counts as changed.
        for (int id : g.controls) entries_.shown[id] = entries_.entered[id];
    }
    return wrote;
}

bool MenuPage::ValidateInput() {
    GetSettings();
    // Under this rule one unread changed group stops the whole update before any check. Otherwise
    // only that group is left out later.
    if (unreadRule_ == UnreadRule::RefuseUpdate && AnyChangedGroupUnread()) {
        RefuseUnread();
        return false;
    }
    for (const EditGroup& g : groups_) {
        // Unchanged groups are checked too unless they ask not to be. The first failing check ends
        // the validation, and nothing has been sent by then.
        if (g.button != 0 || !g.check || (g.checkOnlyWhenChanged && !GroupChanged(g))) continue;
        if (!g.check(entries_)) return false;
    }
    return true;
}

bool MenuPage::CountChanges() {
    GetSettings();
    const int count = CountChangedItems();
    // Progress starts only when there is something to write, with the total of the groups' steps
    // as its length.
    if (count != 0) hart::StartProgress(count);
    return count != 0;
}

void MenuPage::FinishFill() {
    SaveSettings();
    EnableWriteControls();
}

void MenuPage::EnableWriteControls() {
    // Only a value of 1 locks the page; any other value leaves the write controls enabled. This is
    // renewed at each fill because a read may change it.
    const bool writable = Record().writeProtect != 1;
    for (int id : writeControls_) Item(id).Enable(writable);
}

int MenuPage::RunReadSequence(std::span<const int> commands) {
    // The plain form of a read sequence: each command after the one before,
    // the first failure ending it with the box.
    ReadSequence sequence;
    for (int command : commands) sequence.steps.push_back(Reads(command));
    return RunReadSequence(sequence);
}

int MenuPage::RunReadSequence(const ReadSequence& sequence) {
    // What the steps' commands brought before is taken back as a whole (a
    // step the read never reaches brings nothing to show), unless each is
    // taken back only when it is sent (the read scope's rule).
    if (sequence.withdrawFirst) {
        std::vector<int> commands;
        for (const ReadStep& step : sequence.steps) commands.push_back(step.command);
        hart::PluginTransport().Withdraw(commands);
    }
    if (sequence.forget) sequence.forget();
    // Without an explicit length the bar takes one step per read, counting also the steps that
    // their condition later skips.
    hart::StartProgress(sequence.progress > 0 ? sequence.progress : static_cast<int>(sequence.steps.size()));
    bool ok = true;
    for (std::size_t k = 0; k < sequence.steps.size(); ++k) {
        // Past the steps sent whatever the result, an earlier failure ends it.
        if (!ok && k >= sequence.sentWhateverTheResult) break;
        const ReadStep& step = sequence.steps[k];
        // The condition is asked only when its step is reached, so it can depend on what earlier
        // steps brought. A skipped step is no failure.
        if (step.when && !step.when()) continue;
        bool answered = false;
        if (step.block) {
            answered = ReadBlock(*step.block, step.index) == 1;
        } else if (step.request) {
            hart::RequestWriter request;
            step.request(request);
            answered = hart::SendRequest(step.command, request) == 1;
        } else {
            // A plain command carries no data; the length is cleared so that one left by an
            // earlier request does not go out with it.
            hart::SetRequestLength(0);
            answered = hart::RunHartCommand(step.command) == 1;
        }
        // The keep function runs only after an answer, and can still turn the step into a failure
        // by returning false.
        if (answered && step.keep) answered = step.keep();
        if (!answered) ok = false;
    }
    if (!ok && sequence.failureBox) ShowReadFailure();
    return ok ? 1 : 0;
}

bool MenuPage::TemplateHas(int controlId) const {
    const ui::DialogTemplate* t = Resources().FindDialog(TemplateId());
    if (t == nullptr) return false;
    for (const ui::ControlTemplate& c : t->controls)
        if (c.id == controlId) return true;
    return false;
}

bool MenuPage::CheckOptionControl(int controlId, std::string_view what) {
    if (TemplateHas(controlId)) return true;
    // Each missing control is logged once per page object, though the call fails every time.
    if (std::find(notedMissing_.begin(), notedMissing_.end(), controlId) == notedMissing_.end()) {
        notedMissing_.push_back(controlId);
        if (const Plugin* p = Plugin::Current())
            p->Log(std::string(entry_.className) + " " + section_ + ": " + std::string(what) + " names control " +
                   std::to_string(controlId) + ", which its template " + std::to_string(TemplateId()) + " lacks");
    }
    return false;
}

controls::CColorLabel* MenuPage::Label(int controlId) {
    // Both sizes are tested because ReadDeclarations refills the ids before OnInitDialog rebuilds
    // the labels. The returned pointer is good only until that rebuild.
    for (std::size_t i = 0; i < labelIds_.size() && i < labels_.size(); ++i)
        if (labelIds_[i] == controlId) return &labels_[i];
    return nullptr;
}

void MenuPage::ReadDeclarations() {
    // Everything is cleared first, since a window created again reads its template again and would
    // otherwise double each list.
    texts_.clear();
    labelIds_.clear();
    headlines_.clear();
    combos_.clear();
    writeControls_.clear();
    editable_.clear();
    grey_.clear();
    readButton_ = updateButton_ = 0;
    const ui::DialogTemplate* t = Resources().FindDialog(TemplateId());
    if (t == nullptr) return;
    for (const ui::ControlTemplate& c : t->controls) {
        // Controls with a negative id cannot be addressed one by one, so their attributes are
        // passed over.
        if (c.id < 0) continue;
        if (const auto key = c.Value("text")) texts_.push_back({*key, c.id});
        if (const auto label = c.Value("label")) {
            labelIds_.push_back(c.id);
            if (*label == "headline") headlines_.push_back(c.id);
        }
        if (const auto list = c.Value("list")) {
            int first = 0, last = 0;
            if (ParseRange(*list, first, last)) {
                combos_.push_back({c.id, first, last});
            } else if (const Plugin* p = Plugin::Current()) {
                p->Log("dialog " + std::to_string(t->id) + ": list " + std::to_string(c.id) + " reads \"" +
                       *list + "\", not <first>-<last>");
            }
        }
        if (c.HasFlag("grey")) grey_.push_back(c.id);
        if (c.HasFlag("editable")) editable_.push_back(c.id);
        if (c.HasFlag("write")) writeControls_.push_back(c.id);
        if (const auto action = c.Value("action")) {
            if (*action == "read") readButton_ = c.id;
            if (*action == "update") updateButton_ = c.id;
        }
    }
}

bool MenuPage::OnInitDialog() {
    // Must come first: the steps below work from the lists it fills. InitPage runs last, when
    // labels, texts, lists and click handlers are in place.
    ReadDeclarations();
    skin_ = Resources().LoadBitmap(Profile().pictures.skinBitmap);
    // Fresh labels for the new window (a destroyed window took the old ones' controls).
    labels_.assign(labelIds_.size(), controls::CColorLabel());
    // The vector already has its full size, so no label moves in memory once it is attached to its
    // control.
    for (std::size_t i = 0; i < labelIds_.size(); ++i) labels_[i].SubclassDlgItem(labelIds_[i], *this);
    StyleLabels();
    LoadPageTexts();
    LoadComboLists();
    ApplyCursors();
    for (int id : grey_) Item(id).SetBkColor(kPageGrey);
    if (readButton_ != 0) OnClick(readButton_, [this] { OnRead(); });
    if (updateButton_ != 0) OnClick(updateButton_, [this] { OnUpdate(); });
    InitPage();
    return true;
}

void MenuPage::StyleLabels() {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        bool headline = false;
        for (int h : headlines_) headline = headline || h == labelIds_[i];
        labels_[i].SetBkColor(kPageGrey);
        labels_[i].SetTextColor(ui::Rgb(0, 0, 0));
        labels_[i].SetFontSize(headline ? kHeadlineFontSize : kCaptionFontSize);
    }
}

void MenuPage::LoadPageTexts() {
    for (const TextBinding& t : texts_) SetItemText(t.controlId, Text(t.key));
}

void MenuPage::LoadComboLists() {
    for (const ComboList& list : combos_) {
        ui::ComboBox combo = GetCombo(list.controlId);
        for (int k = list.first; k <= list.last; ++k)
            combo.InsertString(k - list.first, Text("IDC_LIST" + std::to_string(k)));
    }
}

void MenuPage::ApplyCursors() {
    const PagePictures& pictures = Profile().pictures;
    SetDefaultCursor(Resources().LoadCursor(pictures.pageCursor));
    if (editable_.empty()) return;
    const ui::Cursor edit = Resources().LoadCursor(pictures.editCursor);
    for (int id : editable_) SetControlCursor(id, edit);
}

void MenuPage::OnPaint(ui::Canvas& canvas) {
    if (skin_.IsNull()) {
        canvas.FillRect(GetClientRect(), kPageGrey);
        return;
    }
    canvas.StretchBitmap(skin_, GetClientRect());
}

}  // namespace tvx::plugin
