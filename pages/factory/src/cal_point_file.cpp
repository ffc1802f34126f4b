#include "tvx/pages/cal_point_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "tvx/plugin/record_reader.h"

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
    plugin::RecordReader reader(file, std::string(kSection));
    out.fileName = reader.FileName();
    out.fileRefusal = reader.FileRefusal();
    out.count = reader.Count(kCountKey).value_or(0);
    out.keyCount = keyCount_;
    for (int i = 0; i < keyCount_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        out.pointKeys[at] = PointKey(i);
        // A point's text goes into its field as if typed; one that holds
        // what no typing gives (a NUL, a control character, an undecoded
        // byte) is a damaged key, refused by name for the points in use.
        out.texts[at] = reader.FreeText(out.pointKeys[at], plugin::RecordReader::Overlong::Cut)
                            .value_or(std::string(kMissingText));
    }
    out.missingKeys = reader.MissingKeys();
    out.brokenKeys = reader.BrokenKeys();
    return out;
}

std::string CalPointFile::Contents::Refusal(int fewest) const {
    if (!fileRefusal.empty()) return fileRefusal;
    std::vector<std::string> needed = {std::string(kCountKey)};
    for (int i = 0; count >= fewest && i < count && count <= keyCount; ++i) needed.push_back(pointKeys[static_cast<std::size_t>(i)]);
    return plugin::RecordReader::Refusal(fileName, missingKeys, brokenKeys, needed);
}

}  // namespace tvx::pages
