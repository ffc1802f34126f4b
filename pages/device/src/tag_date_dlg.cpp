/*
 * Reads and changes the tag, date, final assembly number and, in the typed form, the descriptor
 * and message. The constructor sets up one of two forms: typed date fields, or three drop-down
 * lists through SetListForm. In both, the fills turn the record into what the controls show and
 * the edit groups turn the entries back into commands 18, 19 and 17. ValidateInput has to pass
 * before the typed groups send, since they convert the digits without reporting an error. The date
 * bytes run day, month, year less 1900 in both directions.
 */
#include "tvx/pages/tag_date_dlg.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using namespace plugin;
using plugin::PageText;

namespace {

// HART packs four characters into three bytes, so these lengths are multiples of four: 8
// characters take 6 bytes, 16 take 12 and 32 take 24.
constexpr std::size_t kTagChars = 8;
constexpr std::size_t kDescriptorChars = 16;
constexpr std::size_t kMessageChars = 32;
// The largest value of three bytes, which is what command 19 carries.
constexpr long kMaxAssembly = 16777215;
// The largest number of the eight digits a date field may hold.
constexpr long kMaxYearText = 99999999;

// "%02d" of a date byte (plus `offset`), cut to `chars` characters.
FieldFormat DateOf(std::size_t index, int offset, std::size_t chars) {
    return [index, offset, chars](const FillSource& s) {
        if (!s.Known(s.record.date)) return UnreadValue();
        char text[16];
        std::snprintf(text, sizeof text, "%02d", s.record.date[index] + offset);
        std::string shown(text);
        // A month byte of 123 would print three digits and is shown as 12. The year is not cut:
        // 1900 + 255 is 2155, four digits.
        if (shown.size() > chars) shown.resize(chars);
        return FilledValue{shown};
    };
}

// Keeps the lowest eight bits, so 300 becomes 44. The step through unsigned long gives negative
// values a defined result too: -1 becomes 255.
std::uint8_t Low8(long value) { return static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFF); }

}  // namespace

CTagDateDlg::CTagDateDlg(const PageEntry& entry) : MenuPage(entry) {
    const TagDateOptions& options = entry.options.Get<TagDateOptions>();
    SetReadCommands(options.readCommands);
    SetWriteForm(WriteForm::StopAtFirstFailure);
    // The read commands and write form above hold for both forms. The list form brings its own
    // fills and groups, so the typed ones below must not be set after it.
    if (options.dateLists) {
        SetListForm(*options.dateLists);
        return;
    }
    // A template without the descriptor field sends back the descriptor as
    // last read, never an empty one.
    const bool descriptorField = TemplateHas(kDescriptorId);
    // Date bytes 5, 3, 124 appear as day 05, month 03 and year 2024.
    SetFills({
        {kTagId, RecordTextOf(&DeviceRecord::tag, kTagChars)},
        {kFinalAssemblyId, Id24Of(&DeviceRecord::finalAssembly)},
        {kYearId, DateOf(2, 1900, 4)},
        {kMonthId, DateOf(1, 0, 2)},
        {kDayId, DateOf(0, 0, 2)},
        {kDescriptorId, RecordTextOf(&DeviceRecord::descriptor, kDescriptorChars)},
        {kMessageId, RecordTextOf(&DeviceRecord::message, kMessageChars)},
    });
    // ValidateInput has accepted every number below before anything is sent.
    SetEditGroups({
        {{kTagId, kDescriptorId, kYearId, kMonthId, kDayId},
         Sends(18,
               [descriptorField](hart::RequestWriter& r, const Entries& e) {
                   r.Packed(e.Text(kTagId), kTagChars);
                   if (descriptorField) {
                       r.Packed(e.Text(kDescriptorId), kDescriptorChars);
                   } else {
                       r.RecordPacked(Record().descriptor, kDescriptorChars);
                   }
                   // Day, month, year is the order of the date bytes in the record as well. A
                   // typed 2024 goes out as 124.
                   r.Byte(Low8(DigitsOf(e.Text(kDayId)).value_or(0)));
                   r.Byte(Low8(DigitsOf(e.Text(kMonthId)).value_or(0)));
                   r.Byte(Low8(DigitsOf(e.Text(kYearId)).value_or(kFirstYear) - kFirstYear));
               })},
        AssemblyGroup(),
        {{kMessageId},
         Sends(17, [](hart::RequestWriter& r, const Entries& e) { r.Packed(e.Text(kMessageId), kMessageChars); })},
    });
}

// Shared by both forms, so the bound that ValidateInput puts on the number applies to each.
EditGroup CTagDateDlg::AssemblyGroup() {
    return {{kFinalAssemblyId}, Sends(19, [](hart::RequestWriter& r, const Entries& e) {
                r.U24(static_cast<std::uint32_t>(DigitsOf(e.Text(kFinalAssemblyId)).value_or(0)));
            })};
}

