/*
 * Supplies the options for the user calibration page in two forms and puts that page at 7.1 of a
 * profile. Both forms start from CommonForm(), which sets the reads, texts and capture popup, and
 * then add their rows, point limits and reset fields. Most behaviour is passed as small functions,
 * called with the record or a count when the text or request is needed. SetUserTrimPage() takes
 * either form, so a profile chooses by the options it passes.
 */
#include "tvx/pages/vortex/vortex_user_trim.h"

#include <array>
#include <cstddef>
#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/pages/flow/flow_user_trim_dlg.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::vortex {

namespace {

constexpr int kVortexMostPoints = 5;
constexpr int kFloatRows = 11;
constexpr int kFloatMostReadPoints = 16;
constexpr int kPointFileKeys = 16;
constexpr int kUserTrimUnitField = 19056, kUserTrimUpper = 19009, kUserTrimLower = 19010;
constexpr const char* kUserTrimNull = "NULL";

// Gives a reset field whose text ignores the record. The lambda keeps only the pointer and makes
// the string when called, so `text` must have static lifetime, as the literals passed here do.
UserTrimResetField FixedText(int control, const char* text) {
    return {control, [text](const hart::DeviceRecord&) { return std::string(text); }};
}

// What both forms share: the reads on showing, the popup, the state and
// count texts, the medium, no conversion.
UserTrimOptions CommonForm() {
    UserTrimOptions o;
    o.capture = popups::VariablesCaptureOptions();
    o.captureMode = popups::CValueCaptureDlg::kVariablesMode;
    o.showReads = UserTrimShowReads();
    // Values go out and come back as they stand.
    o.conversion.converts = [](int) { return false; };
    o.tooManyPointsText = kUserTrimTooManyPointsText;
    o.specialUnitText = flow::kUserTrimSpecialUnitText;
    o.calibratedInfo = [](int) { return std::string("是"); };
    o.notCalibratedInfo = "否";
    o.countField = 19057;
    // The count is shown with its unit, so 5 reads "5点".
    o.countText = [](int n) { return std::to_string(n) + "点"; };
    o.pointText = [](double value) { return hart::FormatFloat(value, 3); };
    o.readBackEnablesLimits = false;
    o.readStart = UserTrimReadStart::PointFieldsEmptied;
    // The list starts with the medium field, whose text is worked out from the record at each
    // reset. Each form appends its unit and limit fields, so they must use push_back and not
    // assign a new list.
    o.resetFields = {{kUserTrimMediumField, [](const hart::DeviceRecord& r) { return UserTrimMediumText(r.mediumType); }}};
    return o;
}

}  // namespace

// Accepts exactly the four known flow modes; any other value, such as one past the gas modes,
// gives "未知".
std::string UserTrimMediumText(std::uint8_t flowMode) {
    if (flowMode == kLiquidVolume || flowMode == kLiquidMass) return "液体";
    if (flowMode == kGasVolume || flowMode == kGasMass) return "气体";
    return "未知";
}

// The reads are listed in order. The last one takes its page number from the record's mediumType
// when its request is built, so it follows the flow mode the record holds at that moment, while
// the one before it names the gas page outright.
std::vector<UserTrimShowRead> UserTrimShowReads() {
    constexpr int kReadMedium = hart::VortexLayouts<hart::DeviceRecord>::kReadMedium;
    return {
        {15, {}, false},
        {kReadMedium, [](const hart::DeviceRecord&) { return std::vector<std::uint8_t>{hart::kVortexGasPage}; }, true},
        {kReadMedium, [](const hart::DeviceRecord& r) { return std::vector<std::uint8_t>{r.mediumType}; }, false},
    };
}

// The vortex form with up to five points. Unit and limits are reset to the fixed text "NULL", and
// it is the form with a cancel action, described in the block at the end.
UserTrimOptions UserTrimForm() {
    UserTrimOptions o = CommonForm();
    o.rows = StandardUserTrimRows();
    o.mostReadPoints = kVortexMostPoints;
    o.uncalibratedReads = kVortexMostPoints;
    o.unlistedCountClears = true;
    // The factors may run either way.
    o.standardMustRun = false;
    o.countEnablesLimits = false;
    o.pointFile = UserTrimPointFile{"DEMARCATEFLUX", kPointFileKeys};
    o.pointFileNumbers = true;
    o.resetFields.push_back(FixedText(kUserTrimUnitField, kUserTrimNull));
    o.resetFields.push_back(FixedText(kUserTrimUpper, kUserTrimNull));
    o.resetFields.push_back(FixedText(kUserTrimLower, kUserTrimNull));
    UserTrimCancel cancel;
    cancel.button = kUserTrimCancelButton;
    cancel.question = kUserTrimCancelQuestion;
    cancel.secondQuestion = kUserTrimCancelAgainQuestion;
    cancel.questionCaption = kUserTrimCancelCaption;
    cancel.keptFlags = 0xC3;
    cancel.closing = {255};
    // No failed text: a failed transaction shows the cached failure box.
    cancel.successText = kUserTrimCancelledText;
    cancel.successCaption = kUserTrimCancelledCaption;
    cancel.readBack = false;
    cancel.progressSteps = 3;
    // `cancel` is complete before it is moved into the options; a setting added later has to go
    // above this line.
    o.cancel = std::move(cancel);
    return o;
}

// The form with eleven fixed rows. It works in percent: the unit resets to "%", the limits to 100
// and 0, and the spread preset uses the same two numbers, so these should be changed together.
UserTrimOptions FloatUserTrimForm() {
    constexpr std::array<UserTrimRow, kFloatRows> kRows{{{19011, 19016, 19003},
                                                         {19012, 19017, 19039},
                                                         {19013, 19050, 19040},
                                                         {19014, 19051, 19053},
                                                         {19015, 19052, 19054},
                                                         {19058, 19069, 19074},
                                                         {19059, 19070, 19075},
                                                         {19060, 19071, 19076},
                                                         {19061, 19072, 19077},
                                                         {19062, 19073, 19078},
                                                         {19063, 19084, 19079}}};
    UserTrimOptions o = CommonForm();
    o.rows.assign(kRows.begin(), kRows.end());
    o.mostReadPoints = kFloatMostReadPoints;
    o.uncalibratedReads = kFloatMostReadPoints;
    // The one item "11": no selection counts 10.
    o.countOffset = kFloatRows;
    // The count is the selected item plus countOffset: item 0 gives 0 + 11 = 11, while no
    // selection, -1, gives 10.
    o.fixedCountItem = 0;
    o.spreadPreset = std::array<float, 2>{100.0f, 0.0f};
    o.pointFile = UserTrimPointFile{"DEMARCATEFLUX", kPointFileKeys};
    o.pointFileNumbers = true;
    o.resetFields.push_back(FixedText(kUserTrimUnitField, "%"));
    o.resetFields.push_back(FixedText(kUserTrimUpper, "100"));
    o.resetFields.push_back(FixedText(kUserTrimLower, "0"));
    return o;
}

void SetUserTrimPage(plugin::PluginProfile& p, UserTrimOptions options) {
    // The zeros stand where an entry normally has its menu numbers; the place is given to
    // ReplacePage() below. The options are taken by value and moved on, so a caller may pass a
    // temporary.
    plugin::PageEntry userTrim{0, 0, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<CUserTrimDlg>,
                               plugin::HideRule::WhenVisible, plugin::PageOptions::Of(std::move(options))};
    userTrim.section = "IDD_DIALOG7_1_001";
    p.ReplacePage(7, 1, std::move(userTrim));
}

}  // namespace tvx::pages::vortex
