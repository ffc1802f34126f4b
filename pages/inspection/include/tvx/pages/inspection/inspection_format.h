// The factory inspection record as data: which controls a template file
// keeps, and how the record goes into the inspection document (the marker
// of each field, the date marker, the marks of the boxes). Both plug-ins of
// the displacer family use these tables; their record pages differ by the
// format they are given (QuellanInspectionFormat, RostivInspectionFormat).
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::pages::inspection {

// One row of a marker table: the control whose text replaces the marker.
struct MarkerRow {
    int control;
    std::string marker;
};

// One replacement of the marks: marker -> text.
struct MarkText {
    std::string_view marker;
    std::string_view text;
};

// What a box puts into the document when checked and when clear (each in
// the order given). Pass/fail pairs write both markers when one of their
// boxes is checked; a hand box writes its marker either way.
struct BoxMarks {
    int box;
    std::array<MarkText, 2> checked;
    int checkedCount;
    std::array<MarkText, 2> clear;
    int clearCount;
    // The pass box of a pair, on the pair's fail box (its second step): when
    // neither box is checked, both markers of the pair get a blank then.
    int pairPassBox = 0;
};

inline constexpr std::string_view kCheckMark = "√";
inline constexpr std::string_view kBlankMark = " ";
inline constexpr std::string_view kDateMarker = "X103";
// The inspection date as it stands in the document.
inline constexpr const char* kInspectionDateFormat = "%04d年%02d月%02d日";

// The four pass/fail pairs (pass box, fail box) and their two markers.
struct PassFailPair {
    int passBox;
    int failBox;
    std::string_view passMarker;
    std::string_view failMarker;
};
inline constexpr std::array<PassFailPair, 4> kPassFailPairs{{
    {19168, 19169, "X17", "X18"},   // nameplate
    {19176, 19179, "X19", "X22"},   // overall appearance
    {19177, 19180, "X20", "X23"},   // mounting position
    {19178, 19181, "X21", "X24"},   // pressure test
}};
// The two hand boxes ("左手", "右手") and their markers.
inline constexpr std::array<std::pair<int, std::string_view>, 2> kHandBoxes{{{19174, "X26"}, {19175, "X120"}}};

// The marks in the order the document gets them.
const std::vector<BoxMarks>& MarkSteps();

// The check boxes of a template, in the order of writing and reading.
inline constexpr std::array<int, 10> kTemplateBoxes{19168, 19169, 19174, 19175, 19176,
                                                    19179, 19177, 19180, 19178, 19181};
// The text fields of a template in the order of writing and reading: the
// displacer record's 87; the float record keeps the first 54 (up to and
// including the OFFSET field 19228).
inline constexpr std::array<int, 87> kTemplateTexts{
    // product data
    19057, 19064, 19065, 19071, 19072, 19076, 19172, 19170, 19171, 19078, 19079, 19080, 19081, 19082, 19173,
    // appearance and parameters
    19007, 19016, 19017, 19008, 19009, 19019, 19020, 19021, 19022, 19010, 19027, 19023, 19024,
    // re-inspector signature, verdict
    19215, 19229,
    // immersion depths, hanging weights
    19059, 19060, 19061, 19062, 19063, 19066, 19067, 19068, 19069, 19070,
    // serial number, span weight, inspector signature
    19025, 19026, 19214,
    // measurement points, standard outputs
    19011, 19012, 19013, 19014, 19015, 19050, 19051, 19052, 19055, 19056,
    // OFFSET
    19228,
    // stroke cells row by row, each row in the stroke order
    19073, 19090, 19074, 19097, 19075, 19106, 19084, 19091, 19088, 19098, 19102, 19107,
    19085, 19092, 19089, 19099, 19103, 19108, 19086, 19093, 19095, 19100, 19104, 19109,
    19087, 19094, 19096, 19101, 19105, 19110,
    // results
    19210, 19211, 19212};
inline constexpr std::size_t kFloatTemplateTextCount = 54;

// The marker table of the displacer record: 93 rows in the order of
// replacement, each marker a small x and a number (the first 17 followed
// by a run of capital X).
const std::vector<MarkerRow>& QuellanMarkerTable();
// The float record's: the same rows with a capital X in front.
const std::vector<MarkerRow>& RostivMarkerTable();

// The document's heading and the captions of the sensing element's rows
// stand in the template as markers, so that each record names its own
// instrument: the heading (as the page names it), then the captions of the
// rows of length, weight, material, volume and size.
inline constexpr std::string_view kHeadingMarker = "x104";
inline constexpr std::array<std::string_view, 5> kElementCaptionMarkers{"x105", "x106", "x107", "x108", "x109"};

// How one plug-in's record keeps templates and fills the document.
struct InspectionFormat {
    std::span<const int> templateTexts;
    std::span<const int> templateBoxes;
    const std::vector<MarkerRow>* markers;
    bool wholeWord;   // markers found as whole words only, else anywhere in a word
    std::string_view heading;                          // "浮筒液位变送器" or "浮球液位变送器"
    std::array<std::string_view, 5> elementCaptions;   // in the order of kElementCaptionMarkers
};

// Whole words, small-x markers, 87 + 10 template keys.
const InspectionFormat& QuellanInspectionFormat();
// In-word matching, capital-X markers, 54 + 10 template keys.
const InspectionFormat& RostivInspectionFormat();

// Every marker the document of a format knows: its table's, the marks' and
// the date marker.
std::vector<std::string> AllMarkers(const InspectionFormat& format);

// The entries of a record as its page holds them: each text field's text,
// each box's state, the inspection date. A control not listed is empty /
// clear.
struct InspectionEntries {
    std::map<int, std::string> texts;
    std::map<int, bool> boxes;
    int year = 0;
    int month = 0;
    int day = 0;

    std::string Text(int control) const {
        const auto found = texts.find(control);
        return found == texts.end() ? std::string() : found->second;
    }
    bool Checked(int control) const {
        const auto found = boxes.find(control);
        return found != boxes.end() && found->second;
    }
};

// The inspection date text ("2024年03月05日").
std::string InspectionDateText(int year, int month, int day);

}  // namespace tvx::pages::inspection
