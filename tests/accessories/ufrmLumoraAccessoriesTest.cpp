// The source preview's context menu in the window, against a desktop made in a temporary folder: its
// applications record the arguments they were started with.
#include "PopupWatch.h"
#include "app/previews/Image32.h"
#include "tests/app/AppFixture.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>

namespace lumora {

using test::Captions;
using test::Choose;
using test::Dismiss;
using test::TAppFixture;
using test::TShownWatch;
using test::WaitUntilIdle;

namespace {

// Opening for writing only replaces earlier contents. The size comparison catches a partial write,
// and the file is closed when the function returns.
void WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

// Asks for the source preview's context menu as the mouse or the keyboard does, over the preview's centre.
void RequestMenu(TfrmLumora& window, QContextMenuEvent::Reason reason) {
    const QPoint centre = window.iSrc->rect().center();
    QContextMenuEvent request(reason, centre, window.iSrc->mapToGlobal(centre));
    // sendEvent delivers the request directly and returns when its handler does, so a test can
    // check the outcome on the next line. The popup's watch must therefore exist before
    // RequestMenu is called.
    QApplication::sendEvent(window.iSrc, &request);
}

// Waits after the first load and after each step, so the picture is fully loaded when the menu is
// asked for. The final check catches a step that did not move.
void ShowPicture(TfrmLumora& window, int index) {
    window.show();
    QVERIFY(WaitUntilIdle(window));
    for (int step = 0; step < index; ++step) {
        window.aRight->trigger();
        QVERIFY(WaitUntilIdle(window));
    }
    QCOMPARE(window.CurrentIndex(), index);
}

} // namespace

class TfrmLumoraAccessoriesTest : public QObject {
    Q_OBJECT

  private:
    // One folder serves the whole run, as a member of the test object. Only the argument files in
    // it are removed between tests.
    QTemporaryDir FDesktop;
    // StartedApplications reports in this order, and each name is also the stem of an argument
    // file.
    const QStringList FApplications = {QStringLiteral("viewer"), QStringLiteral("editor"),
                                       QStringLiteral("files")};

    QString ArgumentsFile(const QString& application) const {
        return FDesktop.filePath(application + QStringLiteral(".args"));
    }

