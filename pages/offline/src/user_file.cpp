/*
 * Loads a settings file once and answers from that snapshot, so a caller opens the file again to
 * see later changes. Open settles the state; Value is the basic read that Text and MissingKeys
 * build on, while Broken looks at the raw value instead. MissingReport turns the state or the two
 * key lists into one message for the page.
 */
#include "tvx/pages/offline/user_file.h"

#include <cerrno>
#include <cstring>

#include "tvx/plugin/field_text.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::offline {

namespace {

// The order here is the order in which reports list the keys.
constexpr std::array<std::string_view, 20> kUsedKeys = {
    key::kDeviceNo,   key::kMessage,   key::kStationTag, key::kDescribe,   key::kFinialNo,
    key::kDate,       key::kSensorNo,  key::kSensorUnit, key::kSensorHigh, key::kSensorLow,
    key::kSensorSpan, key::kAlarm,     key::kFunction,   key::kMasterUnit, key::kMasterHigh,
    key::kMasterLow,  key::kDamping,   key::kProtect,    key::kModule,     key::kRangeCode,
};

}  // namespace

const std::array<std::string_view, 20>& UsedKeys() { return kUsedKeys; }

UserFile UserFile::Open(const std::filesystem::path& path) {
    UserFile file;
    if (path.empty()) return file;
    tvx::ini::IniStatus status = tvx::ini::IniStatus::Ok;
    int error = 0;
    file.doc_ = tvx::ini::IniDocument::Load(tvx::ini::ResolvePath(path), &status, &error);
    // Tested before the plain null case, or an unreadable file would be reported as not found. EIO
    // stands in when no error number was given.
    if (!file.doc_ && status == tvx::ini::IniStatus::ReadFailed) {
        file.state_ = FileState::Unreadable;
        file.readError_ = std::strerror(error != 0 ? error : EIO);
    } else if (!file.doc_) {
        file.state_ = FileState::Missing;
    } else if (!file.doc_->HasSection(kUserDataSection)) {
        file.state_ = FileState::NoSection;
    } else {
        file.state_ = FileState::Ok;
    }
    return file;
}

// The cut comes first because the limit counts the raw text, where a line break is still the two
// characters \n.
std::optional<std::string> UserFile::Value(std::string_view section, std::string_view key) const {
    if (!doc_) return std::nullopt;
    std::optional<std::string> value = doc_->Get(section, key);
    if (!value) return std::nullopt;
    // As the profile-string reader fills its 1024-byte buffer, then the
    // line breaks.
    return tvx::texts::ExpandLineBreaks(tvx::ini::CutToBuffer(*value, tvx::ini::kTextBufferSize));
}

std::string UserFile::Text(std::string_view section, std::string_view key) const {
    return Value(section, key).value_or(std::string(kNotFoundText));
}

std::optional<std::string> UserFile::Value(std::string_view key) const { return Value(kUserDataSection, key); }

std::string UserFile::Text(std::string_view key) const { return Text(kUserDataSection, key); }

// A key with an empty value is present. Without a document or section, all keys are returned.
std::vector<std::string> UserFile::MissingKeys() const {
    std::vector<std::string> missing;
    for (std::string_view k : kUsedKeys)
        if (!Value(k)) missing.emplace_back(k);
    return missing;
}

// Judges the raw value, before cutting and expanding. A value as long as the buffer already
// counts, since the terminator needs a byte. An absent key is missing, not broken.
bool UserFile::Broken(std::string_view key) const {
    if (!doc_) return false;
    bool broken = false;
    const std::optional<std::string> value = doc_->GetChecked(kUserDataSection, key, broken);
    return value && (broken || value->size() >= tvx::ini::kTextBufferSize || value->find('\0') != std::string::npos);
}

std::vector<std::string> UserFile::BrokenKeys() const {
    std::vector<std::string> broken;
    for (std::string_view k : kUsedKeys)
        if (Broken(k)) broken.emplace_back(k);
    return broken;
}

namespace {

std::string KeyList(const std::vector<std::string>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += ", ";
        text += keys[i];
    }
    return text;
}

}  // namespace

// An empty result means nothing to report. The failed states return early, as their key list would
// name everything.
std::string MissingReport(const UserFile& file, const std::filesystem::path& path) {
    switch (file.State()) {
        case FileState::Missing:
            return "找不到配置文件!\n" + path.string();
        case FileState::Unreadable:
            return "无法读取配置文件!\n" + path.string() + ": " + file.ReadError();
        case FileState::NoSection:
            return "配置文件中没有 [" + std::string(kUserDataSection) + "] 数据段!\n" + path.string();
        case FileState::Ok:
            break;
    }
    const std::vector<std::string> missing = file.MissingKeys();
    const std::vector<std::string> broken = file.BrokenKeys();
    std::string text;
    if (!missing.empty()) text = "配置文件中缺少以下项目:\n" + KeyList(missing);
    if (!broken.empty()) text += (text.empty() ? "" : "\n") + std::string(kBrokenReport) + "\n" + KeyList(broken);
    return text;
}

// The search for '-' refuses "-0", which passes the range check as 0.
std::optional<std::uint8_t> UnitCode(std::string_view text) {
    const std::optional<int> code = tvx::plugin::ParseCount(text);
    if (!code || *code < 0 || *code > 0xFF || text.find('-') != std::string_view::npos) return std::nullopt;
    return static_cast<std::uint8_t>(*code);
}

// Removes spaces only; tabs and line breaks stay.
std::string TrimTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

}  // namespace tvx::pages::offline
