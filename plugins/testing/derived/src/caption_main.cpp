// The caption test plug-in: the pressure family's profile with a caption
// table of its own (a main button and its frame from other keys, an entry
// from another key, entries with fixed texts, a padded no-caption text and
// its own missing-language-file boxes).
#include "caption_fixture.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/plugin/exports.h"

namespace caption_fixture {
namespace {

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::pressure::Profile(kModelWord);
    p.captions.buttons[8] = {"IDC_BUTTON10", "FRAME10"};
    p.captions.entries[{9, 3}] = {.key = "IDC_BUTTON4"};
    p.captions.entries[{2, 2}] = {.fixed = std::string(kFixedCaption)};
    p.captions.entries[{2, 3}] = {.fixed = std::string(kLongFixedCaption)};
    p.captions.entries[{2, 4}] = {.fixed = std::string()};
    p.captions.noMainCaption = {std::string(kNoMainCaption), true};
    p.captions.noSubCaption = {std::string(kNoSubCaption), false};
    return p;
}

}  // namespace
}  // namespace caption_fixture

TAVRIX_DEFINE_PLUGIN(caption_fixture::Profile())
