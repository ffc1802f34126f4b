// Kestrin pressure transmitter: the instrument the standard pages are tested
// against. Its device-specific commands are the pressure groups (sim/pressure)
// with the framework's output block; device variable 4 in mV (a test may
// switch it to counts). It also takes Sarnive's download of a saved file
// (the device id write, command 182).
#include "models/offline_download.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeKestrin() {
    DeviceModel m = pressure::PressureTransmitter({.name = "kestrin",
                                          .identity = {.manufacturerId = 0xC5,
                                                       .deviceType = 0x0A,
                                                       .deviceRevision = 3,
                                                       .softwareRevision = 12,
                                                       .hardwareRevision = 0x0A,
                                                       .deviceId = {0x12, 0x34, 0x56}},
                                          .labels = {.tag = "PT-101",
                                                     .descriptor = "TEST BENCH PT",
                                                     .message = "KESTRIN PRESSURE TRANSMITTER",
                                                     .date = {16, 12, 124},
                                                     .finalAssembly = 0x0A1B2C},
                                          .sensor = {.serial = 0x00BEEF,
                                                     .unit = code::kUnitKpa,
                                                     .upper = 250.0f,
                                                     .lower = -250.0f,
                                                     .minSpan = 2.5f},
                                          .range = {.unit = code::kUnitKpa, .lower = 0.0f, .upper = 100.0f, .damping = 0.5f},
                                          .outputForm = pressure::OutputForm::Framework,
                                          .dataVersion = 0x12,
                                          .sensorModule = 3,
                                          .rangeCode = 0x25,
                                          .pv = 42.5f,
                                          .privateLabel = 0xC5});
    offline::AddOfflineDownloadCommands(m);
    return m;
}

}  // namespace

void Register_kestrin(ModelRegistry& registry) { registry.add("kestrin", MakeKestrin); }

}  // namespace tvx::sim::models
