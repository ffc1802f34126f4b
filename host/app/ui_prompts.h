// The questions and notices of the host roads on the dialog layer: the
// language dialog, the host message box and the standard message box.
#pragma once

#include "app/host_services.h"

namespace tvx::host {

// Caption of the standard message boxes: the program's own title.
inline constexpr const char* kProgramCaption = "Tavrix";

class UiPrompts : public HostPrompts {
public:
    // Also makes the host message box follow HostLanguageId().
    UiPrompts();
    int AskLanguage() override;
    int HostMessage(const std::string& text, const std::string& caption, int kind) override;
    void StandardMessage(const std::string& text) override;
};

}  // namespace tvx::host
