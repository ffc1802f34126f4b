#include "zero_trim_steps.h"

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

hart::CalBlock ZeroMarkedState(const hart::CalBlock& read) {
    hart::CalBlock b;
    b.blockNumber = kStateBlock;
    b.param1 = static_cast<std::uint8_t>(read.param1 | kZeroTrimmed);
    b.param2 = read.param2;
    return b;
}

std::optional<ZeroTrimShown> ReadZeroTrim(const hart::UnitTable& units, const char* calibratedText,
                                          const char* notCalibratedText) {
    return ReadZeroTrim(plugin::KpaConversion(), units, calibratedText, notCalibratedText);
}

std::optional<ZeroTrimShown> ReadZeroTrim(const plugin::ValueConversion& conversion, const hart::UnitTable& units,
                                          const char* calibratedText, const char* notCalibratedText) {
    if (!plugin::ReadBlock(kStateBlock)) return std::nullopt;
    ZeroTrimShown shown;
    shown.state = (hart::PluginTransport().Record().calBlock.param1 & kZeroTrimmed) ? calibratedText : notCalibratedText;
    if (!plugin::ReadBlock(kZeroTrimBlock)) return std::nullopt;
    const hart::DeviceRecord& record = hart::PluginTransport().Record();
    const double value = conversion.ToShown(record.pvUnit, record.calBlock.value1, plugin::ConversionInputs{units, record});
    shown.value = hart::FormatFloat(static_cast<float>(value), 3);
    return shown;
}

bool DownloadZeroTrim(float stored, std::span<const std::uint8_t> closingBlocks) {
    if (!(plugin::WriteBlock(KpaValueBlock(kZeroTrimBlock, stored)) && plugin::ReadBlock(kStateBlock) &&
          plugin::WriteBlock(ZeroMarkedState(hart::PluginTransport().Record().calBlock))))
        return false;
    for (std::uint8_t block : closingBlocks)
        if (!plugin::WriteBlock(hart::CalBlock{block})) return false;
    return true;
}

}  // namespace tvx::pages::calibrate
