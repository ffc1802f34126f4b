// The caption test plug-in's table, shared by the plug-in and its test.
#pragma once

#include <string_view>

namespace caption_fixture {

inline constexpr std::string_view kModelWord = "CaptionTest";
// Entry 2.2's fixed caption, entry 2.3's one longer than a sub-button's
// buffer; entry 2.4's fixed caption is empty.
inline constexpr std::string_view kFixedCaption = "固定";
inline constexpr std::string_view kLongFixedCaption =
    "一条比子按钮的缓冲区还长的固定文字，一条比子按钮的缓冲区还长的固定文字";
// What a position without a caption shows: main buttons padded, sub-buttons not.
inline constexpr std::string_view kNoMainCaption = "无";
inline constexpr std::string_view kNoSubCaption = "None";

}  // namespace caption_fixture
