// The range flag of the linearisation page: whether a successful download
// also sets the instrument's range to the first and last standard values.
// It lives in the main program's settings file, so that it holds from one
// run of the program to the next:
//
//     <program folder>/Infor.sys
//     [TRIMPRESSTOMETER Kestrin_RP]      ; the section is the plug-in's
//     nFlag=0                            ; "0" clear, "1" ticked
//
// Only the exact text "0" reads as clear; anything else, a missing key or
// file among them, reads as ticked.
#pragma once

#include <string>
#include <string_view>

namespace tvx::pages {

inline constexpr std::string_view kRangeFlagFile = "Infor.sys";
inline constexpr std::string_view kRangeFlagKey = "nFlag";

// ProgramFolder() + "Infor.sys".
std::string RangeFlagPath();
// True (ticked) unless the flag reads exactly "0".
bool ReadRangeFlag(std::string_view section);
// Writes "1" or "0" with one save of the settings file (the rest of the file
// kept); false when the file could not be written (it is then left whole).
bool WriteRangeFlag(std::string_view section, bool ticked);

}  // namespace tvx::pages
