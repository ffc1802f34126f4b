/*
 * Checks the user data file from the value of a single key up to a whole online save. Some tests
 * feed a sample record through UserDataEntries, WriteUserDataFile and OnlineSaveReadPlan and
 * compare the results with literal texts and lists. The others run RunOnlineSave against a
 * scripted host that logs the dialog and the transport calls, so the order of calls and the point
 * where a save stops can be compared as one list. Files go into a temporary folder that is removed
 * again, and the names left in it show whether a temporary file stayed behind.
 */
#include "save/user_data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"
#include "tavrix_rights.h"

namespace tvx::save {
namespace {

namespace fs = std::filesystem;

template <std::size_t N>
void SetText(std::array<char, N>& field, const char* text) {
    // Zeroing the whole field first gives a shorter text its terminator. The copy takes at most N
    // - 1 characters, so a text of N or more is cut and the last byte stays zero.
    field.fill('\0');
    std::memcpy(field.data(), text, std::min(std::strlen(text), N - 1));
}

// The instrument of the examples: id 12 34 56, date 15 June 2008, damping
// 0.4 s, square-root transfer function, not write-protected.
hart::HostDeviceRecord SampleRecord() {
    hart::HostDeviceRecord r;
    r.manufacturerId = 0x26;
    r.deviceType = 0x05;
    r.preambleCount = 5;
    r.universalRevision = 5;
    r.deviceRevision = 2;
    // The first byte is the highest: 0x123456 is 1193046, the DeviceNo expected below. The serial
    // 0x010203 gives 66051 in the same way, and the final assembly number 0x000100 gives 256.
    r.deviceId = {0x12, 0x34, 0x56};
    SetText(r.message, "PUMP STATION 4 INLET            ");
    SetText(r.tag, "PT-101  ");
    SetText(r.descriptor, "INLET PRESSURE  ");
    r.date = {15, 6, 108};
    r.sensorSerial = {0x01, 0x02, 0x03};
    r.sensorLimitUnit = 12;
    r.sensorUpperLimit = 100.0f;
    r.sensorLowerLimit = -100.0f;
    r.sensorMinSpan = 1.5f;
    r.transferFunction = 1;
    r.pvUnit = 12;
    // Differs from pvUnit on purpose: MasterUnit must come out as 12, so a mix-up of the two units
    // would show as 7.
    r.rangeUnit = 7;
    r.upperRange = 40.0f;
    r.lowerRange = 0.0f;
    r.damping = 0.4f;
    r.writeProtect = 0;
    r.finalAssembly = {0x00, 0x01, 0x00};
    r.cmd128Bytes[11] = 3;
    r.cmd128Bytes[12] = 9;
    return r;
}

// Literal texts rather than calls to the formatting code, so a changed format fails here. The
// trailing blanks of Message, StationTag and Describe belong to the values.
const std::vector<UserDataEntry> kSampleEntries = {
    {"Manufacture", "Maker Co"},
    {"Device", "KR-100"},
    {"PreNum", "5"},
    {"CommonCmdVer", "5"},
    {"SpecialCmdVer", "2"},
    {"SoftwareVer", "1.0"},
    {"HardwareVer", "1.0"},
    {"DeviceNo", "1193046"},
    {"Message", "PUMP STATION 4 INLET            "},
    {"StationTag", "PT-101  "},
    {"Describe", "INLET PRESSURE  "},
    {"Date", "2008-06-15"},
    {"SensorNo", "66051"},
    {"SensorUnit", "12"},
    {"SensorHigh", "100.000"},
    {"SensorLow", "-100.000"},
    {"SensorSpan", "1.500"},
    {"Alarm", "0"},
    {"Function", "开方"},
    {"MasterUnit", "12"},
    {"MasterHigh", "40.000"},
    {"MasterLow", "0.000"},
    {"Damping", "0.400"},
    {"Protect", "0"},
    {"FinialNo", "256"},
    {"MODULE", "3"},
    {"RANGE_CODE", "9"},
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tvx-save-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string it is given, so the pattern has
        // to be a writable local and not a literal.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken the write right from the folder, and without it the entries could
        // not be removed. Both calls take an error code because a destructor must not throw.
        fs::permissions(path_, fs::perms::owner_all, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The iterator gives names in no fixed order, so comparing the result directly suits a
        // folder with at most one entry. With more, sort first.
        for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
        return names;
    }

private:
    fs::path path_;
};

TEST(HostSaveUserData, EntriesCarryTheKeysAndValuesInFileOrder) {
    const auto entries = UserDataEntries(SampleRecord(), "Maker Co", "KR-100");
    EXPECT_EQ(entries, kSampleEntries);
    ASSERT_EQ(entries.size(), UserDataKeys().size());
    // Checks the keys against the public list as well, since the sample list spells them out
    // separately.
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].key, UserDataKeys()[i]);
}

