// The plug-in's message box and caption labels as the framework uses them.
#pragma once

#include <string>

#include "ui/window.h"

namespace tvx::plugin {

// The plug-in's own message box (kind 1: one button; kind 2: two) in the
// language of the plug-in; returns 1, 2 or 3 for the left, middle or right
// button, 0 when closed otherwise.
int ShowPluginMessageBox(const std::string& text, const std::string& caption, int kind);

// Styles a caption label: background and text colour, font height.
void StyleCaptionLabel(ui::Window label, ui::Color background, ui::Color text, int fontSize);

}  // namespace tvx::plugin
