/*
 * Turns the host's device record into the key and value pairs of the user file and runs the online
 * save around it. A save passes a fixed row of gates: device open, path chosen, folder writable,
 * all commands answered. Only then is the record turned into text and written, so a stop at an
 * earlier gate leaves the target file as it was. Command 0 goes first because its answer decides
 * which commands follow. The message for a refusal is shown where the refusal is found, so callers
 * only pass the result on.
 */
#include "save/user_data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tvx/hart/codecs.h"
#include "tvx/hart/units.h"

namespace tvx::save {

namespace {

// Paired by position with the values in UserDataEntries: a key moved here must be moved there too,
// or values land under the wrong names without a compile error.
constexpr std::array<std::string_view, kUserDataKeyCount> kKeys = {
    "Manufacture", "Device",     "PreNum",     "CommonCmdVer", "SpecialCmdVer", "SoftwareVer",
    "HardwareVer", "DeviceNo",   "Message",    "StationTag",   "Describe",      "Date",
    "SensorNo",    "SensorUnit", "SensorHigh", "SensorLow",    "SensorSpan",    "Alarm",
    "Function",    "MasterUnit", "MasterHigh", "MasterLow",    "Damping",       "Protect",
    "FinialNo",    "MODULE",     "RANGE_CODE"};

// Stops at the first zero byte or at the end of the field, so a field filled to its last character
// needs no terminator. Trailing blanks are kept.
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field.data(), n);
}

std::string Number(unsigned value) { return std::to_string(value); }

// A file line cannot hold a line break: a table text whose "\n" the reader
// expanded gets its two characters back, so the reader expands it again.
std::string OneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A carriage return is dropped, so a CR LF pair in a name becomes just the two characters
        // of the escape.
        if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

}  // namespace

const std::array<std::string_view, kUserDataKeyCount>& UserDataKeys() { return kKeys; }

std::string FormatUserDataDate(const std::array<std::uint8_t, 3>& date) {
    char text[32];
    // The widths are minimums and nothing is checked: {15, 6, 108} gives 2008-06-15, and a zero
    // month or day prints as 00. The longest text, 2155-255-255, fits the buffer easily.
    std::snprintf(text, sizeof text, "%d-%02d-%02d", date[2] + 1900, date[1], date[0]);
    return text;
}

std::vector<UserDataEntry> UserDataEntries(const hart::HostDeviceRecord& r, std::string_view maker,
                                           std::string_view model) {
    // In the order of kKeys. Both version numbers and Alarm are fixed texts that do not depend on
    // the record. MasterUnit takes pvUnit, not rangeUnit, although the two range limits follow it.
    const std::array<std::string, kUserDataKeyCount> values = {
        OneLine(maker),
        OneLine(model),
        Number(r.preambleCount),
        Number(r.universalRevision),
        Number(r.deviceRevision),
        "1.0",
        "1.0",
        Number(hart::Id24(r.deviceId)),
        FieldText(r.message),
        FieldText(r.tag),
        FieldText(r.descriptor),
        FormatUserDataDate(r.date),
        Number(hart::Id24(r.sensorSerial)),
        Number(r.sensorLimitUnit),
        hart::FormatFloat(r.sensorUpperLimit, 3),
        hart::FormatFloat(r.sensorLowerLimit, 3),
        hart::FormatFloat(r.sensorMinSpan, 3),
        "0",
        std::string(hart::TransferFunctionName(r.transferFunction)),
        Number(r.pvUnit),
        hart::FormatFloat(r.upperRange, 3),
        hart::FormatFloat(r.lowerRange, 3),
        hart::FormatFloat(r.damping, 3),
        r.writeProtect != 0 ? "1" : "0",
        Number(hart::Id24(r.finalAssembly)),
        Number(r.cmd128Bytes[11]),
        Number(r.cmd128Bytes[12]),
    };
    std::vector<UserDataEntry> entries;
    entries.reserve(kUserDataKeyCount);
    for (std::size_t i = 0; i < kUserDataKeyCount; ++i)
        entries.push_back({std::string(kKeys[i]), values[i]});
    return entries;
}

ini::IniStatus WriteUserDataFile(const std::filesystem::path& path,
                                 const std::vector<UserDataEntry>& entries) {
    ini::IniDocument doc;
    for (const UserDataEntry& e : entries) {
        const ini::IniStatus status = doc.Set(kUserDataSection, e.key, e.value);
        // The document exists only in memory until Save, so an entry that is refused here returns
        // before the disk is touched.
        if (status != ini::IniStatus::Ok) return status;
    }
    return doc.Save(path);
}

