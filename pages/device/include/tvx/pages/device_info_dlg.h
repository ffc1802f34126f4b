// Page 1.1, the device information page: the first page after the plug-in
// is loaded. It reads identity, message, sensor data and output settings
// and shows them; nothing on it can be changed. Captions and their roles
// are declared in its template, the read and the fills in its constructor.
// Its own code: the warning, once per load of the plug-in, when the
// instrument's software revision is above the limit of its entry's
// DeviceInfoOptions, and that entry's revision flag after every fill. A
// family's form of the read (its commands, those sent whatever the result,
// a calibration block after them whose first parameter it keeps) is the
// read sequence its options declare.
#pragma once

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CDeviceInfoDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19001;
    static constexpr const char* kRevisionWarningText =
        "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
    static constexpr const char* kRevisionWarningCaption = "警告";

    explicit CDeviceInfoDlg(const plugin::PageEntry& entry);
    bool RevisionWarned() const { return revisionWarned_ != 0; }

protected:
    // The revision check, before the values reach the controls.
    void ValuesFormatted() override;
    // The fill, then the entry's revision flag (DeviceInfoOptions).
    void FillControls() override;

private:
    int revisionWarned_ = 0;
};

}  // namespace tvx::pages
