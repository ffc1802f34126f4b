#include "profile.h"

#include "tvx/hart/families/savrent_layouts.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/savrent/savrent_table.h"

namespace tolvane {

namespace {

using R = tvx::hart::DeviceRecord;
using Layouts = tvx::hart::SavrentLayouts<R>;

// Command 202: the sensor record for block 48, the ordinary block otherwise.
constexpr tvx::hart::LayoutChoice<R> kReadChoices[] = {
    {0, Layouts::kSensorRecordBlock, &Layouts::kSensorRecord},
};
constexpr tvx::hart::CommandLayout<R> kReadBlock{"calibration block", Layouts::P::kCalBlockFields, nullptr,
                                                 kReadChoices};

}  // namespace

const tvx::hart::ResponseDecoder<R>& Decoder() {
    static const tvx::hart::ResponseDecoder<R> decoder = [] {
        tvx::hart::ResponseDecoder<R> d{tvx::pages::savrent::DecodedCommands()};
        d.Add({202, &kReadBlock, 0});
        return d;
    }();
    return decoder;
}

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::savrent::Profile(kModelWord, kPrintSection);
    p.ChangeOptions<tvx::pages::DeviceInfoOptions>(1, 1, [](auto& o) { o.softwareRevisionLimit = kRevisionLimit; });
    // Page 1.4 shows the version from the block's first parameter.
    p.ChangeOptions<tvx::pages::DeviceInfoListOptions>(1, 4, [](auto& o) { o.versionByte = nullptr; });
    p.decoder = &Decoder();
    return p;
}

}  // namespace tolvane
