// Commands 238, 239 and 240: the output block (user unit, sensitivity, flow
// cut-off) in the Lumvar family's layout or the framework's, and the data backup.
#include <algorithm>
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Keeps the output block as bytes in the custom store and serves it in the layout the model was
// set up with. A 238 request passes the length check, the guard check and TakeFields, which lays
// the sent fields over the stored block; only then is the result saved. The store uses the
// framework's 18-byte layout whatever the form, and the form decides which lengths 238 takes and
// whether 239 shows the flow cut-off. Command 240 just records that a backup was asked for.
constexpr std::string_view kOutputBlockKey = "output block";
// Request lengths of 238: the guard and the user unit; then the sensitivity;
// then the flow cut-off (the framework's layout only).
constexpr std::size_t kUserUnitRequest = 12;
constexpr std::size_t kSensitivityRequest = 16;
constexpr std::size_t kFlowCutoffRequest = 20;
// Offsets of the fields in the block (after the guard in 238, after the lead byte in 239).
constexpr std::size_t kFactorAt = 5;
// The factor's four bytes at 5 to 8 put the flag at 9; the two floats after it start at 10 and 14,
// which makes 18 bytes.
constexpr std::size_t kFlagAt = 9;
constexpr std::size_t kSensitivityAt = 10;
constexpr std::size_t kFlowCutoffAt = 14;
constexpr std::uint8_t kLeadByte = 0;

std::vector<std::uint8_t> Bytes(const OutputBlock& b, OutputForm form) {
    std::vector<std::uint8_t> out(b.unitCodes.begin(), b.unitCodes.end());
    wire::PutFloat(out, b.factor);
    out.push_back(b.flag);
    wire::PutFloat(out, b.sensitivity);
    if (form == OutputForm::Framework) wire::PutFloat(out, b.flowCutoff);
    return out;
}

bool LengthFits(std::size_t n, OutputForm form) {
    if (n == kUserUnitRequest) return true;
    switch (form) {
    case OutputForm::Lumvar: return n == kSensitivityRequest;
    case OutputForm::Framework: return n == kFlowCutoffRequest;
    case OutputForm::UserUnitOnly: return false;
    }
    return false;
}

// The fields a 238 request reaches, over `block`; false when a float is not a number.
bool TakeFields(std::span<const std::uint8_t> request, OutputBlock& block) {
    const std::span<const std::uint8_t> f = request.subspan(2);
    // Works on a copy, so a request with a bad float leaves the caller's block untouched.
    OutputBlock b = block;
    std::copy_n(f.begin(), b.unitCodes.size(), b.unitCodes.begin());
    b.factor = wire::GetFloat(f, kFactorAt);
    b.flag = f[kFlagAt];
    // A 12-byte request leaves 10 field bytes, so neither float below is read; 16 bytes leave 14
    // and reach the sensitivity, 20 leave 18 and reach the cut-off too.
    if (f.size() > kSensitivityAt) b.sensitivity = wire::GetFloat(f, kSensitivityAt);
    if (f.size() > kFlowCutoffAt) b.flowCutoff = wire::GetFloat(f, kFlowCutoffAt);
    if (!std::isfinite(b.factor) || !std::isfinite(b.sensitivity) || !std::isfinite(b.flowCutoff)) return false;
    block = b;
    return true;
}

}  // namespace

OutputBlock StoredOutputBlock(const InstrumentState& state) {
    OutputBlock b;
    const auto it = state.custom.find(std::string(kOutputBlockKey));
    // A missing or too short entry gives the defaults: factor 1, everything else 0.
    if (it == state.custom.end() || it->second.size() < kFlowCutoffAt + 4) return b;
    const std::vector<std::uint8_t>& f = it->second;
    std::copy_n(f.begin(), b.unitCodes.size(), b.unitCodes.begin());
    b.factor = wire::GetFloat(f, kFactorAt);
    b.flag = f[kFlagAt];
    b.sensitivity = wire::GetFloat(f, kSensitivityAt);
    b.flowCutoff = wire::GetFloat(f, kFlowCutoffAt);
    return b;
}

void SetOutputBlock(InstrumentState& state, const OutputBlock& block) {
    // Saved with the cut-off even for the forms that do not show it, since StoredOutputBlock
    // ignores an entry shorter than 18 bytes.
    state.custom[std::string(kOutputBlockKey)] = Bytes(block, OutputForm::Framework);
}

void AddOutputBlockCommands(DeviceModel& m, OutputForm form) {
    m.setCommand(238, {[form](InstrumentState& s, const Request& r) {
                           // Tested first because TakeFields reads at fixed offsets; a request
                           // that is too long gets this code as well.
                           if (!LengthFits(r.data.size(), form)) return reply::Code(rc::kTooFewDataBytes);
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           // Starting from the stored block lets a 12-byte write keep the
                           // sensitivity and cut-off set earlier.
                           OutputBlock block = StoredOutputBlock(s);
                           if (!TakeFields(r.data, block)) return reply::Code(rc::kInvalidSelection);
                           SetOutputBlock(s, block);
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, r.data.size());
                       },
                       kUserUnitRequest, true});
    m.setCommand(239, {[form](InstrumentState& s, const Request&) {
                           std::vector<std::uint8_t> out{kLeadByte};
                           const std::vector<std::uint8_t> block = Bytes(StoredOutputBlock(s), form);
                           out.insert(out.end(), block.begin(), block.end());
                           return reply::Data(std::move(out));
                       },
                       0, false});
    m.setCommand(240, {[](InstrumentState& s, const Request& r) {
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           // Each backup adds one byte, so the entry's size is the count.
                           s.custom[std::string(kBackupCountKey)].push_back(1);
                           return reply::Echo(r, 2);
                       },
                       2, false});
}

}  // namespace tvx::sim::pressure
