// The options of page 1.3 on its menu entry (PageEntry::options): what a
// plug-in's page says when it refuses a date. A plug-in that words it
// otherwise sets its own record on the entry:
//
//     p.SetOptions(1, 3, tvx::pages::TagDateOptions{"输入日期数据不合理!!!"});
//
// A family's form may give its refusals as language keys with a caption
// key, in its own box, and read otherwise.
#pragma once

#include <string>
#include <vector>

#include "tvx/plugin/page_text.h"

namespace tvx::pages {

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
};

}  // namespace tvx::pages
