// The Lumvar family's room: the pressure family's table with the family's
// own damping and local-display page at 2.3, the zero trim at 4.3, the
// three-key test at 6.3, its form of the value-acquisition popup (7.1, 8.1,
// 8.2), its print-header section, its templates (resource module "lumvar")
// and its decoders. Lumvar and the
// plug-ins after it derive their profiles from this one.
#pragma once

#include <string_view>

#include "tvx/plugin/profile.h"

namespace tvx::pages::lumvar {

// The family's resource module (resources/templates/lumvar): the templates
// of the family's pages, searched before the standard pages' module.
inline constexpr std::string_view kResourceModule = plugin::kLumvarResourceModule;
// The Data.tva section the family's print header is kept in (pages 5.1, 5.2).
inline constexpr std::string_view kPrintSection = "PRINT";

// The profile of a plug-in that is the family as it stands, for the model
// word (a literal that lives as long as the program).
plugin::PluginProfile Profile(std::string_view modelWord);

}  // namespace tvx::pages::lumvar
