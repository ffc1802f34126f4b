// The file dialog under a real X server, as a user meets it: a main window
// with a page, the page's save dialog, and what the X server shows of it.
//
//   tavrix-ui-x-probe FOLDER
//
// Prints, one a line, as it goes:
//   ASKING              the page asks for the dialog (keys may follow at once)
//   PAINTED             the dialog painted, and the X server shows it (not black)
//   BLACK               the dialog painted, but the X server shows it black
//   CHOSEN PATH         the dialog's answer (after Enter)
//   CANCELLED           no answer
// The dialog opens in FOLDER. It ends with 0 once the dialog has answered,
// 2 when it could not start and 3 when the dialog never painted.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/app.h"
#include "ui/dialog.h"
#include "ui/resources.h"

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

QFileDialog* OpenFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Notes the dialog's paints.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            QWidget* top = static_cast<QWidget*>(o)->window();
            if (qobject_cast<QFileDialog*>(top)) painted = true;
        }
        return false;
    }
};

// The share of pure black in what the X server holds of the widget's area,
// read from the root window in one request (what a screen or a viewer of
// the display shows). `xwd -root` is no witness for this: where the server
// offers more than one visual (Xvfb: TrueColor and DirectColor) it reads the
// windows that share a visual and a colormap (every window of a Qt program)
// through the lowest of them, so a dialog lying wholly over its main window
// comes out black there, the main window's hidden part, though it is painted.
double BlackShare(QWidget* w) {
    QScreen* screen = w->screen();
    if (!screen) return 1.0;
    const QRect r = w->geometry();
    const QImage shot = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    if (shot.isNull() || shot.width() == 0 || shot.height() == 0) return 1.0;
    long black = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2, ++all)
            if ((shot.pixel(x, y) & 0xFFFFFFu) == 0) ++black;
    return all ? static_cast<double>(black) / static_cast<double>(all) : 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrix-ui-x-probe FOLDER\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!ui::Init(ui::Backend::Qt)) {
        std::fprintf(stderr, "tavrix-ui-x-probe: no X display\n");
        return 2;
    }
    const std::string templates = R"(
dialog 8300 457 358
  font "宋体" 10
  style popup appwindow
  button 8301 4 4 40 14 "Poll" tabstop
end
dialog 8301 420 319
  font "宋体" 9
  style child
  edit   8311 4 4 60 12 tabstop
  button 8312 4 20 40 14 "Save" tabstop
end
)";
    if (!ui::RegisterTemplates("xprobe", templates).empty()) return 2;
    ui::Dialog main(8300, ui::ResourceSet{"xprobe"});
    main.SetSwallowKeys(true);
    if (!main.Create()) return 2;
    main.Move(40, 40);
    main.Show(true);
    ui::SetMainWindow(main);
    ui::Dialog page(8301, ui::ResourceSet{"xprobe"});
    if (!page.Create()) return 2;
    page.Move(165, 62);
    page.Show(true);

    // The main window is up and has the keyboard, as when a user clicks.
    QElapsedTimer since;
    since.start();
    auto mainActive = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && w->windowHandle()->isActive()) return true;
        return false;
    };
    while (!mainActive() && since.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!mainActive()) {
        std::fprintf(stderr, "tavrix-ui-x-probe: the main window never became active\n");
        return 2;
    }

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    bool told = false;
    int exit = 3;
    QTimer look;
    look.setInterval(20);
    QElapsedTimer asked;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (told) return;
        QFileDialog* d = OpenFileDialog();
        if (d && watch.painted && d->windowHandle() && d->windowHandle()->isExposed()) {
            // What was painted has reached the server once the loop turned.
            const double black = BlackShare(d);
            if (black < 0.5) {
                told = true;
                exit = 0;
                Say("PAINTED");
                return;
            }
        }
        if (asked.elapsed() > 120000) {
            told = true;
            Say("BLACK");
            if (d) d->reject();
        }
    });
    asked.start();
    look.start();
    Say("ASKING");
    ui::FileDialogOptions options;
    options.save = true;
    options.title = "Save";
    options.filter = "(*.tva)|*.tva||";
    options.defaultExtension = "tva";
    options.initialDirectory = argv[1];
    const std::optional<std::string> chosen = ui::FileDialog(page.GetWindow(), options);
    look.stop();
    qApp->removeEventFilter(&watch);
    Say(chosen ? "CHOSEN " + *chosen : "CANCELLED");
    page.DestroyWindow();
    main.DestroyWindow();
    ui::Shutdown();
    return exit;
}
