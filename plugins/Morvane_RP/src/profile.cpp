#include "profile.h"

#include "tvx/pages/ostrel/ostrel_table.h"

namespace morvane_rp {

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::ostrel::Profile(kModelWord, kPrintSection);
    tvx::pages::ostrel::UseZeroTrim(p);
    return p;
}

}  // namespace morvane_rp
