// Times the window's Go as a user starts it: the window opens with the pictures given, shows the first, and
// Go writes a copy of each beside it with the options a new window has. Prints the milliseconds from the
// click to the end of the batch. Settings go to a temporary folder, so the user's own are untouched.
// Usage: WindowGoTimer PICTURE...
#include "app/ufrmLumora.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

bool WaitForIdle(const lumora::TfrmLumora& window) {
    return QTest::qWaitFor([&] { return !window.AnyWorkerRunning(); }, 600000);
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", settings.filePath(QStringLiteral("machine")).toUtf8());
    QApplication application(argc, argv);
    lumora::TfrmLumora window(application.arguments().mid(1));
    window.show();
    if (!WaitForIdle(window)) return 1;
    QElapsedTimer clock;
    clock.start();
    window.bGoClick();
    if (!WaitForIdle(window)) return 1;
    std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
    return 0;
}
