#include "tvx/pages/cal_point_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "tvx/plugin/field_text.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

ui::FileDialogOptions CalPointFileDialog(bool save) {
    ui::FileDialogOptions dialog;
    dialog.save = save;
    dialog.filter = save ? "*.TXT|*.TXT|*.*|*.*|" : "*.TXT|*.TXT|*.TXT|*.TXT||";
    dialog.defaultExtension = "TXT";
    dialog.initialName = "*.TXT";
    dialog.overwritePrompt = true;   // a save asks before it replaces a file
    dialog.mustExist = true;         // a load takes only a file that is there
    return dialog;
}

CalPointFile::CalPointFile(std::string keyStem, int keyCount)
    : stem_(std::move(keyStem)), keyCount_(std::clamp(keyCount, 0, kMostPointKeys)) {}

std::string CalPointFile::PointKey(int index) const {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", index);
    return stem_ + number;
}

ini::IniStatus CalPointFile::Save(const std::filesystem::path& file, int count, const Texts& texts) const {
    ini::IniStatus status = ini::IniStatus::Ok;
    std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file, &status);
    if (!doc) {
        // Missing: a new file. There but unreadable: left alone.
        if (status != ini::IniStatus::Ok) return status;
        doc.emplace();
    }
    status = doc->Set(kSection, kCountKey, std::to_string(count));
    for (int i = 0; i < keyCount_ && status == ini::IniStatus::Ok; ++i)
        status = doc->Set(kSection, PointKey(i), texts[static_cast<std::size_t>(i)]);
    if (status != ini::IniStatus::Ok) return status;
    return doc->Save(file);
}

CalPointFile::Contents CalPointFile::Load(const std::filesystem::path& file) const {
    Contents out;
    out.fileName = file.filename().string();
    const std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file);
    const auto read = [&doc, &out](std::string_view section, const std::string& key) {
        std::optional<std::string> value;
        bool broken = false;
        if (doc) {
            value = doc->GetChecked(section, key, broken);
            if (!value) out.missingKeys.push_back(key);
            if (broken) out.brokenKeys.push_back(key);
        }
        return ini::CutToBuffer(value ? *value : std::string(kMissingText), texts::kTextBufferSize);
    };
    const std::string countKey(kCountKey);
    const std::optional<int> count = plugin::ParseCount(read(kSection, countKey));
    if (!count && doc && doc->Get(kSection, countKey)) out.brokenKeys.push_back(countKey);
    out.count = count.value_or(0);
    out.keyCount = keyCount_;
    for (int i = 0; i < keyCount_; ++i) {
        out.pointKeys[static_cast<std::size_t>(i)] = PointKey(i);
        out.texts[static_cast<std::size_t>(i)] = read(kSection, PointKey(i));
    }
    return out;
}

std::string CalPointFile::Contents::Refusal(int fewest) const {
    std::vector<std::string> needed = {std::string(kCountKey)};
    const auto listed = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (int i = 0; count >= fewest && i < count && count <= keyCount; ++i) needed.push_back(pointKeys[static_cast<std::size_t>(i)]);
    for (const std::string& key : needed) {
        if (listed(missingKeys, key)) return plugin::MissingKeyText(fileName, key);
        if (listed(brokenKeys, key)) return plugin::BrokenValueText(fileName, key);
    }
    return "";
}

}  // namespace tvx::pages
