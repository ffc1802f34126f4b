// Texts the pages of menu 2 show that are not in the language files.
#pragma once

namespace tvx::pages {

// An empty or non-numeric value: nothing is written.
inline constexpr const char* kUnreasonableValueText = "数据不合理 ! ! !";
inline constexpr const char* kUnreasonableValueCaption = "警告";

}  // namespace tvx::pages
