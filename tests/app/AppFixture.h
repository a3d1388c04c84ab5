#pragma once

#include "app/frame/ufrmLumora.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace lumora::test {

// A temporary folder with small pictures made here, and both registry roots pointed into it.
class TAppFixture {
  public:
    TAppFixture() {
        UseMachineHive(Path(QStringLiteral("machine")));
        qputenv("XDG_CONFIG_HOME", Path(QStringLiteral("user")).toUtf8());
        Red = Picture(QStringLiteral("red.png"), {40, 20}, Qt::red);
        Green = Picture(QStringLiteral("green.png"), {20, 40}, Qt::green);
        Blue = Picture(QStringLiteral("blue.png"), {30, 30}, Qt::blue);
        NotAPicture = Path(QStringLiteral("notes.png"));
        QFile notes(NotAPicture);
        notes.open(QIODevice::WriteOnly);
        notes.write("these are notes, not a picture");
        Folder = Path(QStringLiteral("folder.png"));
        QDir().mkpath(Folder);
    }
    ~TAppFixture() {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
        if (FDataHomeBefore)
            qputenv("XDG_DATA_HOME", *FDataHomeBefore);
        else if (FOwnTrash)
            qunsetenv("XDG_DATA_HOME");
    }

    QString Path(const QString& name) const { return FFolder.filePath(name); }
    // Points the home trash into the folder, for tests that may replace originals; the data home is given
    // back at the end. Returns the trash's folder.
    QString UseOwnTrash() {
        if (!FOwnTrash && qEnvironmentVariableIsSet("XDG_DATA_HOME"))
            FDataHomeBefore = qgetenv("XDG_DATA_HOME");
        FOwnTrash = true;
        qputenv("XDG_DATA_HOME", FDataHome.path().toUtf8());
        return FDataHome.filePath(QStringLiteral("Trash"));
    }
    void UseMachineHive(const QString& configDir) const { qputenv("XDG_CONFIG_DIRS", configDir.toUtf8()); }

    QString Red, Green, Blue, NotAPicture, Folder;

  private:
    QString Picture(const QString& name, QSize size, QColor colour) const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = Path(name);
        picture.save(path);
        return path;
    }

    QTemporaryDir FFolder;
    QTemporaryDir FDataHome;
    bool FOwnTrash = false;
    std::optional<QByteArray> FDataHomeBefore; // given back at the end when UseOwnTrash changed it
};

// True once no worker runs and nothing that was held back is waiting to start.
inline bool WaitUntilIdle(TfrmLumora& window) {
    for (int settled = 0; settled < 3; ++settled) {
        if (!QTest::qWaitFor([&] { return !window.AnyWorkerRunning(); }, 20000)) return false;
        QCoreApplication::processEvents();
    }
    return !window.AnyWorkerRunning();
}

// Once the next modal dialog is up, runs answer on it (from the dialog's own event loop): a test thus answers
// a question that the window asks while the test's own call is still under way.
inline void WhenModal(std::function<void(QWidget* modal)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->deleteLater();
        poll->stop();
        answer(modal);
    });
    poll->start(5);
}

// Presses key where the modal dialog has its focus, as the keyboard would.
inline void PressInModal(QWidget* modal, Qt::Key key) {
    QWidget* focus = modal->focusWidget();
    QTest::keyClick(focus ? focus : modal, key);
}

// The default copy of a picture: NAME-lumora.jpg beside it.
inline QString CopyName(const QString& source) {
    const QFileInfo info(source);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-lumora.jpg"));
}

// A file's bytes; empty when it cannot be read.
inline QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace lumora::test
