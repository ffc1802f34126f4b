// Page 7.1 of the vortex room: the standard user calibration
// (pages/usertrim) in two forms, each sending and showing its values as
// typed or read, without a unit conversion.
//
//  - The vortex form (UserTrimForm, on the room's template): 2 to 5 points,
//    each a vortex frequency (captured with the popup's variables form in
//    mode 250) and the correction factor the instrument applies at it; the
//    factors are not tested for a run; the fast-entry group shows "NULL"
//    and stays disabled; a read-back of an instrument without user
//    calibration shows its five points read-only; the point file keeps the
//    five factors under "DEMARCATEFLUX00" to "04" (05 to 15 empty); the
//    cancel button 19074 asks twice and ends with a notice.
//  - The float form (FloatUserTrimForm, on the float flowmeter's template):
//    eleven points of a collected value (device variable 4) and a
//    calibration flow in percent; the count list's one item "11" (no
//    selection counts as 10); the spread limits "100" and "0" beside "%";
//    a read-back reads up to 16 points and shows the first eleven, always
//    selecting "11"; the point file keeps the eleven flows under 00 to 10;
//    no cancel button.
//
// Both show the medium in 19007 by flow mode and read on showing 15, 144
// for the gas page and 144 for the page of the instrument's flow mode (one
// box after a failure; the page is shown whatever).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tvx/plugin/profile.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::vortex {

inline constexpr const char* kUserTrimTooManyPointsText = "校准点数不合理!";
inline constexpr const char* kUserTrimCancelQuestion = "警告: 确定要取消用户校准吗？";
inline constexpr const char* kUserTrimCancelAgainQuestion = "警告: 请再次确定要取消用户校准吗？";
inline constexpr const char* kUserTrimCancelCaption = "警告";
inline constexpr const char* kUserTrimCancelledText = "提示: 清除用户校准标志成功!";
inline constexpr const char* kUserTrimCancelledCaption = "提示";
inline constexpr int kUserTrimCancelButton = 19074;
inline constexpr int kUserTrimMediumField = 19007;

// "液体" for flow modes 0 and 1, "气体" for 2 and 3, else "未知".
std::string UserTrimMediumText(std::uint8_t flowMode);

// What showing page 7.1 reads: 15, then 144 for page 1 and 144 for the
// flow mode the answers left (sent after a failed first 144 too).
std::vector<UserTrimShowRead> UserTrimShowReads();

UserTrimOptions UserTrimForm();
UserTrimOptions FloatUserTrimForm();

// Entry 7.1 of a profile of the room: the standard page with `options`,
// in section "IDD_DIALOG7_1_001", hidden while visible.
void SetUserTrimPage(plugin::PluginProfile& p, UserTrimOptions options);

}  // namespace tvx::pages::vortex
