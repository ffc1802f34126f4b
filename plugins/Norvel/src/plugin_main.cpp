// The Norvel plug-in: its exports over its profile.
#include "profile.h"
#include "tvx/plugin/exports.h"

TAVRIX_DEFINE_PLUGIN(norvel::Profile())
