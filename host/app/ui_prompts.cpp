/*
 * Answers the host's prompts with real dialogs, reading the current language at each message.
 */
#include "app/ui_prompts.h"

#include "app/host_texts.h"
#include "app/language_dialog.h"
#include "msgbox/host_message.h"
#include "ui/app.h"
#include "ui/dialog.h"

namespace tvx::host {

// The full qualification is needed: a plain AskLanguage() would find this method and recurse
// forever.
int UiPrompts::AskLanguage() { return tvx::host::AskLanguage(); }

UiPrompts::UiPrompts() {
    SetHostMessageLanguageSource([] { return HostLanguageId(); });
}

int UiPrompts::HostMessage(const std::string& text, const std::string& caption, int kind) {
    return ShowHostMessage(text, caption, kind, HostLanguageId());
}

void UiPrompts::StandardMessage(const std::string& text) {
    ui::MessageBox(ui::MainWindow(), text, kProgramCaption, ui::kMbOk);
}

}  // namespace tvx::host
