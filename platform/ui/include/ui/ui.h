// The dialog layer: dialogs from templates, controls, painting, message
// boxes, threads. One shared library (libtvx_ui.so) serves the main program
// and every plug-in; no toolkit type appears in these headers.
//
// How to ...
//
// * start it (main program, once, on the thread that will be the
//   user-interface thread):   ui::Init(ui::Backend::FromEnvironment);
//   ($TAVRIX_UI=headless or qt; tests pick the backend themselves.)
//
// * make a dialog from a template id: derive from ui::Dialog, give the id
//   and the resource modules, override OnInitDialog / OnCommand / OnPaint:
//
//     class CDeviceInfoDlg : public ui::Dialog {
//     public:
//       CDeviceInfoDlg() : ui::Dialog(19001, ui::ResourceSet{"Kestrin_RP", "framework"}) {}
//     protected:
//       bool OnInitDialog() override {
//         skin_ = Resources().LoadBitmap(19022);
//         SetItemText(19020, "产品编号：");              // set a control's text
//         ui::Edit e = GetEdit(19007);                  // a control by id
//         e.SetReadOnly(true);
//         OnClick(19000, [this] { OnRead(); });         // or override OnCommand
//         return true;
//       }
//       void OnPaint(ui::Canvas& c) override {          // the page skin
//         c.StretchBitmap(skin_, GetClientRect());
//       }
//     };
//     page.Create();            // modeless; child of ui::MainWindow() when the
//     page.Move(165, 62);       //   template is child-style and no parent given
//     page.Show(true);  page.Show(false);  page.DestroyWindow();
//     int r = box.DoModal();    // modal; EndDialog(r) inside ends it
//
//   Templates live in resources/templates/<module>/*.dlg (format in
//   ui/resources.h); bitmaps/icons/cursors in resources/{bitmaps,icons,
//   cursors}/<module>/<id>.png.
//
// * owner-draw a button: attach to the button of the template and paint:
//
//     ui::Button b = dlg.GetButton(1001);
//     b.SetOwnerDraw([](ui::Canvas& c, const ui::ButtonDrawState& s) {
//       c.FillRect(s.rect, s.hovered ? 0xE0E0E0 : ui::GetSysColor(ui::SysColor::BtnFace));
//       if (s.pressed) c.DrawEdge(s.rect, ui::Edge::SunkenOuter);
//       c.SetBkMode(ui::BkMode::Transparent);
//       c.DrawText(s.disabled ? "" : "OK", s.rect, ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine);
//     });
//     b.SetHoverHandler([b](bool entered) mutable { b.Invalidate(); });   // mouse enter / leave
//     b.SetMouseHandler([](const char* what, const ui::MouseEvent& e) { ... });  // "move" with e.leftDown
//
// * let a dialog grow with its window: give the template "thickframe" (the
//   window frame sizes it), answer HitArea::BottomRightBorder from
//   OnNcHitTest for a grip (a press there sizes it), set the limits with
//   SetMinTrackSize / SetMaxTrackSize, and lay out the controls in
//   OnSize(type, cx, cy), which hears every size change
//   (framework/controls/anchor does all of this).
//
// * buttons kIdOk (1) and kIdCancel (2) call OnOK and OnCancel when clicked
//   (unless an OnClick handler takes the click); Enter clicks the default
//   button, or calls OnOK when there is none.
//
// * post to the user-interface thread from a worker: ui::Post([=] { ... });
//   (setters of controls may also be called from a worker directly; the layer
//   posts the repaint). Stop a worker while serving the windows:
//   ui::JoinServing(thread);
//
// * keep the windows alive during a long job on the user-interface thread
//   (the host's link does it from its waits): call ui::ServeWhileBusy() at
//   least every 50 ms; paint, timers and posted work are served, mouse and
//   key input is thrown away.
//
// * what a dialog asks of the window manager: a context menu on the dialog
//   (the About item the classic system menu held):
//     dlg.SetContextMenu(menu);  override OnContextCommand(int command)
//   the interactive move from a press on the body: BeginMoveDrag() from
//   OnMouse("down"); a window above the others: dlg.SetStaysOnTop(true)
//   (a Wayland compositor may ignore it).
//
// * the toolkit's own texts (file dialogs, standard boxes) in the chosen
//   language: ui::SetToolkitLanguage("zh_CN");
//
// * draw a trend graph over a placeholder control: ui::TrendGraph (ui/trend_graph.h).
//
// * show a message box: ui::MessageBox(owner, text, caption, ui::kMbOk | ui::kMbIconError);
//   (the plug-ins' own boxes: ShowMessageBox of framework/controls/msgbox,
//   the host's: ShowHostMessage of host/msgbox.)
//
// * write a headless test:
//
//     #include "ui/gtest.h"
//     class PageTest : public ui::test::UiTest {};       // headless backend
//     TEST_F(PageTest, TypesAndBoxes) {
//       ASSERT_EQ(ui::RegisterTemplates("test", "dialog 5 100 50\n edit 10 1 1 50 12\nend\n"), "");
//       MyDlg d;                         // : ui::Dialog(5, ui::ResourceSet{"test"})
//       ASSERT_TRUE(d.Create());
//       ui::test::Type(d.Item(10), "12a");            // through the char hook
//       EXPECT_EQ(d.GetItemText(10), "12");
//       ui::test::ExpectMessageBox(ui::kIdOk, "out of range");   // scripted answer
//       ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19002); });
//       ...                              // an unscripted box fails the test
//     }
#pragma once

#include "ui/app.h"
#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/print.h"
#include "ui/resources.h"
#include "ui/test.h"
#include "ui/trend_graph.h"
#include "ui/types.h"
#include "ui/window.h"
