/*
 * Turns the status bytes read with command 48 into a normal or abnormal text per field, through
 * fills that each ask Passed about one test.
 */
#include "tvx/pages/self_test_dlg.h"

namespace tvx::pages {

using namespace plugin;

bool CSelfTestDlg::Passed(Test test, const std::array<std::uint8_t, 6>& status) {
    switch (test) {
    case Test::Adc: return status[4] == 0;
    // Both RAM tests report in one byte.
    case Test::InternalRam:
    case Test::ExternalRam: return status[3] == 0;
    // Unlike the others this test needs a byte that is not zero: a status of all zeros shows the
    // EEPROM as abnormal and the other four as normal.
    case Test::Eeprom: return status[0] != 0 && status[1] == 0 && status[2] == 0;
    case Test::Reset: return status[5] == 0;
    }
    // Reached only by a value outside the enumeration, which counts as failed.
    return false;
}

namespace {

FieldFill SelfTestFill(int field, CSelfTestDlg::Test test) {
    return {field, [test](const FillSource& s) {
                return FilledValue{CSelfTestDlg::SelfTestText(test, s.record.statusBytes)};
            }};
}

}  // namespace

CSelfTestDlg::CSelfTestDlg(const PageEntry& entry) : MenuPage(entry) {
    SetReadCommands({48});
    SetFills({
        SelfTestFill(kFields[0], Test::Adc),
        SelfTestFill(kFields[1], Test::InternalRam),
        SelfTestFill(kFields[2], Test::ExternalRam),
        SelfTestFill(kFields[3], Test::Eeprom),
        SelfTestFill(kFields[4], Test::Reset),
    });
}

}  // namespace tvx::pages
