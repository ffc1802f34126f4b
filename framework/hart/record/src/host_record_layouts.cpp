#include "tvx/hart/response_decoders.h"

#include <algorithm>

#include "common_layouts.h"

namespace tvx::hart {
namespace {

using H = HostDeviceRecord;
using HostField = Field<H>;
using HostCommon = CommonLayouts<H>;
constexpr TextTable kHostUnit = TextTable::Unit;

// The long address is built only from an answer that carries the whole
// identity; a shorter one is a short answer that the decoder set does not
// take, and the search that sent it forgets the identity (ForgetIdentity).
void BuildLongAddress(H& r, const ByteReader& data) {
    if (!data.Has(0, 12)) return;
    r.longAddress = {static_cast<std::uint8_t>(r.manufacturerId & 0x3F), r.deviceType,
                     r.deviceId[0], r.deviceId[1], r.deviceId[2]};
}

// The host keeps the unit of command 15 as the range unit.
constexpr HostField kHostOutputInfoFields[] = {
    ByteField<H>("alarmSelect", 0, ByteAt<H, &H::alarmSelect>, TextTable::AlarmSelect),
    ByteField<H>("transferFunction", 1, ByteAt<H, &H::transferFunction>, TextTable::TransferFunction),
    ByteField<H>("rangeUnit", 2, ByteAt<H, &H::rangeUnit>, kHostUnit),
    FloatField<H>("upperRange", 3, FloatAt<H, &H::upperRange>),
    FloatField<H>("lowerRange", 7, FloatAt<H, &H::lowerRange>),
    FloatField<H>("damping", 11, FloatAt<H, &H::damping>),
    ByteField<H>("writeProtect", 15, ByteAt<H, &H::writeProtect>, TextTable::WriteProtect),
    // No page shows it: an answer may end before it.
    Optional(ByteField<H>("privateLabel", 16, ByteAt<H, &H::privateLabel>)),
};
constexpr HostField kCmd128Fields[] = {
    BytesField<H>("cmd128Bytes", 0, 14, BytesAt<H, &H::cmd128Bytes>),
    Repeated(FloatField<H>("cmd128Values", 14, FloatAtIndex<H, &H::cmd128Values>), 2, 4),
};
constexpr HostField kBlockFirstByteFields[] = {
    ByteField<H>("cmd202FirstByte", 0, ByteAt<H, &H::cmd202FirstByte>),
};

// Byte 1 is the sub-type only under the marker 0xFF in byte 0.
void TakeSubType(H& r, const ByteReader& data) {
    const auto marker = data.U8(0);
    const auto subType = data.U8(1);
    if (marker && *marker == 0xFF && subType) r.subType = *subType;
}

const CommandLayout<H> kHostIdentity{"identity", HostCommon::kIdentityFields, BuildLongAddress};
const CommandLayout<H> kHostPrimaryVariable{"primary variable", HostCommon::kPrimaryVariableFields};
const CommandLayout<H> kHostPollingAddress{"polling address", HostCommon::kPollingAddressFields};
const CommandLayout<H> kHostMessage{"message", HostCommon::kMessageFields};
const CommandLayout<H> kHostTagDescriptorDate{"tag, descriptor, date", HostCommon::kTagDescriptorDateFields};
const CommandLayout<H> kHostSensorLimits{"sensor limits", HostCommon::kSensorLimitFields};
const CommandLayout<H> kHostOutputInfo{"output information", kHostOutputInfoFields};
const CommandLayout<H> kHostFinalAssembly{"final assembly number", HostCommon::kFinalAssemblyFields};
const CommandLayout<H> kCmd128{"materials and module", kCmd128Fields};
const CommandLayout<H> kSubType{"sub-type", kBlockFirstByteFields, TakeSubType};

const DecodedCommand<H> kHost[] = {
    {0, &kHostIdentity},
    {1, &kHostPrimaryVariable},
    {6, &kHostPollingAddress},
    {12, &kHostMessage},
    {13, &kHostTagDescriptorDate},
    {14, &kHostSensorLimits},
    {15, &kHostOutputInfo},
    {16, &kHostFinalAssembly},
    {17, &kHostMessage},
    {18, &kHostTagDescriptorDate},
    {19, &kHostFinalAssembly},
    {128, &kCmd128},
    {202, &kSubType},
};

}  // namespace

std::span<const DecodedCommand<HostDeviceRecord>> HostDecodedCommands() { return kHost; }

void ForgetIdentity(HostDeviceRecord& record) {
    // Every field of the command-0 answer and the address built from it.
    for (const Field<H>& f : HostCommon::kIdentityFields) {
        for (std::size_t k = 0; k < f.count; ++k) {
            if (f.byteRef) f.byteRef(record, k) = 0;
            if (f.bytesRef) {
                const std::span<std::uint8_t> bytes = f.bytesRef(record, k);
                std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
            }
        }
    }
    record.longAddress = {};
}

const ResponseDecoder<HostDeviceRecord>& HostDecoder() {
    static const ResponseDecoder<HostDeviceRecord> decoder{HostDecodedCommands()};
    return decoder;
}

}  // namespace tvx::hart
