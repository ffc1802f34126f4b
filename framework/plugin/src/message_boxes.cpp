/*
 * Shows the framework's messages in the dialog layer's standard box and sets the look of caption
 * labels.
 */
#include "message_boxes.h"

#include "ui/app.h"
#include "ui/dialog.h"

namespace tvx::plugin {

int ShowPluginMessageBox(const std::string& text, const std::string& caption, int kind) {
    const int answer = ui::MessageBox({}, text, caption, kind == 2 ? ui::kMbOkCancel : ui::kMbOk);
    if (kind == 2) return answer == ui::kIdOk ? 1 : 3;
    return answer == ui::kIdOk ? 2 : 0;
}

void StyleCaptionLabel(ui::Window label, ui::Color background, ui::Color text, int fontSize) {
    label.SetBkColor(background);
    label.SetTextColor(text);
    ui::Font font;
    font.face = "Times New Roman";
    // A size of -1 asks for the default look, 16 high and italic; other sizes stay upright.
    font.height = fontSize == -1 ? 16 : fontSize;
    font.italic = fontSize == -1;
    label.SetFont(font);
}

}  // namespace tvx::plugin
