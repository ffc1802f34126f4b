// The range flag of the linearisation page: whether a successful download
// also sets the instrument's range to the first and last standard values.
// It lives in the main program's settings file, so that it holds from one
// run of the program to the next:
//
//     <program folder>/Infor.sys
//     [TRIMPRESSTOMETER Kestrin_RP]      ; the section is the plug-in's
//     nFlag=0                            ; "0" clear, "1" ticked
//
// The flag is read as every flag a download takes from a file
// (plugin::RecordReader): a whole decimal 0 reads as clear, any other whole
// integer as ticked. A missing key, section or file reads as ticked, the
// page's default. A value that is present but no whole integer (a NUL or a
// line break inside it, "0x1", "1e0", garbage) is damaged: the flag reads as
// ticked and carries the refusal that names the file and the key.
#pragma once

#include <string>
#include <string_view>

namespace tvx::pages {

inline constexpr std::string_view kRangeFlagFile = "Infor.sys";
inline constexpr std::string_view kRangeFlagKey = "nFlag";

struct RangeFlag {
    bool ticked = true;
    // "" unless the stored value is damaged.
    std::string refusal;
};

// ProgramFolder() + "Infor.sys".
std::string RangeFlagPath();
RangeFlag ReadRangeFlag(std::string_view section);
// Writes "1" or "0" with one save of the settings file (the rest of the file
// kept); false when the file could not be written (it is then left whole).
bool WriteRangeFlag(std::string_view section, bool ticked);

}  // namespace tvx::pages
