/*
 * Sends the zero trim as a chain of block commands in which each step runs only if the one before
 * succeeded. Reads leave their result in the transport's one record, and the fields are picked
 * from there after the block that brings them. The download stores the value first and sets the
 * mark second, so a refused value write leaves the mark as it was.
 */
#include "zero_trim_steps.h"

#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"

namespace tvx::pages::calibrate {

hart::CalBlock KpaValueBlock(std::uint8_t block, float kpa) {
    hart::CalBlock b;
    b.blockNumber = block;
    b.unit1 = kKpaUnit;
    b.value1 = kpa;
    return b;
}

hart::CalBlock ZeroMarkedState(std::uint8_t state, std::uint8_t flags) {
    hart::CalBlock b;
    b.blockNumber = kStateBlock;
    // Or-ing keeps the other calibrations' bits: state 0x04 goes back as 0x24.
    b.param1 = static_cast<std::uint8_t>(state | kZeroTrimmed);
    b.param2 = flags;
    return b;
}

std::optional<ZeroTrimShown> ReadZeroTrim(const hart::UnitTable& units, const char* calibratedText,
                                          const char* notCalibratedText) {
    return ReadZeroTrim(plugin::KpaConversion(), units, calibratedText, notCalibratedText);
}

std::optional<ZeroTrimShown> ReadZeroTrim(const plugin::ValueConversion& conversion, const hart::UnitTable& units,
                                          const char* calibratedText, const char* notCalibratedText,
                                          const CalFields& fields) {
    if (!plugin::ReadBlock(kStateBlock)) return std::nullopt;
    ZeroTrimShown shown;
    shown.state = (fields.state(hart::PluginTransport().Record()) & kZeroTrimmed) ? calibratedText : notCalibratedText;
    if (!plugin::ReadBlock(kZeroTrimBlock)) return std::nullopt;
    const hart::DeviceRecord& record = hart::PluginTransport().Record();
    const double value = conversion.ToShown(record.pvUnit, fields.zeroTrim(record), plugin::ConversionInputs{units, record});
    // A value the conversion has none for shows as an empty field.
    shown.value = std::isfinite(value) ? hart::FormatFloat(static_cast<float>(value), 3) : std::string();
    return shown;
}

bool DownloadZeroTrim(float stored, std::span<const std::uint8_t> closingBlocks, const CalFields& fields) {
    // Block 0 is read afresh here, so the mark is added to the instrument's present state and not
    // to an older one.
    if (!(plugin::WriteBlock(KpaValueBlock(kZeroTrimBlock, stored)) && plugin::ReadBlock(kStateBlock)))
        return false;
    const hart::DeviceRecord& record = hart::PluginTransport().Record();
    if (!plugin::WriteBlock(ZeroMarkedState(fields.state(record), fields.flags(record)))) return false;
    for (std::uint8_t block : closingBlocks)
        if (!plugin::WriteBlock(hart::CalBlock{block})) return false;
    return true;
}

}  // namespace tvx::pages::calibrate
