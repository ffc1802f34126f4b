// What the command groups share: the guard check, the replies, all groups at once.
#include "pressure/pressure_commands.h"

#include <algorithm>

namespace tvx::sim::pressure {

// Gives the command groups their common guard check and reply builders, and puts the shared groups
// on a model in one call.
bool Guarded(const Request& r) {
    const hart::KeyPair guard = hart::RequestGuard();
    return r.data.size() >= guard.size() && std::equal(guard.begin(), guard.end(), r.data.begin());
}

std::vector<std::uint8_t> GuardBytes() {
    const hart::KeyPair guard = hart::RequestGuard();
    return {guard.begin(), guard.end()};
}

void AddPressureCommands(DeviceModel& model) {
    AddModuleCommands(model);
    AddOutputSettingCommands(model);
    AddDeviceIdCommands(model);
    AddCalBlockCommands(model);
    AddSensorTrimCommands(model);
    AddLiveValueCommands(model);
    // Needs commands 1 and 2 on the model already, because it wraps their handlers.
    AddLoopReadingCommands(model);
    AddKeyStateCommands(model);
    AddSensorConfigCommands(model);
    AddDisplayCommands(model);
    // Brings device variable 4 in line with the state the model holds now, before a first request
    // can read it.
    RefreshSensorSignal(model.state);
}

namespace reply {

Reply Code(std::uint8_t code) {
    Reply r;
    r.responseCode = code;
    return r;
}

Reply Data(std::vector<std::uint8_t> data) {
    Reply r;
    r.data = std::move(data);
    return r;
}

Reply Echo(const Request& request, std::size_t n) {
    Reply r;
    // A request shorter than n is echoed as far as it goes instead of being read past its end.
    n = std::min(n, request.data.size());
    r.data.assign(request.data.begin(), request.data.begin() + static_cast<std::ptrdiff_t>(n));
    return r;
}

}  // namespace reply

}  // namespace tvx::sim::pressure
