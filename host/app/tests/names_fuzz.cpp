// Plug-in file names from the device table, texts from a plug-in's buffers
// and stored port names: whatever the bytes, a plain name stays inside the
// program folder and a text is never cut inside a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loader/plugin_files.h"
#include "loader/plugin_loader.h"
#include "app/port_list.h"
#include "tvx/ini/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string folder = "/program/";
    const std::string path = tvx::host::PluginPath(folder, text);
    if (tvx::host::IsPlainFileName(text)) {
        if (path.compare(0, folder.size(), folder) != 0) std::abort();
        const std::string file = path.substr(folder.size());
        if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos) std::abort();
    } else if (!path.empty()) {
        std::abort();
    }

    // A plug-in's text in a buffer of 1 to 256 bytes.
    const size_t bufferSize = 1 + data[0];
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + bufferSize + 1, '\0');
    const std::string taken = tvx::host::TakePluginText(buffer.data(), bufferSize);
    if (taken.size() > bufferSize - 1) std::abort();
    if (tvx::ini::IsValidUtf8(text.substr(0, text.find('\0'))) && !tvx::ini::IsValidUtf8(taken)) std::abort();

    const std::string stored = tvx::host::StoredPortName(text);
    const std::vector<std::string> items = {"COM1", "COM12", text};
    const int index = tvx::host::PortItemForStoredName(items, stored);
    if (index < -1 || index >= static_cast<int>(items.size())) std::abort();
    return 0;
}
