// The derived test plug-in: the pressure family's profile with two entries
// replaced by fixture pages. Its language files override one shared text.
#include <memory>

#include "derived_fixture.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/plugin/exports.h"
#include "tvx/plugin/menu_page.h"
#include "ui/resources.h"

namespace derived_fixture {
namespace {

constexpr const char* kTemplates = R"(
dialog 29002 420 319
  font "宋体" 9
  style child
  static 19020 10 10 120 12 "caption" text=IDC_STATIC1 label=caption
end
dialog 29006 420 319
  font "宋体" 9
  style child
  static 19020 10 10 120 12 "caption" text=IDC_STATIC1 label=caption
end
)";

// A page that shows its caption and reads one command when shown.
template <int Template, int Command>
class FixturePage : public tvx::plugin::MenuPage {
public:
    explicit FixturePage(const tvx::plugin::PageEntry& entry) : MenuPage(entry) { SetReadCommands({Command}); }
};

using PollPage = FixturePage<kPollPageTemplate, kPollPageCommand>;
using RangePage = FixturePage<kRangePageTemplate, kRangePageCommand>;


tvx::plugin::PluginProfile Profile() {
    ui::RegisterTemplates(std::string(kResourceModule), kTemplates);
    auto p = tvx::pages::pressure::Profile(kModelWord);
    p.AddResourceModule(std::string(kResourceModule));
    p.ReplacePage(1, 2, {0, 0, kPollPageTemplate, "CFixturePollDlg", &tvx::plugin::MakePage<PollPage>});
    p.ReplacePage(2, 1, {0, 0, kRangePageTemplate, "CFixtureRangeDlg", &tvx::plugin::MakePage<RangePage>});
    return p;
}

}  // namespace
}  // namespace derived_fixture

TAVRIX_DEFINE_PLUGIN(derived_fixture::Profile())
