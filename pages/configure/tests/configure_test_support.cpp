/*
 * Counts the plug-in's message boxes by their template id and queues answers to coming ones, one
 * handler per box, each clicking button 19001.
 */
#include "configure_test_support.h"

#include "ui/test.h"

namespace tvx::pages::testing {

constexpr int kPluginBoxId = 19025;

std::size_t FailureBoxes() {
    std::size_t n = 0;
    for (const ui::test::ModalRecord& m : ui::test::ModalsShown()) n += m.templateId == kPluginBoxId;
    return n;
}

void AnswerFailureBoxes(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        ui::test::OnModal(kPluginBoxId, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
}

}  // namespace tvx::pages::testing
