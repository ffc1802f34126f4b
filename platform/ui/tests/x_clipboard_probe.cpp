// The desktop clipboard's text as another program sees it, for the tests
// that run a program under an X server and copy a result out of it.
//
//   tavrix-ui-x-clipboard
//
// Prints the clipboard's text (UTF-8) and ends with 0; 2 when no X server
// answers.
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return 2;
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
}
