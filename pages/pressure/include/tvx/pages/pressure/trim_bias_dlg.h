// Page 4.2 of the other maker's transmitters: the operation code, the
// sensor's lower and upper trim values and the bias, all device parameters
// by index (read with 144, written with 145).
//
// Showing reads 15, then 144 for the bias (5), the lower trim (116), the
// upper trim (117) and the operation code (41), one progress step each;
// the first failure stops the read with one error box, the later
// parameters unread. The fill shows the three values ("%.03f"), the
// operation code (its high byte times 256 plus its low byte) and the range
// unit's name in the three unit fields (the unit of whichever of 15, 5, 116
// and 117 was decoded last); under write protection the five buttons are
// disabled and the four edits read-only. A value the last read did not get
// (its read failed or came after the one that failed) stays empty until an
// answer carries it, so nothing of an earlier read is shown as the
// instrument's; without a unit from this read (15 failed) the unit fields
// stay empty and the three value buttons disabled, so no write goes out
// with the unit of an earlier read.
//
// Each button writes its own parameter at once, then fills again from what
// the instrument echoed:
//   lower trim, upper trim, bias   145 [index, range unit, value]
//   bias registration              145 [6, 250, 1], then 144 [5] whatever
//                                  the registration answered (a box each)
//   operation code                 145 [41, 250, code high, code low]
// A value that is empty, no number or not finite in single precision, and
// an operation code outside 0 to 65535, are refused before anything is
// sent; an empty operation code does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::pressure {

class CTrimBiasDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19017;
    // The edits, their buttons and the unit fields.
    static constexpr int kLowerTrimEdit = 19007;
    static constexpr int kUpperTrimEdit = 19008;
    static constexpr int kBiasEdit = 19009;
    static constexpr int kCodeEdit = 19010;
    static constexpr int kLowerTrimButton = 19000;
    static constexpr int kUpperTrimButton = 19001;
    static constexpr int kBiasButton = 19002;
    static constexpr int kRegisterButton = 19003;
    static constexpr int kCodeButton = 19039;
    static constexpr int kUnitFields[3] = {19026, 19027, 19028};

    // The box of a refused operation code (a key of the page's section, in
    // both languages).
    static constexpr const char* kCodeRangeKey = "IDW_CODERANGE";
    static constexpr const char* kBiasFailedKey = "IDW_BIASFAILED";

    explicit CTrimBiasDlg(const plugin::PageEntry& entry);

    // The operation code the record holds (high byte times 256 plus low).
    static int RecordedOperationCode();
    // An entered operation code: a whole number 0 to 65535, else nothing.
    static std::optional<std::uint16_t> OperationCodeOf(const std::string& text);

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    // The values the page has from the instrument since its last read, in
    // the order of kValueFields (bias, lower trim, upper trim, code).
    static constexpr int kValueFields[4] = {kBiasEdit, kLowerTrimEdit, kUpperTrimEdit, kCodeEdit};
    void Took(std::uint8_t index);
    std::array<bool, 4> fresh_{};
    bool unitKnown_ = false;

    // 145 [index, range unit, value] from `edit`; `failure` boxed when it
    // was refused; then the fill.
    void WriteValue(int edit, std::uint8_t index, const plugin::PageText& failure);
    void OnConfirmBias();
    void OnSendOperationCode();
    void ShowError(const std::string& text, const char* caption) const;
};

}  // namespace tvx::pages::pressure
