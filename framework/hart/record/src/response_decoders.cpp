#include "tvx/hart/response_decoders.h"

#include <algorithm>

#include "common_layouts.h"

namespace tvx::hart {
namespace {

using R = DeviceRecord;
using F = Field<R>;
using Common = CommonLayouts<R>;
constexpr TextTable kUnit = TextTable::Unit;

constexpr F kDeviceIdFields[] = {
    BytesField<R>("deviceId", 0, 3, BytesAt<R, &R::deviceId>),
};
constexpr F kLoopCurrentFields[] = {
    FloatField<R>("loopCurrent", 0, FloatAt<R, &R::loopCurrent>),
    FloatField<R>("percentOfRange", 4, FloatAt<R, &R::percentOfRange>),
};
constexpr F kTagFields[] = {
    AsciiField<R>("tag", 0, 6, TextAt<R, &R::tag>),
};
constexpr F kSensorSerialFields[] = {
    BytesField<R>("sensorSerial", 0, 3, BytesAt<R, &R::sensorSerial>),
};
constexpr F kOutputInfoFields[] = {
    ByteField<R>("alarmSelect", 0, ByteAt<R, &R::alarmSelect>, TextTable::AlarmSelect),
    ByteField<R>("transferFunction", 1, ByteAt<R, &R::transferFunction>, TextTable::TransferFunction),
    ByteField<R>("pvUnit", 2, ByteAt<R, &R::pvUnit>, kUnit),
    FloatField<R>("upperRange", 3, FloatAt<R, &R::upperRange>),
    FloatField<R>("lowerRange", 7, FloatAt<R, &R::lowerRange>),
    FloatField<R>("damping", 11, FloatAt<R, &R::damping>),
    ByteField<R>("writeProtect", 15, ByteAt<R, &R::writeProtect>, TextTable::WriteProtect),
    ByteField<R>("privateLabel", 16, ByteAt<R, &R::privateLabel>),
};
// Four slots of (code, unit, value), six bytes each.
constexpr F kVariableFields[] = {
    Repeated(ByteField<R>("code", 0, ByteAtIndex<R, &R::variables, &DeviceVariable::code>), 4, 6),
    Repeated(ByteField<R>("unit", 1, ByteAtIndex<R, &R::variables, &DeviceVariable::unit>, kUnit), 4, 6),
    Repeated(FloatField<R>("value", 2, FloatAtIndex<R, &R::variables, &DeviceVariable::value>), 4, 6),
};
constexpr F kDampingFields[] = {
    FloatField<R>("damping", 0, FloatAt<R, &R::damping>),
};
constexpr F kRangeFields[] = {
    ByteField<R>("pvUnit", 0, ByteAt<R, &R::pvUnit>, kUnit),
    FloatField<R>("upperRange", 1, FloatAt<R, &R::upperRange>),
    FloatField<R>("lowerRange", 5, FloatAt<R, &R::lowerRange>),
};
constexpr F kTransferFunctionFields[] = {
    ByteField<R>("transferFunction", 0, ByteAt<R, &R::transferFunction>, TextTable::TransferFunction),
};
constexpr F kStatusBytesFields[] = {
    BytesField<R>("statusBytes", 0, 6, BytesAt<R, &R::statusBytes>),
};
constexpr F kMaterialsModuleFields[] = {
    BytesField<R>("materials", 0, 11, BytesAt<R, &R::materials>),
    ByteField<R>("sensorModule", 11, ByteAt<R, &R::sensorModule>),
    ByteField<R>("rangeCode", 12, ByteAt<R, &R::rangeCode>),
    ByteField<R>("moduleExtra", 13, ByteAt<R, &R::moduleExtra>),
    Repeated(FloatField<R>("moduleValues", 14, FloatAtIndex<R, &R::moduleValues>), 2, 4),
};
constexpr F kMaterialsFields[] = {
    BytesField<R>("materials", 0, 11, BytesAt<R, &R::materials>),
};
// Bytes 0, 1 and 4 of the command-132 answer are not kept.
constexpr F kSensorModuleFields[] = {
    ByteField<R>("sensorModule", 2, ByteAt<R, &R::sensorModule>),
    ByteField<R>("rangeCode", 3, ByteAt<R, &R::rangeCode>),
    FloatField<R>("sensorUpperLimit", 5, FloatAt<R, &R::sensorUpperLimit>),
    FloatField<R>("sensorLowerLimit", 9, FloatAt<R, &R::sensorLowerLimit>),
};
constexpr F kSensorConfigFields[] = {
    BytesField<R>("pattern", 0, 7, BytesAt<R, &R::sensorConfig, &SensorConfig::pattern>),
    FloatField<R>("windowUpper", 7, FloatAt<R, &R::sensorConfig, &SensorConfig::windowUpper>),
    FloatField<R>("windowLower", 11, FloatAt<R, &R::sensorConfig, &SensorConfig::windowLower>),
};
constexpr F kAlarmCurrentFields[] = {
    ByteField<R>("alarmCurrentSelect", 0, ByteAt<R, &R::alarmCurrentSelect>),
};
constexpr F kExtraBytesFields[] = {
    BytesField<R>("extraBytes", 0, 4, BytesAt<R, &R::extraBytes>),
};
constexpr F kWriteProtectFields[] = {
    ByteField<R>("writeProtect", 0, ByteAt<R, &R::writeProtect>, TextTable::WriteProtect),
};
constexpr F kCalModeFields[] = {
    BytesField<R>("bytes", 0, 2, BytesAt<R, &R::calMode, &CalMode::bytes>),
    FloatField<R>("value", 2, FloatAt<R, &R::calMode, &CalMode::value>),
};
constexpr F kCalBlockFields[] = {
    ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
    ByteField<R>("param1", 1, ByteAt<R, &R::calBlock, &CalBlock::param1>),
    ByteField<R>("param2", 2, ByteAt<R, &R::calBlock, &CalBlock::param2>),
    ByteField<R>("unit1", 3, ByteAt<R, &R::calBlock, &CalBlock::unit1>, kUnit),
    FloatField<R>("value1", 4, FloatAt<R, &R::calBlock, &CalBlock::value1>),
    ByteField<R>("unit2", 8, ByteAt<R, &R::calBlock, &CalBlock::unit2>, kUnit),
    FloatField<R>("value2", 9, FloatAt<R, &R::calBlock, &CalBlock::value2>),
    ByteField<R>("unit3", 13, ByteAt<R, &R::calBlock, &CalBlock::unit3>, kUnit),
    FloatField<R>("value3", 14, FloatAt<R, &R::calBlock, &CalBlock::value3>),
};
constexpr F kKeyStateFields[] = {
    BytesField<R>("keyStates", 0, 5, BytesAt<R, &R::keyStates>),
};
constexpr F kOutputBlockFields[] = {
    BytesField<R>("userUnitCodes", 0, 5, BytesAt<R, &R::outputBlock, &OutputBlock::userUnitCodes>),
    FloatField<R>("userUnitFactor", 5, FloatAt<R, &R::outputBlock, &OutputBlock::userUnitFactor>),
    ByteField<R>("userUnitFlag", 9, ByteAt<R, &R::outputBlock, &OutputBlock::userUnitFlag>),
    FloatField<R>("sensitivity", 10, FloatAt<R, &R::outputBlock, &OutputBlock::sensitivity>),
    FloatField<R>("flowCutoff", 14, FloatAt<R, &R::outputBlock, &OutputBlock::flowCutoff>),
};

const CommandLayout<R> kIdentity{"identity", Common::kIdentityFields};
const CommandLayout<R> kDeviceId{"device id", kDeviceIdFields};
const CommandLayout<R> kPrimaryVariable{"primary variable", Common::kPrimaryVariableFields};
const CommandLayout<R> kLoopCurrent{"loop current", kLoopCurrentFields};
const CommandLayout<R> kPollingAddress{"polling address", Common::kPollingAddressFields};
const CommandLayout<R> kMessage{"message", Common::kMessageFields};
const CommandLayout<R> kTag{"tag", kTagFields};
const CommandLayout<R> kTagDescriptorDate{"tag, descriptor, date", Common::kTagDescriptorDateFields};
const CommandLayout<R> kSensorLimits{"sensor limits", Common::kSensorLimitFields};
const CommandLayout<R> kSensorSerial{"sensor serial", kSensorSerialFields};
const CommandLayout<R> kOutputInfo{"output information", kOutputInfoFields};
const CommandLayout<R> kFinalAssembly{"final assembly number", Common::kFinalAssemblyFields};
const CommandLayout<R> kVariables{"device variables", kVariableFields};
const CommandLayout<R> kDamping{"damping", kDampingFields};
const CommandLayout<R> kRange{"range", kRangeFields};
const CommandLayout<R> kTransferFunction{"transfer function", kTransferFunctionFields};
const CommandLayout<R> kStatusBytes{"additional status", kStatusBytesFields};
const CommandLayout<R> kMaterialsModule{"materials and module", kMaterialsModuleFields};
const CommandLayout<R> kMaterials{"materials", kMaterialsFields};
const CommandLayout<R> kSensorModule{"sensor module", kSensorModuleFields};
const CommandLayout<R> kSensorConfig{"sensor configuration", kSensorConfigFields};
const CommandLayout<R> kAlarmCurrent{"alarm current", kAlarmCurrentFields};
const CommandLayout<R> kExtraBytes{"extra bytes", kExtraBytesFields};
const CommandLayout<R> kWriteProtect{"write protection", kWriteProtectFields};
const CommandLayout<R> kCalMode{"calibration mode", kCalModeFields};
const CommandLayout<R> kCalBlock{"calibration block", kCalBlockFields};
const CommandLayout<R> kKeyStates{"key states", kKeyStateFields};
const CommandLayout<R> kOutputBlock{"output block", kOutputBlockFields};

// Guarded device-specific answers echo the two request-guard bytes first.
const DecodedCommand<R> kStandard[] = {
    {0, &kIdentity},
    {1, &kPrimaryVariable},
    {2, &kLoopCurrent},
    {6, &kPollingAddress},
    {11, &kTag},
    {12, &kMessage},
    {13, &kTagDescriptorDate},
    {14, &kSensorLimits},
    {15, &kOutputInfo},
    {16, &kFinalAssembly},
    {17, &kMessage},
    {18, &kTagDescriptorDate},
    {19, &kFinalAssembly},
    {33, &kVariables},
    {34, &kDamping},
    {35, &kRange},
    {47, &kTransferFunction},
    {48, &kStatusBytes},
    {49, &kSensorSerial},
    {128, &kMaterialsModule},
    {129, &kMaterials},
    {132, &kSensorModule},
    {141, &kSensorConfig, 0},
    {142, &kSensorConfig, 2},
    {162, &kAlarmCurrent},
    {163, &kAlarmCurrent},
    {164, &kExtraBytes},
    {165, &kExtraBytes},
    {169, &kWriteProtect},
    {181, &kDeviceId},
    {200, &kCalMode},
    {201, &kCalBlock, 2},
    {202, &kCalBlock, 0},
    {238, &kOutputBlock, 2},
    {239, &kOutputBlock, 1},
    {244, &kKeyStates},
};

}  // namespace

std::span<const DecodedCommand<DeviceRecord>> StandardDecodedCommands() { return kStandard; }

const ResponseDecoder<DeviceRecord>& StandardDecoder() {
    static const ResponseDecoder<DeviceRecord> decoder{StandardDecodedCommands()};
    return decoder;
}

ResponseDecoder<DeviceRecord> StandardDecoderFor(std::span<const std::uint8_t> commands) {
    ResponseDecoder<DeviceRecord> decoder;
    for (std::uint8_t c : commands) {
        if (const auto* e = StandardDecoder().Find(c)) decoder.Add(*e);
    }
    return decoder;
}

ByteReader AnswerData(std::span<const std::uint8_t> responseBuffer) {
    if (responseBuffer.size() < 3 || responseBuffer[0] < 3) return {};
    const std::size_t count = std::min<std::size_t>(responseBuffer[0] - 2u, responseBuffer.size() - 3);
    return ByteReader(responseBuffer.subspan(3, count));
}

}  // namespace tvx::hart