TEST(HostSaveUserData, ValueRules) {
    struct Case {
        const char* what;
        void (*change)(hart::HostDeviceRecord&);
        const char* key;
        const char* value;
    };
    // Each row changes one field and names the one key it must affect. The year byte 255 gives 255
    // + 1900 = 2155, three bytes of 0xFF give 16777215, and 2.0006 rounds to 2.001 at three
    // decimals.
    const Case cases[] = {
        {"protected", [](hart::HostDeviceRecord& r) { r.writeProtect = 1; }, "Protect", "1"},
        {"any non-zero code protects", [](hart::HostDeviceRecord& r) { r.writeProtect = 0xFF; },
         "Protect", "1"},
        {"linear", [](hart::HostDeviceRecord& r) { r.transferFunction = 0; }, "Function", "线性"},
        {"unknown function", [](hart::HostDeviceRecord& r) { r.transferFunction = 6; }, "Function",
         "not found"},
        {"largest id", [](hart::HostDeviceRecord& r) { r.deviceId = {0xFF, 0xFF, 0xFF}; },
         "DeviceNo", "16777215"},
        {"date of year 2155", [](hart::HostDeviceRecord& r) { r.date = {31, 12, 255}; }, "Date",
         "2155-12-31"},
        {"range unit is not the master unit", [](hart::HostDeviceRecord& r) { r.pvUnit = 5; },
         "MasterUnit", "5"},
        {"damping rounds", [](hart::HostDeviceRecord& r) { r.damping = 2.0006f; }, "Damping",
         "2.001"},
    };
    for (const Case& c : cases) {
        // A fresh record for every row, so the change of one case never reaches the next.
        hart::HostDeviceRecord r = SampleRecord();
        c.change(r);
        std::map<std::string, std::string> values;
        for (const auto& e : UserDataEntries(r, "m", "d")) values[e.key] = e.value;
        // A key that is not in the map reads as an empty text here, which matches no expected
        // value, so a renamed key fails too.
        EXPECT_EQ(values[c.key], c.value) << c.what;
    }
}

TEST(HostSaveUserData, TableNameWithLineBreakStaysOnOneLine) {
    const auto entries = UserDataEntries(SampleRecord(), "Maker\nCo", "Not Found");
    // The value holds a backslash and the letter n in place of the line break. A real break would
    // end the line of the file and turn the rest of the name into a line of its own.
    EXPECT_EQ(entries[0].value, "Maker\\nCo");
    EXPECT_EQ(entries[1].value, "Not Found");
}

