/*
 * Describes the plug-in's answers as data and builds its decoders from that. Field arrays tie
 * offsets to members of DeviceRecord, layouts group the fields, and a table ties command numbers
 * to layouts. StandardDecodedCommands joins this table with the pressure family's once, and the
 * standard, Lumvar and profile decoders all start from that list. Decoder entries hold pointers to
 * the layouts, so the layouts must outlive the decoders. On the way in, AnswerData first cuts one
 * answer's data bytes out of the response buffer, and a decoder then applies the command's layout
 * to them.
 */
#include "tvx/hart/response_decoders.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common_layouts.h"
#include "tvx/hart/families/lumvar_layouts.h"
#include "tvx/hart/families/pressure_layouts.h"

namespace tvx::hart {
namespace {

using R = DeviceRecord;
using F = Field<R>;
using Common = CommonLayouts<R>;
constexpr TextTable kUnit = TextTable::Unit;

// The same member as bytes 9 to 11 of the identity answer, here from byte 0, so the later of the
// two answers decides its value.
constexpr F kDeviceIdFields[] = {
    BytesField<R>("deviceId", 0, 3, BytesAt<R, &R::deviceId>),
};
// For example 41 60 00 00 42 7A 00 00 gives 14.0 and 62.5: on a 4 to 20 mA loop, 14 mA is 10/16 of
// the span.
constexpr F kLoopCurrentFields[] = {
    FloatField<R>("loopCurrent", 0, FloatAt<R, &R::loopCurrent>),
    FloatField<R>("percentOfRange", 4, FloatAt<R, &R::percentOfRange>),
};
// Writes the tag alone; descriptor and date keep what the longer layout with all three brought.
constexpr F kTagFields[] = {
    AsciiField<R>("tag", 0, 6, TextAt<R, &R::tag>),
};
constexpr F kSensorSerialFields[] = {
    BytesField<R>("sensorSerial", 0, 3, BytesAt<R, &R::sensorSerial>),
};
// The unit at byte 2 lands in pvUnit, which the primary variable and range answers write too,
// whereas the host record keeps it apart as rangeUnit. Sixteen bytes make a complete answer, since
// only the private label at byte 16 may be absent.
constexpr F kOutputInfoFields[] = {
    ByteField<R>("alarmSelect", 0, ByteAt<R, &R::alarmSelect>, TextTable::AlarmSelect),
    ByteField<R>("transferFunction", 1, ByteAt<R, &R::transferFunction>, TextTable::TransferFunction),
    ByteField<R>("pvUnit", 2, ByteAt<R, &R::pvUnit>, kUnit),
    FloatField<R>("upperRange", 3, FloatAt<R, &R::upperRange>),
    FloatField<R>("lowerRange", 7, FloatAt<R, &R::lowerRange>),
    FloatField<R>("damping", 11, FloatAt<R, &R::damping>),
    ByteField<R>("writeProtect", 15, ByteAt<R, &R::writeProtect>, TextTable::WriteProtect),
    // No page shows it: an answer may end before it.
    Optional(ByteField<R>("privateLabel", 16, ByteAt<R, &R::privateLabel>)),
};
// Four slots of (code, unit, value), six bytes each; the answer carries the
// slots asked for, at least the first.
constexpr F kVariableFields[] = {
    Optional(Repeated(ByteField<R>("code", 0, ByteAtIndex<R, &R::variables, &DeviceVariable::code>), 4, 6), 1),
    Optional(Repeated(ByteField<R>("unit", 1, ByteAtIndex<R, &R::variables, &DeviceVariable::unit>, kUnit), 4, 6), 1),
    Optional(Repeated(FloatField<R>("value", 2, FloatAtIndex<R, &R::variables, &DeviceVariable::value>), 4, 6), 1),
};
constexpr F kDampingFields[] = {
    FloatField<R>("damping", 0, FloatAt<R, &R::damping>),
};
// The same three members as bytes 2 to 10 of the output information, two bytes earlier.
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
// The two floats start at bytes 14 and 18, so a complete answer has 22 bytes.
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
constexpr F kAlarmCurrentFields[] = {
    ByteField<R>("alarmCurrentSelect", 0, ByteAt<R, &R::alarmCurrentSelect>),
};
constexpr F kExtraBytesFields[] = {
    BytesField<R>("extraBytes", 0, 4, BytesAt<R, &R::extraBytes>),
};
constexpr F kWriteProtectFields[] = {
    ByteField<R>("writeProtect", 0, ByteAt<R, &R::writeProtect>, TextTable::WriteProtect),
};

// A read and its write reply may share one layout, as commands 12 and 17 do with the message. The
// entries of kUniversal name only command and layout, so base stays 0 and echoed stays -1: Matches
// then accepts an answer to them without comparing it with the request.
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
const CommandLayout<R> kAlarmCurrent{"alarm current", kAlarmCurrentFields};
const CommandLayout<R> kExtraBytes{"extra bytes", kExtraBytesFields};
const CommandLayout<R> kWriteProtect{"write protection", kWriteProtectFields};

// The universal commands and the module commands; the pressure family's
// device-specific commands come from its layouts.
const DecodedCommand<R> kUniversal[] = {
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
    {162, &kAlarmCurrent},
    {163, &kAlarmCurrent},
    {164, &kExtraBytes},
    {165, &kExtraBytes},
    {169, &kWriteProtect},
    {181, &kDeviceId},
};

}  // namespace

// Built on the first call and kept in a static vector, because the returned span only points into
// it.
std::span<const DecodedCommand<DeviceRecord>> StandardDecodedCommands() {
    static const std::vector<DecodedCommand<R>> standard = [] {
        std::vector<DecodedCommand<R>> all(std::begin(kUniversal), std::end(kUniversal));
        all.insert(all.end(), std::begin(PressureLayouts<R>::kCommands), std::end(PressureLayouts<R>::kCommands));
        // The two tables must not share a command number: std::sort may put equal numbers in
        // either order, and the decoder keeps the later one.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.command < b.command; });
        return all;
    }();
    return standard;
}

const ResponseDecoder<DeviceRecord>& StandardDecoder() {
    static const ResponseDecoder<DeviceRecord> decoder{StandardDecodedCommands()};
    return decoder;
}

// The family's entries go in after the standard ones, because Add replaces the entry of the same
// command; in the other order the standard forms would win.
const ResponseDecoder<DeviceRecord>& LumvarDecoder() {
    static const ResponseDecoder<DeviceRecord> decoder = [] {
        ResponseDecoder<DeviceRecord> d{StandardDecodedCommands()};
        for (const auto& c : LumvarLayouts<R>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

// Copies whole entries from the standard decoder, base and echo rule included. A repeated number
// only replaces an entry with itself, and an empty profile gives a decoder that decodes nothing.
// The result is the caller's own, so adding to it leaves the shared decoder as it is.
ResponseDecoder<DeviceRecord> StandardDecoderFor(std::span<const std::uint8_t> commands) {
    ResponseDecoder<DeviceRecord> decoder;
    for (std::uint8_t c : commands) {
        if (const auto* e = StandardDecoder().Find(c)) decoder.Add(*e);
    }
    return decoder;
}

ByteReader AnswerData(std::span<const std::uint8_t> responseBuffer) {
    // Both tests guard the unsigned subtractions below: a count under 3 has no data behind the two
    // status bytes, and a buffer under 3 bytes would make size() - 3 wrap round.
    if (responseBuffer.size() < 3 || responseBuffer[0] < 3) return {};
    // The smaller of what the answer claims and what the buffer holds: in 128 bytes a count of 27
    // gives 25, and a count of 255 gives 125 instead of 253.
    const std::size_t count = std::min<std::size_t>(responseBuffer[0] - 2u, responseBuffer.size() - 3);
    return ByteReader(responseBuffer.subspan(3, count));
}

}  // namespace tvx::hart
