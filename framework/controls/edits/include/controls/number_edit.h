// CNumberEdit: an edit that takes only numbers, either by filtering each
// typed key (mode 1) or by checking the whole text after each key (mode 0),
// and that can hold the value inside a range with fixed English messages.
//
// The page makes it a member, attaches it to an edit of its template
// (Attach / SubclassDlgItem) and sets mode and rangeCheck directly and the
// range with SetRange. Every typed character reaches OnChar through the
// edit's character hook, before the edit inserts it.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/window.h"

namespace controls {

// Messages of the number edit (shown in the standard message box).
inline constexpr const char* kOutOfRangeText = "Given value is out of range.\n";
inline constexpr const char* kNotANumberText = "Characters must be a number.\n";

// Flags of CNumberEdit::Validate.
enum : int { kNumberValid = 0, kNumberOutOfRange = 1, kNumberNotANumber = 2 };

class CNumberEdit {
public:
    // The most negative and the largest single-precision values.
    double lower = -3.4028235e38;
    double upper = 3.4028235e38;
    // 1 = key filter, 0 = whole-text check, any other value = typed
    // characters are dropped.
    int mode = 1;
    // 1 = the range is enforced and the messages are shown.
    int rangeCheck = 0;

    CNumberEdit() = default;
    ~CNumberEdit();   // gives the edit its own key handling back
    CNumberEdit(const CNumberEdit&) = delete;
    CNumberEdit& operator=(const CNumberEdit&) = delete;

    // Binds to an edit control and takes its character hook; false when
    // the window is not an edit.
    bool Attach(ui::Window edit);
    bool SubclassDlgItem(int id, const ui::Dialog& parent);
    ui::Edit GetEdit() const { return edit_; }

    // Upper first; both single-precision values, stored as doubles.
    void SetRange(float upperValue, float lowerValue);
    // The window text converted like strtod: the leading number, 0 when
    // there is none.
    double GetValue() const;
    // One typed character (the WM_CHAR handler): by mode to FilterKey or
    // CheckAfterKey; with any other mode the character is dropped.
    void OnChar(char32_t key);
    // 0 valid, 1 out of range, 2 not a number; with rangeCheck 1 a nonzero
    // result is also shown in a message box with the error icon.
    int Validate();

    // Caption of the messages (default: none).
    static void SetMessageCaption(std::string caption);

private:
    void FilterKey(char32_t key);
    void CheckAfterKey(char32_t key);
    void Restore(const std::string& text);
    ui::Edit edit_;
};

// Parsing helpers of the number edit (also used by its tests): the leading
// number of a text as strtod reads it (0 when none) and whether a text is
// one number with nothing but blanks after it (as "%f%s" reading exactly
// one item). Infinities and NaN are not numbers here.
double LeadingNumber(const std::string& text, bool* found = nullptr);
bool IsWholeNumber(const std::string& text);

}  // namespace controls
