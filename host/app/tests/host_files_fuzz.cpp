// Any bytes as one of the program folder's settings files, chosen by the
// first byte: Infor.sys, DEVICE.CFG or Keys.ini. Each reader takes what the
// file says or its documented default, never a part of a value:
//  - Infor.sys: the language is Chinese exactly for the stored word "Simple
//    Chinese", asked for "NONE"; the port is the stored text (cut to the
//    reader's buffer) or "Not Found".
//  - DEVICE.CFG: a plug-in name is the stored text or "Not Found", and the
//    file it names lies inside the program folder.
//  - Keys.ini: a key is taken only when its whole text is its bytes (its
//    own text again when written back) and no line break split it, else
//    the default stays and the refusal names the key.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "app/device_table.h"
#include "app/settings.h"
#include "loader/plugin_files.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The run's folder, removed when the fuzzer ends.
const std::filesystem::path& Folder() {
    // Kept alive to the end, past the statics, for the removal.
    static const std::filesystem::path* folder = [] {
        auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("tvx_host_files_fuzz_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*p);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
        return p;
    }();
    return *folder;
}

struct Prompts : tvx::host::HostPrompts {
    int asked = 0;
    int AskLanguage() override { return ++asked, 1; }
    int HostMessage(const std::string&, const std::string&, int) override { return 1; }
    void StandardMessage(const std::string&) override {}
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What the profile reader hands out for a stored value.
std::string Stored(const tvx::ini::IniDocument& doc, std::string_view section, std::string_view key) {
    const std::optional<std::string> v = doc.Get(section, key);
    if (!v) return std::string(tvx::texts::kReadIniTextDefault);
    return tvx::texts::ExpandLineBreaks(tvx::ini::CutToBuffer(*v, tvx::texts::kTextBufferSize));
}

void Settings(const tvx::ini::IniDocument& doc, const std::string& folder) {
    Prompts prompts;
    const tvx::host::StartupSettings s = tvx::host::ReadSettings(folder, prompts);
    Check(s.savedPortName == Stored(doc, tvx::host::kPortSection, tvx::host::kPortKey));
    const std::string word = Upper(Stored(doc, tvx::host::kLanguageSection, tvx::host::kLanguageKey));
    if (word == "NONE") {
        Check(s.languageAsked && prompts.asked == 1 && s.languageId == 1);
    } else {
        Check(!s.languageAsked && s.languageId == (word == "SIMPLE CHINESE" ? 0 : 1));
    }
}

void DeviceTable(const tvx::ini::IniDocument& doc, const std::string& folder, int maker, int type) {
    const std::string name = tvx::host::LookupPluginName(folder, maker, type);
    Check(name == Stored(doc, tvx::texts::ManufacturerSection(maker), tvx::host::DeviceDllKey(type)));
    const std::string path = tvx::host::PluginPath(folder, name);
    if (!path.empty()) Check(path.compare(0, folder.size(), folder) == 0 && path.find("/..") == std::string::npos);
}

template <class Value, class Parse>
void KeyEntry(const tvx::ini::IniDocument& doc, const tvx::hart::RequestKeys& keys, std::string_view key,
              const Value& taken, const Value& fallback, Parse parse) {
    bool broken = false;
    const std::optional<std::string> text = doc.GetChecked(tvx::hart::kKeysSection, key, broken);
    bool named = false;
    // A problem names its key right after the section, before the quoted
    // value (which may hold any text, another key's name too).
    const std::string prefix = std::string(tvx::hart::kKeysFile) + " [" + std::string(tvx::hart::kKeysSection) + "] " +
                               std::string(key) + ": ";
    for (const std::string& p : keys.problems) named = named || p.rfind(prefix, 0) == 0;
    if (!text) {
        Check(taken == fallback && !named);
        return;
    }
    Value parsed{};
    if (!broken && parse(*text, parsed)) {
        Check(taken == parsed && !named);
    } else {
        Check(taken == fallback && named);
    }
}

void Keys(const tvx::ini::IniDocument& doc) {
    const tvx::hart::RequestKeys keys = tvx::hart::ReadRequestKeys(Folder());
    const tvx::hart::RequestKeys defaults;
    KeyEntry(doc, keys, tvx::hart::kRequestGuardKey, keys.requestGuard, defaults.requestGuard, tvx::hart::ParseKeyPair);
    KeyEntry(doc, keys, tvx::hart::kCopyGuardKey, keys.copyGuard, defaults.copyGuard, tvx::hart::ParseKeyPair);
    KeyEntry(doc, keys, tvx::hart::kExcitationWriteKeyKey, keys.excitationWriteKey, defaults.excitationWriteKey,
             tvx::hart::ParseKeyByte);
    KeyEntry(doc, keys, tvx::hart::kFenrowGuardKey, keys.fenrowGuard, defaults.fenrowGuard, tvx::hart::ParseKeyPair);
    // A pair taken is its own text written back.
    for (const tvx::hart::KeyPair& pair : {keys.requestGuard, keys.copyGuard, keys.fenrowGuard}) {
        tvx::hart::KeyPair again{};
        Check(tvx::hart::ParseKeyPair(tvx::hart::FormatKeyPair(pair), again) && again == pair);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string folder = Folder().string() + "/";
    static const char* const kFiles[] = {"Infor.sys", "DEVICE.CFG", "Keys.ini"};
    const int kind = data[0] % 3;
    for (const char* f : kFiles) std::filesystem::remove(Folder() / f);
    std::ofstream(Folder() / kFiles[kind], std::ios::binary) << bytes;
    tvx::ini::testing::ClearReadCache();
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    switch (kind) {
        case 0: Settings(doc, folder); break;
        case 1:
            DeviceTable(doc, folder, 0x85, 0x0A);
            DeviceTable(doc, folder, data[0], size > 1 ? data[1] : 0);
            break;
        default: Keys(doc); break;
    }
    return 0;
}
