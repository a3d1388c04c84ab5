// Times the window's Go as a user starts it: the window opens with the pictures given, shows the first, and
// Go writes a copy of each beside it with the options a new window has. Prints the milliseconds from the
// click to the end of the batch. Settings go to a temporary folder, so the user's own are untouched.
// Usage: WindowGoTimer PICTURE...
#include "app/frame/ufrmLumora.h"
#include "pipeline/core/FreedMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Runs the event loop until no worker runs. A real event loop takes each call a worker makes to the window
// at once, as the application's own does; QTest's waiting sleeps between rounds of events, which added up to
// 10 ms to every such call and made the window look far slower than it is.
bool WaitForIdle(const lumora::TfrmLumora& window) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!window.AnyWorkerRunning()) loop.quit();
    });
    check.start(2);
    QTimer::singleShot(600000, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    lumora::KeepFreedMemoryForTheNextPictures(); // as the window's own start does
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
