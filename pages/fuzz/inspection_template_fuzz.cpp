// Any bytes as an inspection template, loaded into both record forms: a
// file without the section changes nothing; a template is taken only with
// every key of its form whole (a box a whole integer), each field the text
// the file holds; else the refusal names the file and a key of the form that
// is missing or damaged, and no entry changes.
#include <cstdint>
#include <string>

#include "record_files_fuzz.h"
#include "tvx/pages/inspection/inspection_format.h"
#include "tvx/pages/inspection/inspection_template.h"
#include "tvx/texts/texts.h"

using tvx::fuzz::Check;
namespace inspection = tvx::pages::inspection;

namespace {

std::string Key(int control) { return std::to_string(control); }

void CheckForm(const std::filesystem::path& path, const tvx::ini::IniDocument& doc,
               const inspection::InspectionFormat& format) {
    const std::string section(inspection::kTemplateSection);
    inspection::InspectionEntries entries;
    for (int control : format.templateTexts) entries.texts[control] = "before";
    for (int box : format.templateBoxes) entries.boxes[box] = true;
    const inspection::InspectionEntries before = entries;
    std::string refusal;
    const inspection::TemplateStatus status = inspection::InspectionTemplateFile(path).Load(format, entries, &refusal);
    if (status != inspection::TemplateStatus::Ok) {
        Check(entries.texts == before.texts && entries.boxes == before.boxes);
        if (status == inspection::TemplateStatus::ReadFailed) {
            Check(!doc.HasSection(section));
            return;
        }
        Check(status == inspection::TemplateStatus::Refused);
        Check(refusal.find("record.tep") != std::string::npos);
        bool named = false;
        const auto damaged = [&](int control, bool box) {
            bool broken = false;
            const std::optional<std::string> value = doc.GetChecked(section, Key(control), broken);
            const bool bad = !value || broken || (box && !tvx::fuzz::WholeInteger(*value));
            named = named || (bad && tvx::fuzz::NamesKey(refusal, Key(control)));
        };
        for (int control : format.templateTexts) damaged(control, false);
        for (int box : format.templateBoxes) damaged(box, true);
        Check(named);
        return;
    }
    // Taken: every box whole, every field that the file holds its text; a
    // text the file lacks is one past the float form's, read as the default.
    for (int box : format.templateBoxes) {
        bool broken = false;
        const std::optional<std::string> value = doc.GetChecked(section, Key(box), broken);
        Check(value && !broken);
        const std::optional<long long> whole = tvx::fuzz::WholeInteger(*value);
        Check(whole && entries.Checked(box) == (*whole != 0));
    }
    for (std::size_t i = 0; i < format.templateTexts.size(); ++i) {
        const int control = format.templateTexts[i];
        bool broken = false;
        const std::optional<std::string> value = doc.GetChecked(section, Key(control), broken);
        if (!value) {
            Check(i >= inspection::kFloatTemplateTextCount);
            Check(entries.Text(control) == inspection::kTemplateShortFormValue);
            continue;
        }
        Check(!broken);
        Check(entries.Text(control) ==
              tvx::texts::ExpandLineBreaks(tvx::ini::CutToBuffer(*value, tvx::ini::kTextBufferSize)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = tvx::fuzz::WriteInput("record.tep", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    CheckForm(path, doc, inspection::QuellanInspectionFormat());
    CheckForm(path, doc, inspection::RostivInspectionFormat());
    return 0;
}
