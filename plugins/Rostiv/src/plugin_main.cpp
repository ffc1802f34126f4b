// The Rostiv plug-in: its eight exports over its profile (always Chinese:
// no GetLanguage; GetMainDlgPoint loads Rostiv_CH.INI).
#include "profile.h"
#include "tvx/plugin/exports.h"

TAVRIX_DEFINE_CHINESE_PLUGIN(rostiv::Profile())
