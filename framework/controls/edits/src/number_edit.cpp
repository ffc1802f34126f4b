/*
 * Lets an edit accept only characters that keep its text a number, optionally within a range.
 * Attach hooks the control; the hook calls OnChar, which picks a handler by mode. A character
 * enters the edit only when a handler passes it to DefaultChar. Both handlers save the text so
 * that they can put it back when the result is refused, and all number checks rest on ScanNumber.
 */
#include "controls/number_edit.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <mutex>

#include "ui/app.h"

namespace controls {

namespace {

// The caption is shared by all number edits, so it is read and written under this lock.
std::mutex g_captionMu;
std::string g_caption;

// Returns a copy, so the lock is no longer held while a message box is open.
std::string Caption() {
    std::lock_guard<std::mutex> l(g_captionMu);
    return g_caption;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans one decimal numeral at `p` (sign, digits with an optional point,
// an optional exponent) as strtod and "%f" read it. Returns the length, 0
// when there is no numeral; `value` gets the number, clamped to the
// largest double on overflow (never an infinity).
size_t ScanNumber(const std::string& s, size_t p, double& value) {
    size_t i = p;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // The sign stays out of the numeral because from_chars rejects a leading plus; it is applied
    // at the end.
    size_t digitsStart = i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++fracDigits;
    }
    // A lone sign or point is no number, but "5." and ".5" are.
    if (intDigits + fracDigits == 0) return 0;
    // An exponent counts only if it has a digit: "12e5" has length 4, while "12e" and "12e+" end
    // after 12.
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            end = j;
        }
    }
    std::string numeral = s.substr(digitsStart, end - digitsStart);
    // Changes only the copy to be converted; the returned length comes from end and still fits the
    // text.
    if (numeral[0] == '.') numeral.insert(numeral.begin(), '0');
    double v = 0;
    auto r = std::from_chars(numeral.data(), numeral.data() + numeral.size(), v);
    // from_chars reports too large and too small with the same error and leaves v unset, so a
    // minus in the exponent decides: 1e999 becomes DBL_MAX, 1e-999 becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large: the largest double; too small: zero.
        bool tiny = false;
        auto e = numeral.find_first_of("eE");
        if (e != std::string::npos && numeral.find('-', e) != std::string::npos) tiny = true;
        v = tiny ? 0.0 : DBL_MAX;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    value = negative ? -v : v;
    return end - p;
}

// Decodes UTF-8 to one element per character, so that FilterKey can index it with the caret
// position; byte offsets would drift after a two-byte character. An invalid lead byte counts as
// one character, and a sequence cut short ends with the text.
std::u32string ToU32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

}  // namespace

double LeadingNumber(const std::string& text, bool* found) {
    size_t p = 0;
    while (p < text.size() && IsBlank(text[p])) ++p;
    double v = 0;
    size_t n = ScanNumber(text, p, v);
    // Tells a typed 0 from a text without a number, as both return 0.
    if (found) *found = n > 0;
    return n > 0 ? v : 0.0;
}

bool IsWholeNumber(const std::string& text) {
    size_t p = 0;
    while (p < text.size() && IsBlank(text[p])) ++p;
    double v = 0;
    size_t n = ScanNumber(text, p, v);
    if (n == 0) return false;
    // Blanks may follow the number but nothing else: "12 " passes, "12 3" does not.
    for (size_t i = p + n; i < text.size(); ++i)
        if (!IsBlank(text[i])) return false;   // a further word
    return true;
}

void CNumberEdit::SetMessageCaption(std::string caption) {
    std::lock_guard<std::mutex> l(g_captionMu);
    g_caption = std::move(caption);
}

// The hook holds a pointer to this object, so it must be gone before the object is.
CNumberEdit::~CNumberEdit() { edit_.SetCharHook({}); }

bool CNumberEdit::Attach(ui::Window edit) {
    ui::Edit e(edit);
    if (e.IsNull()) return false;
    edit_ = e;
    edit_.SetCharHook([this](ui::Edit&, char32_t ch) { OnChar(ch); });
    return true;
}

bool CNumberEdit::SubclassDlgItem(int id, const ui::Dialog& parent) { return Attach(parent.Item(id)); }

void CNumberEdit::SetRange(float upperValue, float lowerValue) {
    upper = upperValue;
    lower = lowerValue;
}

double CNumberEdit::GetValue() const { return LeadingNumber(edit_.GetText()); }

void CNumberEdit::OnChar(char32_t key) {
    if (mode == 1) FilterKey(key);
    else if (mode == 0) CheckAfterKey(key);
    // any other mode: the character is dropped
}

// Puts the saved text back and selects all of it.
void CNumberEdit::Restore(const std::string& text) {
    edit_.SetText(text);
    edit_.SetSel(0, -1);
    edit_.ScrollCaret();
}

void CNumberEdit::FilterKey(char32_t key) {
    constexpr char32_t kBackspace = 0x08;
    // Runs before the text is read, so the saved copy already lacks the deleted character and a
    // range failure does not bring it back.
    if (key == kBackspace) edit_.DefaultChar(key);
    const int caret = edit_.CaretIndex();
    const std::string text = edit_.GetText();   // after the deletion for a backspace
    const std::u32string chars = ToU32(text);
    if (key >= U'0' && key <= U'9') {
        edit_.DefaultChar(key);
    } else if (key == U'-') {
        bool afterExponent = caret > 0 && caret <= static_cast<int>(chars.size()) &&
                             (chars[static_cast<size_t>(caret) - 1] == U'e' || chars[static_cast<size_t>(caret) - 1] == U'E');
        // Only one minus can lead the text; the other place for one is right after an exponent
        // letter.
        bool atStart = caret == 0 && (chars.empty() || chars[0] != U'-');
        if (afterExponent || atStart) edit_.DefaultChar(key);
    } else if (key == U'.') {
        if (text.find('.') != std::string::npos) return;
        edit_.DefaultChar(key);
    }
    // any other character, control characters included, is dropped
    if (rangeCheck == 1) {
        double v = GetValue();
        // Both bounds are allowed values. With a range of 0 to 100, a 5 typed after "100" gives
        // 1005, and "100" is restored. Text without a number counts as 0 here.
        if (v > upper || !(v >= lower)) {
            Restore(text);
            ui::MessageBox(edit_.TopLevel(), kOutOfRangeText, Caption(), ui::kMbOk);
        }
    }
}

void CNumberEdit::CheckAfterKey(char32_t key) {
    if (key == U' ') return;
    const std::string before = edit_.GetText();
    edit_.DefaultChar(key);   // pasting included
    // A backspace is never undone, so the edit can be emptied although empty text is not a number.
    // A minus typed into an empty edit is undone, since "-" alone fails the check.
    if (key != 0x08 && Validate() != kNumberValid) Restore(before);
}

int CNumberEdit::Validate() {
    const std::string text = edit_.GetText();
    int flags = IsWholeNumber(text) ? kNumberValid : kNumberNotANumber;
    if (rangeCheck == 1) {
        bool found = false;
        double v = LeadingNumber(text, &found);
        // Out of range takes precedence over not a number: with an upper bound of 100, "200x" is
        // reported as out of range.
        if (found && (v > upper || !(v >= lower))) flags = kNumberOutOfRange;
        if (flags != kNumberValid)
            ui::MessageBox(edit_.TopLevel(), flags == kNumberOutOfRange ? kOutOfRangeText : kNotANumberText, Caption(),
                           ui::kMbOk | ui::kMbIconError);
    }
    return flags;
}

}  // namespace controls