namespace {

// Earlier versions probed with ".tva-probe-XXXXXX" files: one of this user's
// a minute old is what a kill left, cleared as the engine clears its own.
void RemoveOldProbes(const std::filesystem::path& folder) {
    constexpr std::string_view kOldProbe = ".tva-probe-";
    // A bare file name has an empty parent path, which stands for the current folder.
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    const std::time_t limit = std::time(nullptr) - 60;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        // The name must be the prefix plus exactly six characters, 17 in all, so a user's file
        // that merely begins the same way is left alone.
        if (name.size() != kOldProbe.size() + 6 || name.substr(0, kOldProbe.size()) != kOldProbe) continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // The link itself is examined, not its target, so a symbolic link never counts as a
        // regular file here. A file exactly 60 seconds old still stays. The result of the removal
        // is ignored, because this cleanup must not stop a save.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < limit) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

bool CanWriteBeside(const std::filesystem::path& path) {
    RemoveOldProbes(path.parent_path());
    // The namespace is needed: without it the function would call itself.
    return ini::CanWriteBeside(path);
}

SaveReadPlan OnlineSaveReadPlan(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    // The step count must match the length of the list, because the progress bar counts successful
    // commands. Command 0 is not part of it.
    if (manufacturerId == 0x85 && (deviceType == 9 || deviceType == 10))
        return {6, {12, 13, 14, 15, 16, 1}};
    return {7, {12, 13, 128, 14, 15, 16, 1}};
}

std::string_view OnlineSaveResultName(OnlineSaveResult result) {
    switch (result) {
        case OnlineSaveResult::Offline: return "offline";
        case OnlineSaveResult::Cancelled: return "cancelled";
        case OnlineSaveResult::CannotCreate: return "cannot create";
        case OnlineSaveResult::CommandFailed: return "command failed";
        case OnlineSaveResult::WriteFailed: return "write failed";
        case OnlineSaveResult::Saved: return "saved";
    }
    // Reached only by a value outside the enumeration, for example from a cast.
    return "unknown";
}

std::optional<std::filesystem::path> CreateUserDataFile(OnlineSaveHost& host, OnlineSaveResult& refused) {
    const std::optional<std::filesystem::path> path = host.AskSavePath();
    if (!path) {
        refused = OnlineSaveResult::Cancelled;
        return std::nullopt;
    }
    // Before anything is sent: can a file be made there at all?
    if (!CanWriteBeside(*path)) {
        host.ShowMessage(kWriteFailedText);
        refused = OnlineSaveResult::CannotCreate;
        return std::nullopt;
    }
    return path;
}

bool WriteUserData(OnlineSaveHost& host, const std::filesystem::path& path) {
    // One copy of the record serves both the names and the values, so they describe the same
    // instrument.
    const hart::HostDeviceRecord record = host.Record();
    const std::vector<UserDataEntry> entries =
        UserDataEntries(record, host.MakerName(record.manufacturerId, record.deviceType),
                        host.ModelName(record.manufacturerId, record.deviceType));
    if (WriteUserDataFile(path, entries) != ini::IniStatus::Ok) {
        host.ShowMessage(kWriteFailedText);
        return false;
    }
    return true;
}

OnlineSaveResult RunOnlineSave(OnlineSaveHost& host) {
    if (!host.DeviceOpen()) {
        host.ShowMessage(kOfflineText);
        return OnlineSaveResult::Offline;
    }
    OnlineSaveResult refused = OnlineSaveResult::Cancelled;
    const std::optional<std::filesystem::path> path = CreateUserDataFile(host, refused);
    if (!path) return refused;

    // Drops request data set earlier, which would otherwise go out with command 0.
    host.ClearRequest();
    bool ok = host.SendCommand(0);
    if (ok) {
        // Read only after command 0 succeeded; before that the record may still describe another
        // instrument.
        const hart::HostDeviceRecord identity = host.Record();
        const SaveReadPlan plan = OnlineSaveReadPlan(identity.manufacturerId, identity.deviceType);
        host.SetProgressSteps(plan.progressSteps);
        for (int command : plan.commands) {
            if (!host.SendCommand(command)) {
                // The first failure ends the read. Answers already received stay in the host
                // record, but nothing reaches the file.
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        host.ShowMessage(kCommandFailedText);
        return OnlineSaveResult::CommandFailed;
    }
    return WriteUserData(host, *path) ? OnlineSaveResult::Saved : OnlineSaveResult::WriteFailed;
}

}  // namespace tvx::save
