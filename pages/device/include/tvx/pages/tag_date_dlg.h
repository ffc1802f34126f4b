// Page 1.3, the tag, descriptor, message and date page: reads them with
// commands 12, 13 and 16 and writes what changed with 18 (tag, descriptor
// and date together), 19 (final assembly number) and 17 (message), in this
// order, stopping quietly at the first failure.
//
// Its own code: the checks before anything is counted, in this order:
// month 1 to 12, day 1 to 31, year 1900 to 2155 (each a number of digits;
// an empty field is refused), with the date text of its entry's
// TagDateOptions; then the final assembly number 0 to 16777215 ("装配代码不合理!").
// Day and month are not checked against each other. A family's form
// (TagDateOptions) may leave the year's range open, word the refusals by
// language keys and read otherwise; a template without the descriptor
// field writes the descriptor back as last read. A form with the date in
// lists (TagDateLists) checks only the assembly number and writes tag,
// assembly number and date each on its own.
#pragma once

#include <optional>
#include <string>

#include "tvx/plugin/menu_page.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages {

class CTagDateDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19003;
    static constexpr int kTagId = 19007;
    static constexpr int kFinalAssemblyId = 19008;
    static constexpr int kYearId = 19009;
    static constexpr int kDescriptorId = 19010;
    static constexpr int kMessageId = 19011;
    static constexpr int kMonthId = 19012;
    static constexpr int kDayId = 19013;
    static constexpr const char* kAssemblyRefusalText = "装配代码不合理!";
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2155;   // the year byte's last value

    explicit CTagDateDlg(const plugin::PageEntry& entry);

    // The digits of `text` as a number (blanks around it allowed); nothing
    // for an empty text, any other character or more than eight digits.
    static std::optional<long> DigitsOf(const std::string& text);

protected:
    bool ValidateInput() override;
    // The date lists of the entry's form are the template's.
    void InitPage() override;

private:
    // The entry's refusal box (a plain box with one OK button and no
    // caption unless the entry says otherwise); false (the update is refused).
    bool Refuse(const plugin::PageText& text);
    // The assembly number's group, 19 with the entered number.
    static plugin::EditGroup AssemblyGroup();
    // Fills and groups of the form with the date in lists.
    void SetListForm(const TagDateLists& lists);
};

}  // namespace tvx::pages
