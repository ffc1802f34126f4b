// The options of the instruction pages (7.2 and 8.3) on their menu entry:
// which language section the text comes from and how many paragraphs
// (keys TEXT1..TEXTn) it has.
#pragma once

#include <string>

namespace tvx::pages {

struct ExplainOptions {
    std::string section = "USEREXPLAIN";
    int paragraphs = 8;
};

}  // namespace tvx::pages
