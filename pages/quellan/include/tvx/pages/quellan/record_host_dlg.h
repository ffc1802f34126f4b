// The inspection record host of the Quellan layer (entry 5.1, template
// 19039): a frame and a vertical scroll bar holding the factory inspection
// record (inspection_record_dlg.h) as its child. No skin, language texts,
// cursors or colours of its own.
//
//  - Showing it reads 0, 12, 14 and 15 over four progress steps; the first
//    failure ends the read with its own box ("错误: 仪表通讯失败!", "错误:
//    读取仪表MESSAGE失败!", "错误: 读取仪表量程上下限失败!", "错误: 读取阻尼
//    失败!"; caption "错误"). Then, read or not, six fields of the record:
//    19224 the damping "%.01f s", 19227 and 19226 the range values (the
//    form's decimals, a blank, the PV unit's name), 19225 the message as
//    read (trailing blanks kept), 19077 the message and 19058 the tag without
//    trailing white space (the tag is not read here). Everything else typed
//    into the record stays as it is.
//  - The scroll bar runs 0 to 93 with a page of 50, so the last position is
//    44; one position moves the record's contents by 10 pixels. Line and
//    page requests (a page is 5 positions), thumb tracking, top and bottom
//    move within 0 to 44; a request with nothing to move moves nothing. A
//    wheel step away from the user is a page up, towards him a page down.
#pragma once

#include <memory>

#include "tvx/pages/quellan/inspection_record_dlg.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::quellan {

class CRecordHostDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19039;
    static constexpr int kFrame = 19190, kScrollBar = 19191;
    static constexpr int kScrollMaximum = 93, kScrollPage = 50;
    static constexpr int kPixelsPerPosition = 10;
    static constexpr int kPagePositions = 5;
    static constexpr int kReadSteps = 4;
    static constexpr const char* kErrorCaption = "错误";

    explicit CRecordHostDlg(const plugin::PageEntry& entry);
    ~CRecordHostDlg() override;

    // The record inside (its window exists once the host's does).
    CInspectionRecordDlg& Record() { return *record_; }
    const InspectionRecordOptions& RecordOptions() const;
    // The scroll position the record stands at.
    int ScrollPosition() const { return position_; }

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;
    void OnPaint(ui::Canvas& canvas) override;
    void OnVScroll(ui::ScrollRequest request, int thumb, ui::ScrollBar bar) override;
    bool OnMouseWheel(int delta, ui::Point screenPoint) override;

private:
    std::unique_ptr<CInspectionRecordDlg> record_;
    int position_ = 0;   // where the record's contents stand (their offset / -10)
};

}  // namespace tvx::pages::quellan
