#include "app/ui_prompts.h"

#include "app/host_texts.h"
#include "app/language_dialog.h"
#include "ui/app.h"
#include "ui/dialog.h"

namespace tvx::host {

int UiPrompts::AskLanguage() { return tvx::host::AskLanguage(); }

int UiPrompts::HostMessage(const std::string& text, const std::string& caption, int kind) {
    // The standard box in place of the host's own until that one is built:
    // a notice has one button (result 2, not looked at), a question goes on
    // only on its left button.
    if (kind == kHostQuestion) {
        const int answer = ui::MessageBox(ui::MainWindow(), text, caption, ui::kMbOkCancel | ui::kMbIconQuestion);
        return answer == ui::kIdOk ? 1 : 0;
    }
    ui::MessageBox(ui::MainWindow(), text, caption, ui::kMbOk | ui::kMbIconWarning);
    return 2;
}

void UiPrompts::StandardMessage(const std::string& text) {
    ui::MessageBox(ui::MainWindow(), text, kProgramCaption, ui::kMbOk);
}

}  // namespace tvx::host