TEST(HostSaveUserData, WrittenFileReadsBackWithEveryKey) {
    TempFolder folder;
    const fs::path file = folder.path() / "pump.tva";
    ASSERT_EQ(WriteUserDataFile(file, kSampleEntries), ini::IniStatus::Ok);

    const std::string text = ReadAll(file);
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test:
    // the section line comes first, then the first key, both with CR LF ends.
    EXPECT_EQ(text.rfind("[UserData]\r\nManufacture=Maker Co\r\n", 0), 0u) << text;
    // The message keeps its trailing blanks (quoted in the file, as the
    // reader takes a quoted value).
    EXPECT_EQ(ini::ReadString(file, "UserData", "Message", "", ini::kNoCut),
              "PUMP STATION 4 INLET            ");

    const auto entries = ini::ReadSection(file, kUserDataSection);
    ASSERT_EQ(entries.size(), kUserDataKeyCount);
    // ReadSection returns the pairs as they stand in the file, so this proves the order on disk
    // and not just that the keys are there.
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].first, UserDataKeys()[i]);
    EXPECT_EQ(ini::ReadString(file, "UserData", "Function", "", ini::kNoCut), "开方");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pump.tva"});  // no temporary left
}

// The plan leaves out command 128 only when both bytes match. Types 8 and 11 are the neighbours on
// either side of the range, and maker 0x26 with type 9 shows that the type alone is not enough.
// The step count equals the number of commands listed, as command 0 is sent before the steps are
// announced.
TEST(HostSaveUserData, ReadPlanByInstrument) {
    const std::vector<int> full = {12, 13, 128, 14, 15, 16, 1};
    const std::vector<int> without128 = {12, 13, 14, 15, 16, 1};
    struct Case {
        std::uint8_t maker, type;
        int steps;
        const std::vector<int>* commands;
    };
    const Case cases[] = {{0x85, 9, 6, &without128}, {0x85, 10, 6, &without128},
                          {0x85, 11, 7, &full},      {0x85, 8, 7, &full},
                          {0x26, 9, 7, &full},       {0x26, 5, 7, &full}};
    for (const Case& c : cases) {
        const SaveReadPlan plan = OnlineSaveReadPlan(c.maker, c.type);
        EXPECT_EQ(plan.progressSteps, c.steps) << int(c.maker) << "/" << int(c.type);
        EXPECT_EQ(plan.commands, *c.commands) << int(c.maker) << "/" << int(c.type);
    }
}

// The main window and transport as the road sees them: a scripted dialog,
// recorded messages and commands, and an instrument that fails one command.
class FakeSaveHost : public OnlineSaveHost {
public:
    bool DeviceOpen() override { return deviceOpen; }
    std::optional<fs::path> AskSavePath() override {
        log.push_back("dialog");
        return answer;
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ClearRequest() override { log.push_back("clear"); }
    bool SendCommand(int command) override {
        // Logged before the failure check, so a refused command is still the last entry of the
        // log. The failure test relies on that.
        log.push_back("cmd " + std::to_string(command));
        if (command == failing) return false;
        // Answers fill the host record bit by bit, as a real read would. Only the identity, the
        // damping and the date are copied, so just the values built from these can be expected in
        // a saved file; the others keep what the record held before.
        if (command == 0) {
            record.manufacturerId = instrument.manufacturerId;
            record.deviceType = instrument.deviceType;
            record.deviceId = instrument.deviceId;
        }
        if (command == 15) record.damping = instrument.damping;
        if (command == 13) record.date = instrument.date;
        return true;
    }
    void SetProgressSteps(int steps) override { log.push_back("steps " + std::to_string(steps)); }
    hart::HostDeviceRecord Record() override { return record; }
    std::string MakerName(std::uint8_t, std::uint8_t) override { return "Maker Co"; }
    std::string ModelName(std::uint8_t, std::uint8_t) override { return "KR-100"; }

    bool deviceOpen = true;
    // Left empty, the dialog counts as cancelled, so a test that wants a save must set a path.
    std::optional<fs::path> answer;
    // No command has the number -1, so nothing fails unless a test asks for it.
    int failing = -1;
    hart::HostDeviceRecord instrument = SampleRecord();
    hart::HostDeviceRecord record;  // the host's record before the save
    std::vector<std::string> log;
    std::vector<std::string> messages;
};

TEST(HostSaveOnline, ReadsInOrderThenWritesTheFile) {
    TempFolder folder;
    FakeSaveHost host;
    host.answer = folder.path() / "a.tva";
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::Saved);
    // The steps come after command 0 because the plan depends on the maker and type in its answer.
    // The sample instrument, 0x26 with type 5, gets the full plan of seven commands.
    const std::vector<std::string> expected = {"dialog", "clear",  "cmd 0",   "steps 7", "cmd 12",
                                               "cmd 13", "cmd 128", "cmd 14", "cmd 15",  "cmd 16",
                                               "cmd 1"};
    EXPECT_EQ(host.log, expected);
    EXPECT_TRUE(host.messages.empty());
    // The host record starts without these values, so finding them in the file proves that it was
    // fetched after the reads and not before.
    EXPECT_EQ(ini::ReadString(*host.answer, "UserData", "DeviceNo", "", ini::kNoCut), "1193046");
    EXPECT_EQ(ini::ReadString(*host.answer, "UserData", "Date", "", ini::kNoCut), "2008-06-15");
    EXPECT_EQ(ini::ReadString(*host.answer, "UserData", "Damping", "", ini::kNoCut), "0.400");
}