    // The arguments the application was started with, once it has written them.
    QStringList ArgumentsOf(const QString& application) const {
        QFile file(ArgumentsFile(application));
        // Waits up to ten seconds, since the application runs as a process of its own. The file
        // appears under its final name only when complete, so its existence is enough to start
        // reading. A timeout gives an empty list, which fails the callers' comparisons.
        if (!QTest::qWaitFor([&] { return file.exists(); }, 10000) || !file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // This looks once and does not wait. Call it after ArgumentsOf has seen the expected
    // application finish, or a process that is still starting would be missed.
    QStringList StartedApplications() const {
        QStringList started;
        for (const QString& application : FApplications)
            if (QFile::exists(ArgumentsFile(application))) started << application;
        return started;
    }

    void WriteApplication(const QString& id, const char* name, const char* contentType) {
        // For the viewer this gives the quoted path of the recorder, the quoted path of
        // viewer.args, then %f, which the launcher replaces with the file to open. %f has no
        // digit, so arg() leaves it as it is.
        const QString command = QStringLiteral("\"%1\" \"%2\" %f")
                                    .arg(FDesktop.filePath(QStringLiteral("record")), ArgumentsFile(id));
        WriteFile(FDesktop.filePath(QStringLiteral("data/applications/lumora-test-%1.desktop").arg(id)),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3;\n")
                      .arg(QLatin1String(name), command, QLatin1String(contentType))
                      .toUtf8());
    }

  private slots:
    // GLib reads the XDG folders once per process, at its first question, so the desktop is made before.
    void initTestCase() {
        QVERIFY(FDesktop.isValid());
        // WriteFile does not create folders, so both must exist before the files below are
        // written.
        QVERIFY(QDir().mkpath(FDesktop.filePath(QStringLiteral("data/applications"))));
        QVERIFY(QDir().mkpath(FDesktop.filePath(QStringLiteral("data/mime"))));
        qputenv("XDG_DATA_HOME", FDesktop.filePath(QStringLiteral("data")).toUtf8());
        // This folder is never made, which keeps applications installed on the machine out of the
        // menu and the expected entries the same everywhere.
        qputenv("XDG_DATA_DIRS", FDesktop.filePath(QStringLiteral("no-system-data")).toUtf8());

        // The recorder writes its arguments after the first, one a line, to the file the first names.
        const QString recorder = FDesktop.filePath(QStringLiteral("record"));
        // The arguments go to a .part file that is then renamed, so a waiting test cannot read a
        // half-written list. The shift drops the output path, which leaves only what the launcher
        // put in place of %f.
        WriteFile(recorder,
                  "#!/bin/sh\nout=$1\nshift\nprintf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" "
                  "\"$out\"\n");
        // Without the owner's execute permission the applications could not be started.
        QVERIFY(QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        WriteApplication(QStringLiteral("viewer"), "Test Viewer", "image/png");
        WriteApplication(QStringLiteral("editor"), "Test Editor", "image/png");
        WriteApplication(QStringLiteral("files"), "Test Files", "inode/directory");
        const QString applications = FDesktop.filePath(QStringLiteral("data/applications/"));
        // GLib takes the applications for a type from this index, so it has to list every desktop
        // file written above under the right type.
        WriteFile(applications + QStringLiteral("mimeinfo.cache"),
                  "[MIME Cache]\nimage/png=lumora-test-viewer.desktop;lumora-test-editor.desktop;\n"
                  "inode/directory=lumora-test-files.desktop;\n");
        // Making the viewer the default puts it in the top entry and leaves the editor for the
        // Open With submenu.
        WriteFile(applications + QStringLiteral("mimeapps.list"),
                  "[Default Applications]\nimage/png=lumora-test-viewer.desktop\n"
                  "inode/directory=lumora-test-files.desktop\n");
        // Ties names ending in .png to image/png with weight 50, so the type is known without the
        // system's MIME database.
        WriteFile(FDesktop.filePath(QStringLiteral("data/mime/globs2")), "50:image/png:*.png\n");
    }

    void cleanupTestCase() {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }

    // Qt Test runs this after each test function. Tests that start applications also call it
    // themselves, because several starts can share one function.
    void cleanup() {
        for (const QString& application : FApplications)
            QFile::remove(ArgumentsFile(application));
    }

    void ShowsNothingWithoutPictures() {
        TAppFixture fixture;
        TfrmLumora window({});
        window.show();
        // Watches for a widget of any kind and not only a menu, so an error box would count too.
        // The handler closes it to let the test go on to its check.
        TShownWatch<QWidget> anything([](QWidget& shown) { shown.close(); });
        RequestMenu(window, QContextMenuEvent::Mouse);
        QVERIFY(!anything.Seen());
        QVERIFY(window.PopupMenu1->actions().isEmpty());
    }

    // The current picture's name is one a shell would take apart; the application gets it whole.
    void ChoosingAnApplicationStartsItOnTheCurrentPicture() {
        const struct {
            const char* Choice;
            const char* Application;
            bool OnFolder;
        } choices[] = {
            {"Open With Test Viewer", "viewer", false},
            {"Open With/Test Editor", "editor", false},
            {"Open Containing Folder", "files", true},
        };
        for (const auto& choice : choices) {
            TAppFixture fixture;
            const QString picture = fixture.Path(QStringLiteral("it's a $(touch x) `y`; picture.png"));
            QVERIFY(QFile::copy(fixture.Green, picture));
            // The odd name comes second and is made current, so a menu that used the first listed
            // picture would open red.png and fail.
            TfrmLumora window({fixture.Red, picture});
            ShowPicture(window, 1);

            QStringList shown, otherApplications;
            TShownWatch<QMenu> watch([&](QMenu& menu) {
                shown = Captions(menu);
                // Without an Open With entry the list stays empty, and the comparison below
                // reports that in place of a crash inside the handler.
                if (const QAction* others = test::Entry(menu, QStringLiteral("Open With")))
                    otherApplications = Captions(*others->menu());
                Choose(menu, QString::fromUtf8(choice.Choice));
            });
            RequestMenu(window, QContextMenuEvent::Mouse);

            QVERIFY(watch.Seen());
            QCOMPARE(shown,
                     QStringList({"Open With Test Viewer", "Open With", "-", "Open Containing Folder"}));
            QCOMPARE(otherApplications, QStringList({"Test Editor"}));
            // The folder entry hands over the folder that holds the picture, the other two the
            // picture itself.
            const QString expected = choice.OnFolder ? QFileInfo(picture).absolutePath() : picture;
            // One expected argument proves that the name was not split at its spaces or run
            // through a shell. The call also waits for the application, which the look at the
            // started ones on the next line relies on.
            QCOMPARE(ArgumentsOf(QString::fromUtf8(choice.Application)), QStringList({expected}));
            QCOMPARE(StartedApplications(), QStringList({QString::fromUtf8(choice.Application)}));
            QVERIFY(window.PopupMenu1->actions().isEmpty());
            // Without this, viewer.args from the first choice would make the viewer seem started
            // again when the second choice expects the editor alone.
            cleanup();
        }
    }

    // Two popups in a row show the same entries; neither starts anything.
    void DismissingTheMenuStartsNothing() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        ShowPicture(window, 0);
        for (int popupNumber = 0; popupNumber < 2; ++popupNumber) {
            QStringList shown;
            TShownWatch<QMenu> watch([&](QMenu& menu) {
                shown = Captions(menu);
                Dismiss(menu);
            });
            RequestMenu(window, QContextMenuEvent::Mouse);
            QCOMPARE(shown.size(), 4);
            QVERIFY(window.PopupMenu1->actions().isEmpty());
        }
        // A third popup starts the file manager; by the time it has written its arguments, an application
        // started by the dismissed popups, earlier, would have written theirs.
        TShownWatch<QMenu> choose(
            [](QMenu& menu) { Choose(menu, QStringLiteral("Open Containing Folder")); });
        RequestMenu(window, QContextMenuEvent::Mouse);
        QVERIFY(!ArgumentsOf(QStringLiteral("files")).isEmpty());
        QCOMPARE(StartedApplications(), QStringList({QStringLiteral("files")}));
        cleanup();
    }

    void TheKeyboardsRequestShowsTheMenuAtTheMouseCursor() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        ShowPicture(window, 0);
        // A point 60 pixels left of the preview cannot be mistaken for the centre that RequestMenu
        // puts into the event.
        QCursor::setPos(window.screen(), window.iSrc->mapToGlobal(QPoint(-60, 100)));
        // Read back and not assumed, because the platform may place the cursor elsewhere than
        // asked.
        const QPoint cursor = QCursor::pos(window.screen());
        QPoint shownAt;
        TShownWatch<QMenu> watch([&](QMenu& menu) {
            shownAt = menu.pos();
            Dismiss(menu);
        });
        // The desktop sends the key's request to the focused widget, which a click on the preview makes it.
        QTest::mouseClick(window.iSrc, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), window.iSrc);
        RequestMenu(window, QContextMenuEvent::Keyboard);
        QVERIFY(watch.Seen());
        QCOMPARE(shownAt, cursor);
    }

    void APictureGoneSinceLoadingIsReportedInTheErrorBox() {
        TAppFixture fixture;
        TfrmLumora window({fixture.Red});
        ShowPicture(window, 0);
        // Removed only after loading has finished, so the window still has a current picture whose
        // file is gone.
        QVERIFY(QFile::remove(fixture.Red));
        QString message;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The handler accepts the box because RequestMenu does not return while it is open.
        TShownWatch<QMessageBox> watch([&](QMessageBox& box) {
            message = box.text();
            icon = box.icon();
            box.accept();
        });
        RequestMenu(window, QContextMenuEvent::Mouse);
        // The system's text ends without a full stop, and the error box is expected to add one.
        QCOMPARE(message, QStringLiteral("System Error.  Code: 2.\r\nNo such file or directory."));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(window.PopupMenu1->actions().isEmpty());
        QVERIFY(StartedApplications().isEmpty());
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TfrmLumoraAccessoriesTest)
#include "ufrmLumoraAccessoriesTest.moc"
