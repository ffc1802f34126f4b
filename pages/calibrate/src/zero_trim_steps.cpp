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
    if (!plugin::ReadBlock(kStateBlock)) return std::nullopt;
    ZeroTrimShown shown;
    shown.state = (hart::PluginTransport().Record().calBlock.param1 & kZeroTrimmed) ? calibratedText : notCalibratedText;
    if (!plugin::ReadBlock(kZeroTrimBlock)) return std::nullopt;
    const hart::DeviceRecord& record = hart::PluginTransport().Record();
    shown.value = hart::FormatFloat(static_cast<float>(hart::KpaToUnit(record.pvUnit, record.calBlock.value1, units)), 3);
    return shown;
}

bool DownloadZeroTrim(float kpa) {
    return plugin::WriteBlock(KpaValueBlock(kZeroTrimBlock, kpa)) && plugin::ReadBlock(kStateBlock) &&
           plugin::WriteBlock(ZeroMarkedState(hart::PluginTransport().Record().calBlock)) &&
           plugin::WriteBlock(hart::CalBlock{kCommitBlock}) && plugin::WriteBlock(hart::CalBlock{kCloseBlock});
}

}  // namespace tvx::pages::calibrate