// The probe before the reads is a temporary file of the save's own kind:
// one that a kill left (of the probe or of the write) goes, once a minute
// old, at the next save there, and the save leaves only its file.
TEST(HostSaveOnline, ASaveLeavesOnlyItsFileAndClearsWhatAKilledOneLeft) {
    TempFolder folder;
    // Of this version's probe or write, and of an earlier version's probe.
    for (const char* name : {".a.tva.tmp-Kill01", ".tva-probe-Kill02"}) {
        const fs::path left = folder.path() / name;
        std::ofstream(left) << "[UserData]\r\nDev";
        // Two minutes is past the one minute limit, so both files count as left behind. The file
        // made below keeps its fresh time and must survive.
        fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    // A probe of another save running now stays.
    std::ofstream(folder.path() / ".tva-probe-Live03") << "";
    FakeSaveHost host;
    host.answer = folder.path() / "a.tva";
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::Saved);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
    // Directory order is not fixed, so the names are sorted before the comparison. The leading dot
    // sorts before the letter a.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".tva-probe-Live03", "a.tva"}));
}

TEST(HostSaveOnline, MakerTypeNineAndTenSkipCommand128) {
    TempFolder folder;
    FakeSaveHost host;
    host.answer = folder.path() / "a.tva";
    host.instrument.manufacturerId = 0x85;
    // Set on the instrument and not on the host record: the save has to learn the type from
    // command 0 before it can choose the shorter plan.
    host.instrument.deviceType = 10;
    // Module and range codes come from whatever an earlier answer left.
    host.record.cmd128Bytes[11] = 4;
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::Saved);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "cmd 128"), 0);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "steps 6"), 1);
    EXPECT_EQ(ini::ReadString(*host.answer, "UserData", "MODULE", "", ini::kNoCut), "4");
    // No answer filled this byte and the record started with zero there, so the file says 0, while
    // MODULE keeps the 4 set above.
    EXPECT_EQ(ini::ReadString(*host.answer, "UserData", "RANGE_CODE", "", ini::kNoCut), "0");
}

TEST(HostSaveOnline, FailingCommandStopsTheReadAndKeepsTheOldFile) {
    // Covers a failure before the plan is known (0), at its first command (12), at the optional
    // one (128), further on (15) and at the very last (1), when all other values have already been
    // read.
    for (int failing : {0, 12, 128, 15, 1}) {
        TempFolder folder;
        const fs::path file = folder.path() / "old.tva";
        {
            std::ofstream out(file, std::ios::binary);
            out << "[UserData]\r\nDeviceNo=42\r\n";
        }
        FakeSaveHost host;
        host.answer = file;
        host.failing = failing;
        EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::CommandFailed) << failing;
        EXPECT_EQ(host.messages, std::vector<std::string>{"命令发送失败!!!"}) << failing;
        EXPECT_EQ(host.log.back(), "cmd " + std::to_string(failing)) << failing;
        EXPECT_EQ(ReadAll(file), "[UserData]\r\nDeviceNo=42\r\n") << failing;
        // The folder check before the reads makes a file of its own for a moment. Only the old
        // file may remain, so that one must be gone as well.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.tva"}) << failing;
    }
}

