// The fixed byte pairs of the guarded device-specific requests, kept as
// settings of the program folder so that a site can change them without a
// new build. The main program, every plug-in and the simulated instruments
// read the same file:
//
//     <program folder>/Keys.ini
//     [REQUEST KEYS]
//     RequestGuard=5A 5A     ; begins every guarded request (its first byte
//                            ; is also the marker of the ADC configuration)
//     CopyGuard=C3 3C        ; bytes 3 and 4 of the calibration-data copy records 49 and 50
//     ExcitationWriteKey=55  ; param1 of every excitation write (block 16)
//     FenrowGuard=6A A6      ; begins the guarded requests of the Fenrow instrument's own commands
//     VortexParameterByte=B7 ; byte 3 of every write of the vortex sensor's working parameters (149, parameter 17)
//     WriteLockCode=6C       ; the code byte that sets write protection (145, parameter 153)
//     WriteReleaseCode=9D    ; the code byte that releases it
//
// A missing file or key gives the default below; an entry that is not two
// bytes (hexadecimal, "A5 5A", "0xA5,0x5A"), or for a single key not one
// byte, or one that may not be whole (split by a line break, on the last
// line of a file cut short), is refused with a message on
// standard error and the default is used.
//
// The settings are read once per library copy (each plug-in has its own)
// at the first use, or again by LoadRequestKeys: the plug-in framework calls
// it when the main program hands over the transport, tavrix-sim with the
// folder it is given.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::hart {

using KeyPair = std::array<std::uint8_t, 2>;

inline constexpr std::string_view kKeysFile = "Keys.ini";
inline constexpr std::string_view kKeysSection = "REQUEST KEYS";
inline constexpr std::string_view kRequestGuardKey = "RequestGuard";
inline constexpr std::string_view kCopyGuardKey = "CopyGuard";
inline constexpr std::string_view kExcitationWriteKeyKey = "ExcitationWriteKey";
inline constexpr std::string_view kFenrowGuardKey = "FenrowGuard";
inline constexpr std::string_view kVortexParameterByteKey = "VortexParameterByte";
inline constexpr std::string_view kWriteLockCodeKey = "WriteLockCode";
inline constexpr std::string_view kWriteReleaseCodeKey = "WriteReleaseCode";

struct RequestKeys {
    KeyPair requestGuard{0x5A, 0x5A};
    KeyPair copyGuard{0xC3, 0x3C};
    std::uint8_t excitationWriteKey = 0x55;
    KeyPair fenrowGuard{0x6A, 0xA6};
    std::uint8_t vortexParameterByte = 0xB7;
    std::uint8_t writeLockCode = 0x6C;
    std::uint8_t writeReleaseCode = 0x9D;
    // One text per refused entry (the default stands in its place).
    std::vector<std::string> problems;
};

// Two bytes from "A5 5A", "a5,5a", "0xA5 0x5A"; false for anything else.
bool ParseKeyPair(std::string_view text, KeyPair& out);
// One byte from "3C", "0x3c"; false for anything else.
bool ParseKeyByte(std::string_view text, std::uint8_t& out);
// "A5 5A".
std::string FormatKeyPair(const KeyPair& pair);

// The settings of `folder`/Keys.ini, without touching the loaded ones.
RequestKeys ReadRequestKeys(const std::filesystem::path& folder);

// Reads the settings of `folder` (default: tvx::texts::ProgramFolder()) and
// makes them the ones RequestGuard(), CopyGuard(), ExcitationWriteKey(),
// FenrowGuard() and the single-byte codes below answer; the problems go
// to standard error. Returns what was loaded.
RequestKeys LoadRequestKeys();
RequestKeys LoadRequestKeys(const std::filesystem::path& folder);

// The loaded settings (loaded from the program folder at the first call).
KeyPair RequestGuard();
KeyPair CopyGuard();
std::uint8_t ExcitationWriteKey();
KeyPair FenrowGuard();
std::uint8_t VortexParameterByte();
std::uint8_t WriteLockCode();
std::uint8_t WriteReleaseCode();

}  // namespace tvx::hart
