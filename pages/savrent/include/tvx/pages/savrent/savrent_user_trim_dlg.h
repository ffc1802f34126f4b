// Savrent's form of page 7.1, the user calibration: the standard page whose
// download first reads the sensor record (block 48) and closes the table
// with block 255, then 251.
//   - a sensor type of 240, from this read or from the last one that
//     succeeded, stops the download with the no-sensor box: nothing is
//     written and the state field keeps its text;
//   - a failed read with another type is a failed download.
#pragma once

#include <array>
#include <cstdint>

#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::savrent {

class CSavrentUserTrimDlg : public CUserTrimDlg {
public:
    static constexpr std::uint8_t kSensorRecordBlock = 48;
    static constexpr std::array<std::uint8_t, 2> kClosingBlocks{255, 251};
    static constexpr const char* kNoSensorText = "错误: 未连接传感器!";
    static constexpr const char* kErrorCaption = "错误";

    explicit CSavrentUserTrimDlg(const plugin::PageEntry& entry);

protected:
    DownloadResult Download(int n, int direction) override;
};

}  // namespace tvx::pages::savrent
