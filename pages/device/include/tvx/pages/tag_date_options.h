// The options of page 1.3 on its menu entry (PageEntry::options): what a
// plug-in's page says when it refuses a date. A plug-in that words it
// otherwise sets its own record on the entry:
//
//     p.SetOptions(1, 3, tvx::pages::TagDateOptions{"输入日期数据不合理!!!"});
#pragma once

#include <string>

namespace tvx::pages {

struct TagDateOptions {
    std::string dateRefusalText = "日期数据不合理!";
};

}  // namespace tvx::pages
