#include "tvx/plugin/record_reader.h"

#include <algorithm>
#include <utility>

#include "tvx/plugin/field_text.h"

namespace tvx::plugin {

namespace {

bool Listed(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

RecordReader::RecordReader(const std::filesystem::path& file, std::string section)
    : loaded_(ini::IniDocument::Load(file)), fileName_(file.filename().string()), section_(std::move(section)) {
    if (loaded_) document_ = &*loaded_;
}

RecordReader::RecordReader(const ini::IniDocument& document, std::string fileName, std::string section)
    : document_(&document), fileName_(std::move(fileName)), section_(std::move(section)) {}

bool RecordReader::HasSection() const { return document_ && document_->HasSection(section_); }

bool RecordReader::Has(std::string_view key) const { return document_ && document_->Get(section_, key).has_value(); }

void RecordReader::NoteBroken(std::string_view key) {
    if (Listed(broken_, key)) return;
    broken_.emplace_back(key);
    if (!Listed(order_, key)) order_.emplace_back(key);
}

std::optional<std::string> RecordReader::Raw(std::string_view key) {
    if (!document_) return std::nullopt;
    bool split = false;
    std::optional<std::string> value = document_->GetChecked(section_, key, split);
    if (!value) {
        if (!Listed(missing_, key)) {
            missing_.emplace_back(key);
            if (!Listed(order_, key)) order_.emplace_back(key);
        }
        return std::nullopt;
    }
    if (split) NoteBroken(key);
    return value;
}

std::optional<std::string> RecordReader::Text(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    return ini::CutToBuffer(*value, ini::kTextBufferSize);
}

std::optional<std::string> RecordReader::WholeText(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    std::string cut = ini::CutToBuffer(*value, ini::kTextBufferSize);
    if (cut.size() != value->size()) NoteBroken(key);
    return cut;
}

std::optional<double> RecordReader::Number(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    const std::optional<double> number = ParseNumber(*value);
    if (!number) NoteBroken(key);
    if (Listed(broken_, key)) return std::nullopt;
    return number;
}

std::optional<int> RecordReader::Count(std::string_view key) {
    const std::optional<std::string> value = Raw(key);
    if (!value) return std::nullopt;
    const std::optional<int> count = ParseCount(*value);
    if (!count) NoteBroken(key);
    if (Listed(broken_, key)) return std::nullopt;
    return count;
}

std::optional<bool> RecordReader::Flag(std::string_view key) {
    const std::optional<int> count = Count(key);
    if (!count) return std::nullopt;
    return *count != 0;
}

std::string RecordReader::Refusal() const { return Refusal(fileName_, missing_, broken_, order_); }

std::string RecordReader::Refusal(std::span<const std::string> needed) const {
    return Refusal(fileName_, missing_, broken_, needed);
}

std::string RecordReader::Refusal(std::string_view fileName, const std::vector<std::string>& missing,
                                  const std::vector<std::string>& broken, std::span<const std::string> needed) {
    for (const std::string& key : needed) {
        if (Listed(missing, key)) return MissingKeyText(fileName, key);
        if (Listed(broken, key)) return BrokenValueText(fileName, key);
    }
    return "";
}

}  // namespace tvx::plugin
