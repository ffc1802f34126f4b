// The Ilvarin plug-in: its exports over its profile.
#include "profile.h"
#include "tvx/plugin/exports.h"

TAVRIX_DEFINE_PLUGIN(ilvarin::Profile())
