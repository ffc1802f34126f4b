#include "profile.h"

#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/flow/production_info_dlg.h"

namespace wendrik {

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::flow::Profile("Wendrik");
    // The materials' lists and captions are Wendrik's own texts.
    if (tvx::plugin::PageEntry* materials = p.Find(6, 1)) materials->section = "Wendrik_IDD_DIALOG6_1";
    // Its own auxiliary program on page 8.1.
    p.SetOptions(8, 1, tvx::pages::flow::ProductionInfoOptions{"AssistantTool/WendrikTool1.exe"});
    return p;
}

}  // namespace wendrik
