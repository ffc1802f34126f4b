// The checks of one answer through one decoder, shared by the fuzzers of
// the families' and the plug-ins' decoders: the decoder reads only the
// answer's own bytes, leaves every field the answer does not reach as it
// was, decodes the same answer the same way whatever the record held, and
// what pages and reports show of the record (numbers "%.3f", unit and
// transfer-function names, texts, ids) is a number or the not-a-number
// text, a name, or a text inside its field. A broken rule aborts.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/units.h"
#include "tvx/ini/number_text.h"
#include "tvx/plugin/field_text.h"

namespace decoder_checks {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// A record whose every byte (padding too) is `fill`, then left to the
// decoder: byte images compare exactly, NaN and padding alike.
template <class Record>
struct Image {
    alignas(Record) unsigned char bytes[sizeof(Record)];
    explicit Image(unsigned char fill) { std::memset(bytes, fill, sizeof bytes); }
    Record& record() { return *std::launder(reinterpret_cast<Record*>(bytes)); }
};

inline void CheckShown(float value) {
    const std::string text = tvx::hart::FormatFloat(value, 3);
    Check(text == tvx::hart::kNotANumberText || tvx::ini::ParseDecimal(text).has_value());
}

template <std::size_t N>
inline void CheckText(const std::array<char, N>& field) {
    const std::string text = tvx::plugin::RecordText(field);
    Check(text.size() < N + 1 && text.find('\0') == std::string::npos);
}

inline void CheckShown(const tvx::hart::DeviceRecord& r) {
    for (float v : {r.pvValue, r.loopCurrent, r.percentOfRange, r.sensorUpperLimit, r.sensorLowerLimit,
                    r.sensorMinSpan, r.upperRange, r.lowerRange, r.damping, r.moduleValues[0], r.moduleValues[1],
                    r.calBlock.value1, r.calBlock.value2, r.calBlock.value3, r.cutoffValue, r.alarmLimits.upper,
                    r.alarmLimits.lower, r.inputConfig.leadResistance, r.factoryCal.block14, r.displacer.height,
                    r.displacer.densityA, r.displacer.densityB, r.calDensities[0], r.calDensities[1]})
        CheckShown(v);
    for (const tvx::hart::BlockSlot& s : r.blockSlots)
        for (float v : s.values) CheckShown(v);
    for (float v : {r.targetData.density, r.targetData.beta, r.targetData.diameter, r.calDensity.value,
                    r.coefficientK1})
        CheckShown(v);
    for (const auto* column : {&r.compTable.temperature, &r.compTable.density, &r.compTable.third})
        for (float v : *column) CheckShown(v);
    CheckText(r.nameplate.inspector);
    CheckText(r.nameplate.displacerNo);
    for (float v : r.compLiveValues) CheckShown(v);
    for (const tvx::hart::FenrowLinSlot& slot : r.factoryLinTable) {
        CheckShown(slot.adcValue);
        CheckShown(slot.pressure);
    }
    for (const tvx::hart::DeviceVariable& v : r.variables) CheckShown(v.value);
    for (const tvx::hart::FactoryCalPair& pair : r.factoryCal.pairs) {
        CheckShown(pair.first);
        CheckShown(pair.second);
    }
    for (int unit : {r.pvUnit, r.sensorLimitUnit, r.calBlock.unit1, r.calBlock.unit2, r.calBlock.unit3,
                     r.alarmLimits.upperUnit, r.alarmLimits.lowerUnit})
        Check(!tvx::hart::UnitName(unit).empty() || unit == 255);   // 255: "no unit", shown empty
    Check(!tvx::hart::TransferFunctionName(r.transferFunction).empty());
    CheckText(r.message);
    CheckText(r.tag);
    CheckText(r.descriptor);
    for (const auto& id : {r.deviceId, r.sensorSerial, r.finalAssembly}) {
        const std::string text = tvx::plugin::Id24Text(id);
        Check(!text.empty() && text.find_first_not_of("0123456789") == std::string::npos);
    }
}

inline void CheckShown(const tvx::hart::HostDeviceRecord& r) {
    for (float v : {r.pvValue, r.sensorUpperLimit, r.sensorLowerLimit, r.sensorMinSpan, r.upperRange, r.lowerRange,
                    r.damping, r.cmd128Values[0], r.cmd128Values[1]})
        CheckShown(v);
    CheckText(r.message);
    CheckText(r.tag);
    CheckText(r.descriptor);
}

template <class Record>
inline void CheckDecoder(const tvx::hart::ResponseDecoder<Record>& decoder, int command, const std::uint8_t* answer,
                  std::size_t count) {
    // The answer alone, and the answer followed by bytes of an earlier,
    // longer answer in the same buffer: the count bounds the reading.
    std::vector<std::uint8_t> exact(answer, answer + count);
    std::vector<std::uint8_t> longer(exact);
    longer.resize(count + 64, 0xA5);
    Image<Record> zero(0x00), padded(0x00), ones(0xFF);
    const tvx::hart::DecodeOutcome outcome =
        decoder.Decode(command, tvx::hart::ByteReader(exact.data(), count), zero.record());
    decoder.Decode(command, tvx::hart::ByteReader(longer.data(), count), padded.record());
    decoder.Decode(command, tvx::hart::ByteReader(exact.data(), count), ones.record());
    Check(std::memcmp(zero.bytes, padded.bytes, sizeof zero.bytes) == 0);
    // Each byte is the answer's (the same from both starting records) or the
    // record's own, untouched.
    bool touched = false;
    for (std::size_t i = 0; i < sizeof zero.bytes; ++i) {
        if (zero.bytes[i] == ones.bytes[i]) {
            touched = true;
            continue;
        }
        Check(zero.bytes[i] == 0x00 && ones.bytes[i] == 0xFF);
    }
    if (!outcome.decoded || outcome.stored == 0) Check(!touched);
    (void)decoder.Describe(command, tvx::hart::ByteReader(exact.data(), count));
    CheckShown(zero.record());
    CheckShown(ones.record());
}

}  // namespace decoder_checks
