/*
 * Makes read requests and runs lists of them. A ReadStep pairs a command with a function that
 * builds its request from the current record. RunReads calls that function just before sending, so
 * a step can use what an earlier step brought.
 */
#include "tvx/pages/vibration/settings_reads.h"

#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using Layouts = tvx::hart::VibrationLayouts<DeviceRecord>;

namespace {

RequestWriter Settings(std::uint8_t kind, std::uint8_t index) {
    RequestWriter r;
    r.Byte(kind).Byte(index);
    return r;
}

}  // namespace

ReadStep PlainRead(int command) {
    return {command, [](const DeviceRecord&) { return RequestWriter{}; }};
}

ReadStep TypeRead() {
    return {Layouts::kReadSettingsCommand, [](const DeviceRecord&) { return Settings(Layouts::kKindType, 0); }};
}

ReadStep LimitsRead(std::uint8_t type) {
    return {Layouts::kReadSettingsCommand, [type](const DeviceRecord&) { return Settings(Layouts::kKindLimits, type); }};
}

// The type is taken from the record at sending time, so TypeRead has to stand earlier in the list.
// With type 2 recorded, the request carries kKindLimits and 2.
ReadStep LimitsOfRecordedTypeRead() {
    return {Layouts::kReadSettingsCommand,
            [](const DeviceRecord& r) { return Settings(Layouts::kKindLimits, r.measurementType); }};
}

// Returns 1 when every step succeeded, which includes an empty list. The first failure shows the
// box, returns 0 and leaves the remaining steps unsent.
int RunReads(const std::vector<ReadStep>& steps) {
    // What these commands brought before is taken back: a failed read
    // leaves the fields of the commands it did not reach unknown.
    std::vector<int> commands;
    for (const ReadStep& step : steps) commands.push_back(step.command);
    tvx::hart::PluginTransport().Withdraw(commands);
    tvx::hart::StartProgress(static_cast<int>(steps.size()));
    for (const ReadStep& step : steps) {
        if (!tvx::hart::SendRequest(step.command, step.request(tvx::hart::PluginTransport().Record()))) {
            tvx::plugin::ShowReadFailure();
            return 0;
        }
    }
    return 1;
}

}  // namespace tvx::pages::vibration
