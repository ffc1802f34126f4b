// A test plug-in derived from the pressure family's table: two entries take
// fixture pages of its own (1.2 and 2.1), the rest of the table stays as it
// is (page 1.1 is the shared device information page), and its language
// files override one shared text. Shared by the plug-in and its test.
#pragma once

#include <string_view>

namespace derived_fixture {

inline constexpr std::string_view kModelWord = "DerivedTest";
// The plug-in's own resource module (templates registered when it loads).
inline constexpr std::string_view kResourceModule = "derived_fixture";

// The fixture pages replacing entries 1.2 and 2.1: their templates, the
// caption they show (key "IDC_STATIC1" of their section) and the command
// each reads when shown.
inline constexpr int kPollPageTemplate = 29002;
inline constexpr int kRangePageTemplate = 29006;
inline constexpr int kCaptionId = 19020;
inline constexpr int kPollPageCommand = 12;
inline constexpr int kRangePageCommand = 15;

// The one shared text the plug-in overrides: page 1.1's headline.
inline constexpr std::string_view kOverriddenSection = "IDD_DIALOG1_1";
inline constexpr std::string_view kOverriddenKey = "IDC_STATIC1";
inline constexpr std::string_view kOverrideChinese = "派生编号：";
inline constexpr std::string_view kOverrideEnglish = "Derived No.:";

}  // namespace derived_fixture
