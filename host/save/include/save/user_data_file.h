// The user configuration file (".tva") and the online save that writes it.
//
// The file is INI text with one section "UserData" of 27 keys in a fixed
// order, filled from the main program's device record after a fresh read of
// the instrument. The offline plug-in reads it back and downloads it.
//
// The online save reads first and writes last: the file is written only when
// every command of the read succeeded, as a whole, through a temporary file
// and a rename. A failed read, a cancelled dialog or a failed write never
// empties or damages a file that is already there.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/ini/ini.h"

namespace tvx::save {

inline constexpr std::string_view kUserDataSection = "UserData";
inline constexpr std::size_t kUserDataKeyCount = 27;

// The keys of section "UserData", in file order.
const std::array<std::string_view, kUserDataKeyCount>& UserDataKeys();

struct UserDataEntry {
    std::string key;
    std::string value;
    bool operator==(const UserDataEntry&) const = default;
};

// "%d-%02d-%02d" of year byte + 1900, month, day (bytes day, month, year).
std::string FormatUserDataDate(const std::array<std::uint8_t, 3>& date);

// The 27 entries for a record; `maker` and `model` are the device-table names
// of the instrument ("Not Found" when the table has none).
std::vector<UserDataEntry> UserDataEntries(const hart::HostDeviceRecord& record,
                                           std::string_view maker, std::string_view model);

// Writes a whole file: section "UserData" with `entries` in their order and
// nothing else, replacing any file at `path` only once the new text is
// complete on disk (temporary file in the same folder, then a rename).
ini::IniStatus WriteUserDataFile(const std::filesystem::path& path,
                                 const std::vector<UserDataEntry>& entries);

// True when a new file can be made in the folder of `path` (the save's own
// temporary file is made and removed again, so one a kill leaves behind goes
// as the save's do; `path` itself is not touched).
bool CanWriteBeside(const std::filesystem::path& path);

// What the online save reads: the progress steps it announces and the
// commands after command 0, in order, none with request data.
struct SaveReadPlan {
    int progressSteps = 0;
    std::vector<int> commands;
};
// Manufacturer 0x85 with device type 9 or 10 has no command 128.
SaveReadPlan OnlineSaveReadPlan(std::uint8_t manufacturerId, std::uint8_t deviceType);

// Texts of the road.
inline constexpr std::string_view kOfflineText = "处于离线状态，不能进行此操作 ! ! !";
inline constexpr std::string_view kCommandFailedText = "命令发送失败!!!";
inline constexpr std::string_view kWriteFailedText = "文件保存失败!!!";

// What the online save needs of the main window and the transport.
class OnlineSaveHost {
public:
    virtual ~OnlineSaveHost() = default;
    // A device found by a search is open.
    virtual bool DeviceOpen() = 0;
    // The save dialog; the chosen path, or nullopt when it was cancelled.
    virtual std::optional<std::filesystem::path> AskSavePath() = 0;
    // The standard message box.
    virtual void ShowMessage(std::string_view text) = 0;
    // The transport (SetHartRequest, SendHartCommand, SetProgressSteps).
    virtual void ClearRequest() = 0;
    virtual bool SendCommand(int command) = 0;
    virtual void SetProgressSteps(int steps) = 0;
    // The host record as the last answers left it.
    virtual hart::HostDeviceRecord Record() = 0;
    // Device-table names of an instrument.
    virtual std::string MakerName(std::uint8_t manufacturerId, std::uint8_t deviceType) = 0;
    virtual std::string ModelName(std::uint8_t manufacturerId, std::uint8_t deviceType) = 0;
};

enum class OnlineSaveResult {
    Offline,        // no device open: the offline message
    Cancelled,      // the dialog was cancelled: nothing sent
    CannotCreate,   // no file can be made there: nothing sent
    CommandFailed,  // a read failed: the failure message, the file untouched
    WriteFailed,    // the read succeeded, the file could not be written
    Saved,
};
std::string_view OnlineSaveResultName(OnlineSaveResult result);

// The file of an online save: the save dialog, then a check that a file can
// be made in the chosen folder. Nothing is written yet: the file is written
// whole by WriteUserData once every read succeeded, so a failed read never
// empties a file. Nullopt, with `refused` set, when the dialog was cancelled
// (Cancelled) or no file can be made there (CannotCreate, after the
// write-failure message).
std::optional<std::filesystem::path> CreateUserDataFile(OnlineSaveHost& host, OnlineSaveResult& refused);

// Writes the 27 values of the host record into `path` as a whole file;
// false, after the write-failure message, when it cannot be written.
bool WriteUserData(OnlineSaveHost& host, const std::filesystem::path& path);

// The "在线保存" command of the file menu.
OnlineSaveResult RunOnlineSave(OnlineSaveHost& host);

}  // namespace tvx::save
