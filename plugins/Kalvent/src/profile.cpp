/*
 * Forwards to the shared vibration pages, adding only this plug-in's resource module to the
 * profile.
 */
#include "profile.h"

#include "tvx/pages/vibration/vibration_table.h"

namespace kalvent {

const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder() { return tvx::pages::vibration::Decoder(); }

tvx::plugin::PluginProfile Profile() { return tvx::pages::vibration::Profile(kResourceModule); }

}  // namespace kalvent