void CTagDateDlg::SetListForm(const TagDateLists& lists) {
    const auto listOf = [](std::size_t index, int first, int items) -> FieldFormat {
        return [index, first, items](const FillSource& s) {
            if (!s.Known(s.record.date)) return UnreadValue(true);
            FilledValue v;
            v.isSelection = true;
            // With firstYearByte 100 and 31 items, year byte 124 selects item 24 and 130 the last
            // one, item 30. Bytes 99 and 131 fall outside and select nothing.
            const int position = s.record.date[index] - first;
            v.selection = position >= 0 && position < items ? position : -1;
            return v;
        };
    };
    constexpr int kMonths = 12, kDays = 31;
    SetFills({
        {kTagId, RecordTextOf(&DeviceRecord::tag, kTagChars)},
        {kFinalAssemblyId, Id24Of(&DeviceRecord::finalAssembly)},
        {lists.yearList, listOf(2, lists.firstYearByte, lists.years)},
        {lists.monthList, listOf(1, 1, kMonths)},
        {lists.dayList, listOf(0, 1, kDays)},
    });
    // The tag, the descriptor as last read and a date; a list without a
    // selection gives its part as last read.
    const auto sendTag = [](hart::RequestWriter& r, const std::string& tag, const std::array<std::uint8_t, 3>& date) {
        r.Packed(tag, kTagChars).RecordPacked(Record().descriptor, kDescriptorChars);
        for (std::uint8_t b : date) r.Byte(b);
    };
    SetEditGroups({
        {{kTagId}, Sends(18, [sendTag](hart::RequestWriter& r, const Entries& e) {
             // The tag travels with the whole date in command 18, so this request depends on a
             // date that was read.
             r.Requires(Record().date);
             sendTag(r, e.Text(kTagId), Record().date);
         })},
        AssemblyGroup(),
        {{lists.yearList, lists.monthList, lists.dayList},
         Sends(18, [sendTag, lists](hart::RequestWriter& r, const Entries& e) {
             // Starts from the date as read, and each list with a selection replaces its own byte.
             // From 5, 3, 124, day item 9 alone gives 10, 3, 124 and sets asRead.
             std::array<std::uint8_t, 3> date = Record().date;
             bool asRead = false;   // a part of the date goes back as read
             const auto chosen = [&e, &date, &asRead](int list, std::size_t index, int first) {
                 const int selection = e.Selection(list);
                 if (selection >= 0) {
                     // The reverse of listOf: year item 24 with first byte 100 gives 124 again.
                     date[index] = Low8(selection + first);
                 } else {
                     asRead = true;
                 }
             };
             chosen(lists.dayList, 0, 1);
             chosen(lists.monthList, 1, 1);
             chosen(lists.yearList, 2, lists.firstYearByte);
             // Needed when at least one list has no selection. Three chosen items make up a full
             // date, so no earlier read of it is required.
             if (asRead) r.Requires(Record().date);
             sendTag(r, e.Text(kTagId), date);
         })},
    });
}

void CTagDateDlg::InitPage() {
    const std::optional<TagDateLists>& lists = Entry().options.Get<TagDateOptions>().dateLists;
    if (!lists) return;
    // These ids come from the entry's options and not from the page's own constants, so each is
    // checked against the page here.
    for (int id : {lists->yearList, lists->monthList, lists->dayList}) CheckOptionControl(id, "the date lists");
}

// Blanks and tabs around the digits are ignored, so " 12 " gives 12. Empty text, a sign, a decimal
// point or a blank between digits gives nullopt.
std::optional<long> CTagDateDlg::DigitsOf(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    // Eight digits reach 99999999 at most, which fits a 32-bit long, so the sum below cannot
    // overflow. Leading zeros count towards the eight.
    if (end - begin > 8) return std::nullopt;
    long value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The result is false in every case, so ValidateInput can show the box and refuse in one return
// statement.
bool CTagDateDlg::Refuse(const PageText& text) {
    const TagDateOptions& options = Entry().options.Get<TagDateOptions>();
    const Plugin* p = Plugin::Current();
    // The box belongs to the plug-in's host window, or to this page's window when there is no
    // current plug-in.
    ShowPageBox({text, options.refusalCaption, options.refusalIcon, options.refusalBox}, Section(),
                p ? p->HostWindow() : GetWindow());
    return false;
}

// Checks month, day, year and assembly number in that order and stops at the first refusal, so the
// user sees one box at a time.
bool CTagDateDlg::ValidateInput() {
    GetSettings();
    const Entries& e = CurrentEntries();
    const TagDateOptions& options = Entry().options.Get<TagDateOptions>();
    const PageText dateText =
        options.dateRefusal.Empty() ? PageText::Literal(options.dateRefusalText) : options.dateRefusal;
    const PageText assemblyText =
        options.assemblyRefusal.Empty() ? PageText::Literal(kAssemblyRefusalText) : options.assemblyRefusal;
    const auto inRange = [this, &e](int id, long first, long last) {
        // A field no read brought and the user left empty goes nowhere (its
        // group is not written).
        if (!ShownAsRead(id) && !e.Changed(id)) return true;
        // A field that was read and then emptied is refused here, because DigitsOf finds no number
        // in it. Both bounds are inclusive.
        const std::optional<long> v = DigitsOf(e.Text(id));
        return v && *v >= first && *v <= last;
    };
    // The list form has no typed date fields, which leaves the assembly number as its one check.
    if (!options.dateLists) {
        if (!inRange(kMonthId, 1, 12)) return Refuse(dateText);
        if (!inRange(kDayId, 1, 31)) return Refuse(dateText);
        // Without the year's check it still has to be a number the date byte holds.
        if (!inRange(kYearId, options.checkYear ? kFirstYear : 0, options.checkYear ? kLastYear : kMaxYearText))
            return Refuse(dateText);
    }
    if (!inRange(kFinalAssemblyId, 0, kMaxAssembly)) return Refuse(assemblyText);
    return true;
}

}  // namespace tvx::pages
