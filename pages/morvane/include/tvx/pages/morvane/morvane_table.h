// The Morvane family's room: the Lumvar family's table (its damping and
// local-display page, zero trim, cancel page with the zero row, three-key
// test and decoders) with the Morvane variants of the standard pages that
// later pressure-transmitter plug-ins carry as well:
//  - menu 9 with two entries;
//  - page 1.3's date refusal "输入日期数据不合理!!!";
//  - page 2.1's 23 range units (no code 32);
//  - page 3.1 polling every 1000 ms, its graphs over statics 19135 and 19136;
//  - page 4.2's empty-value text "数据不合理 ! ! !";
//  - the popups that poll one transaction after the other, without the wait
//    cursor on closing (2.2 and the capturing pages 7.1, 8.1, 8.2), the
//    capture popup with its own template and an empty unit label;
//  - the linearity test's report (5.1) with a normal title over a bold body,
//    its print header in the section "PRINT" the Lumvar family shares, and
//    page 5.2's template with the write button "更新";
//  - page 8.1 with 3 to 15 points and the extension of measured points
//    (morvane_linear_trim_dlg.h);
//  - its templates (resource module "morvane", before "lumvar").
#pragma once

#include <string_view>
#include <vector>

#include "tvx/pages/print_header.h"
#include "tvx/plugin/profile.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::morvane {

inline constexpr std::string_view kResourceModule = "morvane";
inline constexpr const char* kDateRefusalText = "输入日期数据不合理!!!";
inline constexpr const char* kEmptyTrimValueText = "数据不合理 ! ! !";
inline constexpr int kMonitorPauseMs = 1000;
inline constexpr int kPrimaryGraphStatic = 19135;
inline constexpr int kCurrentGraphStatic = 19136;
// The range unit the family's instruments lack.
inline constexpr int kMissingRangeUnit = 32;

// The family's menu: nine main buttons with 4, 4, 1, 4, 2, 3, 2, 3, 2 entries.
std::vector<int> MenuSizes();

// The family's form of the two polling popups: the popups' forms that poll
// one transaction after the other.
popups::CaptureOptions CaptureForm();
popups::TransferOptions TransferForm();

// The family's form of pages 5.1 and 5.2: the section "PRINT" of Data.tva,
// the report's title in normal weight and its text in bold.
PrintHeaderOptions PrintHeaderForm();

// The profile of a plug-in that is the family as it stands, for the model
// word (a literal that lives as long as the program).
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::morvane
