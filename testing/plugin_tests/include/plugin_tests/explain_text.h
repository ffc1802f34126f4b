// The text an explanation page shows: paragraphs "TEXT1" to "TEXT<n>" of a
// section of a plug-in's language file, each followed by "\r\n\r\n", and
// that once more after the paragraph `extraBreakAfter` (0: none). A missing
// paragraph fails the calling test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tvx/ini/ini.h"

namespace plugin_tests {

inline std::string ExplainText(const std::filesystem::path& language, const std::string& section, int paragraphs,
                               int extraBreakAfter = 0) {
    std::string text;
    for (int n = 1; n <= paragraphs; ++n) {
        const std::string paragraph =
            tvx::ini::ReadString(language, section, "TEXT" + std::to_string(n), "<missing>", 1024);
        EXPECT_NE(paragraph, "<missing>") << n;
        text += paragraph + "\r\n\r\n";
        if (n == extraBreakAfter) text += "\r\n\r\n";
    }
    return text;
}

}  // namespace plugin_tests
