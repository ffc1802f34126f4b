// The options of the instruction pages (7.2 and 8.3) on their menu entry:
// which language section the text comes from and how many paragraphs
// (keys TEXT1..TEXTn) it has, and after which paragraph one more blank line
// follows.
#pragma once

#include <optional>
#include <string>

namespace tvx::pages {

struct ExplainOptions {
    std::string section = "USEREXPLAIN";
    int paragraphs = 8;
    // The paragraph (1..paragraphs) after whose blank line one more blank
    // line follows; none by default. A number outside the paragraphs adds
    // nothing.
    std::optional<int> extraBreakAfter = std::nullopt;
};

}  // namespace tvx::pages