TEST(HostSaveOnline, FailedReadCreatesNoNewFile) {
    TempFolder folder;
    FakeSaveHost host;
    host.answer = folder.path() / "new.tva";
    host.failing = 14;
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::CommandFailed);
    // An empty folder means that neither the target nor a temporary file was made, although five
    // commands had succeeded before command 14 failed.
    EXPECT_TRUE(folder.Names().empty());
}

TEST(HostSaveOnline, CancelledDialogSendsNothing) {
    FakeSaveHost host;
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::Cancelled);
    // The dialog is the only entry: no request was cleared and no command sent. A cancel is the
    // user's own choice, so no message is shown either.
    EXPECT_EQ(host.log, std::vector<std::string>{"dialog"});
    EXPECT_TRUE(host.messages.empty());
}

TEST(HostSaveOnline, OfflineShowsItsMessageAndAsksNothing) {
    FakeSaveHost host;
    host.deviceOpen = false;
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::Offline);
    // Not even the dialog opens, as the check for an open device comes before it.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.messages, std::vector<std::string>{"处于离线状态，不能进行此操作 ! ! !"});
}

TEST(HostSaveOnline, FolderWithoutWriteAccessSendsNothing) {
    // Permission bits do not hold root back, so the folder would still be writable and the
    // expected refusal would not come.
    if (::geteuid() == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("root writes into any folder");
    }
    TempFolder folder;
    // Read and execute stay, so the folder can still be listed and entered; only making a file in
    // it fails. TempFolder gives the rights back before it removes the folder.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    FakeSaveHost host;
    host.answer = folder.path() / "a.tva";
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::CannotCreate);
    EXPECT_EQ(host.log, std::vector<std::string>{"dialog"});
    EXPECT_EQ(host.messages, std::vector<std::string>{"文件保存失败!!!"});
}

TEST(HostSaveOnline, MissingFolderSendsNothing) {
    TempFolder folder;
    FakeSaveHost host;
    // The save does not create folders: a path whose parent does not exist is refused by the check
    // before the first command.
    host.answer = folder.path() / "no such folder" / "a.tva";
    EXPECT_EQ(RunOnlineSave(host), OnlineSaveResult::CannotCreate);
    EXPECT_EQ(host.log, std::vector<std::string>{"dialog"});
}

TEST(HostSaveOnline, WriteFailureAfterTheReadIsReportedAndKeepsTheOldFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "old.tva";
    {
        std::ofstream out(file, std::ios::binary);
        out << "[UserData]\r\nDeviceNo=42\r\n";
    }
    // The hook makes the write fail while the check before the reads still passes, which is why
    // the result is WriteFailed and not CannotCreate.
    ini::testing::SetWriteHook([](ini::testing::WriteStage, const fs::path&) { return false; });
    FakeSaveHost host;
    host.answer = file;
    const OnlineSaveResult result = RunOnlineSave(host);
    // The hook is not tied to the host object, so it is taken out right after the run, before the
    // checks, and later tests write normally.
    ini::testing::SetWriteHook({});
    EXPECT_EQ(result, OnlineSaveResult::WriteFailed);
    EXPECT_EQ(host.messages, std::vector<std::string>{"文件保存失败!!!"});
    EXPECT_EQ(ReadAll(file), "[UserData]\r\nDeviceNo=42\r\n");
}

}  // namespace
}  // namespace tvx::save
