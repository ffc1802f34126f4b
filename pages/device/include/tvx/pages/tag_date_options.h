// The options of page 1.3 on its menu entry (PageEntry::options): what a
// plug-in's page says when it refuses a date. A plug-in that words it
// otherwise sets its own record on the entry:
//
//     p.SetOptions(1, 3, tvx::pages::TagDateOptions{"输入日期数据不合理!!!"});
//
// A family's form may give its refusals as language keys with a caption
// key, in its own box, and read otherwise, and may take the date in three
// drop-down lists (TagDateLists).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tvx/plugin/page_text.h"

namespace tvx::pages {

// The date chosen in three drop-down lists of the page's template in place
// of the typed fields: item i of the year list is year byte firstYearByte + i
// (`years` items), of the month and day lists month and day i + 1. A date
// byte outside a list's items shows no selection. The tag, the assembly
// number and the date are then three changes of their own, written in this
// order: 18 with the entered tag and the date as last read, 19, then 18
// with the entered tag and the chosen date; a list without a selection
// sends its part of the date as last read. Nothing checks the date.
struct TagDateLists {
    int yearList = 19018;
    int monthList = 19019;
    int dayList = 19032;
    int firstYearByte = 100;
    int years = 31;
};

struct TagDateOptions {
    std::string dateRefusalText = "日期数据不合理!";
    // The date refusal in place of dateRefusalText, and the assembly-number
    // refusal in place of "装配代码不合理!" (empty: those).
    plugin::PageText dateRefusal{};
    plugin::PageText assemblyRefusal{};
    // The refusals' caption (empty: none), icon and box.
    plugin::PageText refusalCaption{};
    unsigned refusalIcon = 0;
    plugin::BoxForm refusalBox = plugin::BoxForm::System;
    // Whether the year must lie within 1900 to 2155.
    bool checkYear = true;
    // What the page reads (one progress step each, no request data).
    std::vector<int> readCommands = {12, 13, 16};
    // The date in lists (empty: the typed year, month and day fields).
    std::optional<TagDateLists> dateLists{};
};

}  // namespace tvx::pages
