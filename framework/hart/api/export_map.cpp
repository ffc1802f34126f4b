// Writes the linker's version script of a plug-in from the export list:
//   tavrix-export-map device|offline|chinese OUTPUT
// "device": the required and optional exports; "offline": those and the
// offline plug-in's own; "chinese": the device set without GetLanguage. Every other symbol of the library stays local.
#include <cstdio>
#include <string>
#include <string_view>

#include "plugin_api.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavrix-export-map device|offline|chinese OUTPUT\n");
        return 2;
    }
    const std::string_view set = argv[1];
    if (set != "device" && set != "offline" && set != "chinese") {
        std::fprintf(stderr, "tavrix-export-map: unknown export set \"%s\"\n", argv[1]);
        return 2;
    }
    const bool offline = set == "offline";
    const bool chinese = set == "chinese";
    std::string text = "{\n  global:\n";
#define TAVRIX_EXPORT_LINE(name, member, result, parameters, arguments, kind, fallback) \
    if ((kind != TAVRIX_OFFLINE || offline) && (kind != TAVRIX_LANGUAGE || !chinese)) text += "    " #name ";\n";
    TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_LINE)
#undef TAVRIX_EXPORT_LINE
    text += "  local:\n    *;\n};\n";

    // Written through a temporary file and a rename, so that a linker never
    // reads half a script.
    const std::string target = argv[2];
    const std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) {
        std::perror(temporary.c_str());
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::perror(target.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
