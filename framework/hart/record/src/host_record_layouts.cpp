#include "tvx/hart/response_decoders.h"

namespace tvx::hart {
namespace {

using H = HostDeviceRecord;
using F = Field<H>;
constexpr TextTable kUnit = TextTable::Unit;

constexpr F kIdentityFields[] = {
    ByteField<H>("manufacturerId", 1, ByteAt<H, &H::manufacturerId>),
    ByteField<H>("deviceType", 2, ByteAt<H, &H::deviceType>),
    ByteField<H>("preambleCount", 3, ByteAt<H, &H::preambleCount>),
    ByteField<H>("universalRevision", 4, ByteAt<H, &H::universalRevision>),
    ByteField<H>("deviceRevision", 5, ByteAt<H, &H::deviceRevision>),
    ByteField<H>("softwareRevision", 6, ByteAt<H, &H::softwareRevision>),
    ByteField<H>("hardwareRevision", 7, ByteAt<H, &H::hardwareRevision>),
    ByteField<H>("deviceFlags", 8, ByteAt<H, &H::deviceFlags>),
    BytesField<H>("deviceId", 9, 3, BytesAt<H, &H::deviceId>),
};

// The long address is built only from an answer that carries the whole
// identity: a short answer must not leave an address made of two instruments.
void BuildLongAddress(H& r, const ByteReader& data) {
    if (!data.Has(0, 12)) return;
    r.longAddress = {static_cast<std::uint8_t>(r.manufacturerId & 0x3F), r.deviceType,
                     r.deviceId[0], r.deviceId[1], r.deviceId[2]};
}

constexpr F kPrimaryVariableFields[] = {
    ByteField<H>("pvUnit", 0, ByteAt<H, &H::pvUnit>, kUnit),
    FloatField<H>("pvValue", 1, FloatAt<H, &H::pvValue>),
};
constexpr F kPollingAddressFields[] = {
    ByteField<H>("pollingAddress", 0, ByteAt<H, &H::pollingAddress>),
};
constexpr F kMessageFields[] = {
    AsciiField<H>("message", 0, 24, TextAt<H, &H::message>),
};
constexpr F kTagDescriptorDateFields[] = {
    AsciiField<H>("tag", 0, 6, TextAt<H, &H::tag>),
    AsciiField<H>("descriptor", 6, 12, TextAt<H, &H::descriptor>),
    BytesField<H>("date", 18, 3, BytesAt<H, &H::date>),
};
constexpr F kSensorLimitFields[] = {
    BytesField<H>("sensorSerial", 0, 3, BytesAt<H, &H::sensorSerial>),
    ByteField<H>("sensorLimitUnit", 3, ByteAt<H, &H::sensorLimitUnit>, kUnit),
    FloatField<H>("sensorUpperLimit", 4, FloatAt<H, &H::sensorUpperLimit>),
    FloatField<H>("sensorLowerLimit", 8, FloatAt<H, &H::sensorLowerLimit>),
    FloatField<H>("sensorMinSpan", 12, FloatAt<H, &H::sensorMinSpan>),
};
// The host keeps the unit of command 15 as the range unit.
constexpr F kOutputInfoFields[] = {
    ByteField<H>("alarmSelect", 0, ByteAt<H, &H::alarmSelect>, TextTable::AlarmSelect),
    ByteField<H>("transferFunction", 1, ByteAt<H, &H::transferFunction>, TextTable::TransferFunction),
    ByteField<H>("rangeUnit", 2, ByteAt<H, &H::rangeUnit>, kUnit),
    FloatField<H>("upperRange", 3, FloatAt<H, &H::upperRange>),
    FloatField<H>("lowerRange", 7, FloatAt<H, &H::lowerRange>),
    FloatField<H>("damping", 11, FloatAt<H, &H::damping>),
    ByteField<H>("writeProtect", 15, ByteAt<H, &H::writeProtect>, TextTable::WriteProtect),
    ByteField<H>("privateLabel", 16, ByteAt<H, &H::privateLabel>),
};
constexpr F kFinalAssemblyFields[] = {
    BytesField<H>("finalAssembly", 0, 3, BytesAt<H, &H::finalAssembly>),
};
constexpr F kCmd128Fields[] = {
    BytesField<H>("cmd128Bytes", 0, 14, BytesAt<H, &H::cmd128Bytes>),
    Repeated(FloatField<H>("cmd128Values", 14, FloatAtIndex<H, &H::cmd128Values>), 2, 4),
};
constexpr F kBlockFirstByteFields[] = {
    ByteField<H>("cmd202FirstByte", 0, ByteAt<H, &H::cmd202FirstByte>),
};

// Byte 1 is the sub-type only under the marker 0xFF in byte 0.
void TakeSubType(H& r, const ByteReader& data) {
    const auto marker = data.U8(0);
    const auto subType = data.U8(1);
    if (marker && *marker == 0xFF && subType) r.subType = *subType;
}

const CommandLayout<H> kIdentity{"identity", kIdentityFields, BuildLongAddress};
const CommandLayout<H> kPrimaryVariable{"primary variable", kPrimaryVariableFields};
const CommandLayout<H> kPollingAddress{"polling address", kPollingAddressFields};
const CommandLayout<H> kMessage{"message", kMessageFields};
const CommandLayout<H> kTagDescriptorDate{"tag, descriptor, date", kTagDescriptorDateFields};
const CommandLayout<H> kSensorLimits{"sensor limits", kSensorLimitFields};
const CommandLayout<H> kOutputInfo{"output information", kOutputInfoFields};
const CommandLayout<H> kFinalAssembly{"final assembly number", kFinalAssemblyFields};
const CommandLayout<H> kCmd128{"materials and module", kCmd128Fields};
const CommandLayout<H> kSubType{"sub-type", kBlockFirstByteFields, TakeSubType};

const DecodedCommand<H> kHost[] = {
    {0, &kIdentity},
    {1, &kPrimaryVariable},
    {6, &kPollingAddress},
    {12, &kMessage},
    {13, &kTagDescriptorDate},
    {14, &kSensorLimits},
    {15, &kOutputInfo},
    {16, &kFinalAssembly},
    {17, &kMessage},
    {18, &kTagDescriptorDate},
    {19, &kFinalAssembly},
    {128, &kCmd128},
    {202, &kSubType},
};

}  // namespace

std::span<const DecodedCommand<HostDeviceRecord>> HostDecodedCommands() { return kHost; }

const ResponseDecoder<HostDeviceRecord>& HostDecoder() {
    static const ResponseDecoder<HostDeviceRecord> decoder{HostDecodedCommands()};
    return decoder;
}

}  // namespace tvx::hart
