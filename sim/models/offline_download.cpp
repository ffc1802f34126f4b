// Instruments for the offline download: the write commands it needs beyond
// the standard set and the pressure groups, and five models built on them.
#include "models/offline_download.h"

#include <cstdio>
#include <utility>

#include "model_setup.h"
#include "pressure/pressure_commands.h"
#include "temperature/temperature_commands.h"

namespace tvx::sim {

namespace offline {

void AddOfflineDownloadCommands(DeviceModel& m) {
    pressure::AddModuleCommands(m);
    pressure::AddOutputSettingCommands(m);
    // 145: the sensor settings of maker 0x85's temperature models.
    m.setCommand(145, {[](InstrumentState& s, const Request& r) {
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           s.custom[std::string(kSensorSettingsKey)].assign(r.data.begin() + 2, r.data.begin() + 17);
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, 17);
                       },
                       17, true});
    // 182: device id. The answer still goes out under the old address (the
    // simulator answers with the address the master sent).
    m.setCommand(182, {[](InstrumentState& s, const Request& r) {
                           s.identity.deviceId = {r.data[0], r.data[1], r.data[2]};
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, 3);
                       },
                       3, true});
}

}  // namespace offline

namespace models {

namespace {

// The offline models share a revision set; each adds the offline download's commands.
DeviceModel Base(std::string name, std::uint8_t maker, std::uint8_t type, std::array<std::uint8_t, 3> id) {
    DeviceModel m = StandardModel(std::move(name), {.manufacturerId = maker,
                                                    .deviceType = type,
                                                    .deviceRevision = 2,
                                                    .softwareRevision = 4,
                                                    .hardwareRevision = 0x08,
                                                    .deviceId = id});
    offline::AddOfflineDownloadCommands(m);
    return m;
}

DeviceModel MakeOfflineA() {
    DeviceModel m = Base("offline_a", 0xC5, 0x0B, {0x01, 0x02, 0x03});
    InstrumentState& s = m.state;
    SetLabels(s, {.tag = "FT-A1",
                  .descriptor = "SOURCE UNIT",
                  .message = "FIRST INSTRUMENT OF THE PAIR",
                  .date = {5, 7, 123},
                  .finalAssembly = 0x0A1B2C});
    SetSensor(s, {.serial = 0x00BEEF,
                  .unit = code::kUnitKpa,
                  .upper = 250.0f,
                  .lower = -250.0f,
                  .minSpan = 2.5f});
    SetRange(s, {.unit = code::kUnitKpa,
                 .lower = 0.0f,
                 .upper = 100.0f,
                 .damping = 0.5f,
                 .transferFunction = 1,
                 .alarmSelect = 0});
    s.writeProtect = 0;
    pressure::SetModuleData(s, 3, 0x25);
    return m;
}

DeviceModel MakeOfflineB() {
    DeviceModel m = Base("offline_b", 0xC5, 0x0B, {0x0A, 0x0B, 0x0C});
    InstrumentState& s = m.state;
    SetLabels(s, {.tag = "OLD-B",
                  .descriptor = "TARGET UNIT",
                  .message = "SECOND INSTRUMENT",
                  .date = {1, 1, 100},
                  .finalAssembly = 7});
    SetSensor(s, {.serial = 99,
                  .unit = code::kUnitKpa,
                  .upper = 1000.0f,
                  .lower = -100.0f,
                  .minSpan = 2.5f});
    SetRange(s, {.unit = 7,   // bar
                 .lower = 1.0f,
                 .upper = 6.0f,
                 .damping = 2.0f,
                 .transferFunction = 0,
                 .alarmSelect = 1});
    s.writeProtect = 0;
    pressure::SetModuleData(s, 1, 0x12);
    return m;
}

DeviceModel Maker85(std::uint8_t type) {
    char name[32];
    std::snprintf(name, sizeof name, "offline_85_%02u", static_cast<unsigned>(type));
    DeviceModel m = Base(name, 0x85, type, {0x20, 0x30, type});
    InstrumentState& s = m.state;
    SetLabels(s, {.tag = "TT-85", .descriptor = "MAKER 85", .message = "TEMPERATURE"});
    SetSensor(s, {.unit = code::kUnitDegC, .upper = 850.0f, .lower = -200.0f});
    SetRange(s, {.unit = code::kUnitDegC, .lower = 0.0f, .upper = 400.0f});
    if (type == 0x0A) {
        // The maker's type 0x0A is the instrument the Jorvale plug-in
        // serves: its pages of menu 2 read the local display, the write
        // protection and the alarm limits too.
        pressure::AddDisplayCommands(m);
        temperature::AddPanelCommands(m);
        level::AddAlarmLimitCommands(m);
        // The monitor's input setting and device variables, and the
        // linearity test's blocks; 145 stays the offline download's.
        const CommandEntry sensorSettings = m.commands.at(145);
        temperature::AddInputConfigCommands(m, temperature::TemperatureData{}.lastColdJunctionCode);
        m.setCommand(145, sensorSettings);
        temperature::AddTemperatureLiveCommands(m);
        temperature::AddTemperatureBlockCommands(m);
        const CommandHandler blocks = m.commands.at(202).handler;
        // 202: the sub-type that the search asks this maker's type 0x0A for
        // (guarded, 0xFF first): block 0xFF whole, its first parameter the
        // sub-type, one that names no revision-specific plug-in (the
        // plug-in's page 1.1 reads the same block for its version byte).
        m.setCommand(202, {[blocks](InstrumentState& s, const Request& r) {
                               if (pressure::Guarded(r) && r.data[2] != 0xFF) return blocks(s, r);
                               if (!pressure::Guarded(r) || r.data[2] != 0xFF)
                                   return pressure::reply::Code(rc::kInvalidSelection);
                               Reply reply;
                               reply.data.assign(pressure::CalBlock::kSize, 0x00);
                               reply.data[0] = 0xFF;
                               reply.data[1] = 0x20;
                               return reply;
                           },
                           3, false});
    }
    return m;
}

}  // namespace

void Register_offline_download(ModelRegistry& registry) {
    registry.add("offline_a", MakeOfflineA);
    registry.add("offline_b", MakeOfflineB);
    registry.add("offline_85_09", [] { return Maker85(9); });
    registry.add("offline_85_10", [] { return Maker85(10); });
    registry.add("offline_85_11", [] { return Maker85(11); });
}

}  // namespace models

}  // namespace tvx::sim
