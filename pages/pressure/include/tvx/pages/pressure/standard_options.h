// Options records of standard pages that the pressure table sets before the
// pages themselves are part of the build. Each record moves beside its page
// class when the page is written (as page 1.1's DeviceInfoOptions stands
// beside CDeviceInfoDlg); the entries keep naming it.
#pragma once

#include <string>

namespace tvx::pages {

// Page 8.1: the section of the linearisation range flag in Infor.sys.
struct RangeFlagOptions {
    std::string section;
};

}  // namespace tvx::pages
