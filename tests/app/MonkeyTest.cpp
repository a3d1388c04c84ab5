// Random keys and clicks over the whole window, with every dialog answered as a hurried user answers it:
// the originals never change and nothing is written but the planned destinations of the batches that ran,
// unless the sequence itself chose Yes when asked to replace the originals, and then each replaced original
// lies whole in the Trash.
#include "AppFixture.h"
#include "FolderSnapshot.h"
#include "app/controls/ClickLabel.h"
#include "app/previews/Image32.h"
#include "pipeline/output/DestinationRule.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <random>

namespace lumora {

using test::Contents;
using test::TAppFixture;
using test::TFolderSnapshot;

namespace {

// A few hundred sequences in all, each of this many steps, over both output modes.
constexpr int kSequencesPerMode = 150;
constexpr int kStepsPerSequence = 14;
// However slow the machine, the test stops starting new sequences after this long.
constexpr qint64 kTimeBudgetMs = 50000;

// The pictures' folder: three pictures, an unrelated file, an unrelated picture that is not listed, and a
// file of the user's own where the copy of red.png would go.
struct TPhotos {
    explicit TPhotos(const QString& folder) : Folder(folder) {
        QDir().mkpath(folder);
        const QList<QPair<QString, QColor>> pictures = {
            {"red.png", Qt::red}, {"green.jpg", Qt::green}, {"blue.bmp", Qt::blue}};
        for (const auto& [name, colour] : pictures) {
            QImage picture(48, 32, QImage::Format_RGB32);
            picture.fill(colour);
            Listed.append(QDir(folder).filePath(name));
            picture.save(Listed.last());
        }
        QImage(16, 16, QImage::Format_RGB32).save(QDir(folder).filePath("unlisted.png"));
        Write("notes.txt", "notes, not a picture");
        Write("red-lumora.jpg", "the user's own file, not a copy of ours");
        for (const QString& path : test::Snapshot(folder).keys())
            Original.insert(path, Contents(path));
    }

    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(QDir(Folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // Puts every file back as it was and removes the others.
    void Restore() const {
        for (const QString& path : test::Snapshot(Folder).keys())
            if (!Original.contains(path)) QFile::remove(path);
        for (auto file = Original.begin(); file != Original.end(); ++file) {
            if (Contents(file.key()) == file.value()) continue;
            QFile::remove(file.key());
            QFile restored(file.key());
            restored.open(QIODevice::WriteOnly);
            restored.write(file.value());
        }
    }

    QString Folder;
    QStringList Listed;
    QMap<QString, QByteArray> Original;
};

// What a batch that started was allowed to do.
struct TStartedBatch {
    QSet<QString> MayWrite;              // planned destinations
    QMap<QString, QByteArray> Replacing; // listed pictures it may replace, with their checksums at Go
    bool ToTrash = true;
};

class TMonkey {
  public:
    // trash: the home trash the window uses.
    TMonkey(TPhotos& photos, const QString& trash, bool replaceMode, unsigned seed)
        : FPhotos(photos), FTrash(trash), FReplaceMode(replaceMode), FRandom(seed) {
        QObject::connect(&FAnswerer, &QTimer::timeout, [this] { AnswerModal(); });
        FAnswerer.start(3);
        Start();
    }

    // Runs one sequence from the folder as it was made; returns what went wrong, empty when nothing did.
    QStringList Sequence() {
        FPhotos.Restore();
        QDir(FTrash).removeRecursively();
        FBatches.clear();
        FErrors.clear();
        FYesChosen = FOverwriteChosen = false;
        const TFolderSnapshot before = test::Snapshot(FPhotos.Folder);
        if (!FWindow->isVisible()) Restart();
        QAction* mode = FReplaceMode ? FWindow->aReplaceOriginal : FWindow->aCreateCopy;
        if (!mode->isChecked()) mode->trigger();
        // The design's naming, under which red.png's copy would go onto the user's own red-lumora.jpg.
        FWindow->rbNameDiff->setChecked(true);
        FWindow->ePrefix->clear();
        FWindow->ePostfix->setText(QStringLiteral("-lumora"));
        test::WaitUntilIdle(*FWindow); // a sequence starts with its pictures shown, ready for Go
        for (int step = 0; step < kStepsPerSequence; ++step) {
            WaitWhileModal();
            if (!FWindow->isVisible()) Restart();
            Act();
            QCoreApplication::processEvents();
            if (Pick(4) == 0) QTest::qWait(Pick(20));
        }
        Settle();
        Check(before, test::Snapshot(FPhotos.Folder));
        return FErrors;
    }

    // What the sequences came to, to see that they reach the questions and the batches.
    int BatchesStarted = 0;
    int QuestionsAnswered = 0;
    int TrashedOriginals = 0; // replaced originals looked for in the Trash

  private:
    void Start() {
        FWindow = std::make_unique<TfrmLumora>(FPhotos.Listed);
        FWindow->show();
        if (!QTest::qWaitForWindowActive(FWindow.get()))
            FErrors.append(QStringLiteral("the window never came"));
        // The start handler runs inside Go, right after the options were taken and the questions answered.
        const TBMDThread::THandler start = FWindow->thrGo->OnStart;
        FWindow->thrGo->OnStart = [this, start](TBMDThread& sender, TBMDExecuteThread& thread) {
            RecordBatch();
            start(sender, thread);
        };
    }

    // A window that was closed is started again, as the user would start the program again.
    void Restart() {
        test::WaitUntilIdle(*FWindow);
        QTRY_VERIFY(!FWindow->isVisible());
        FWindow.reset();
        Start();
    }

    void RecordBatch() {
        const TJobOptions options = FWindow->JobOptions().Current();
        std::vector<std::string> sources;
        for (int i = 0; i < FWindow->FileList().Count(); ++i)
            sources.push_back(QFile::encodeName(FWindow->FileList()[i]).toStdString());
        std::vector<TDestination> plan = PlanDestinations(sources, options);
        TStartedBatch batch;
        batch.ToTrash = options.TrashOriginals;
        if (options.Output == TOutputMode::ReplaceOriginal) {
            if (!FYesChosen)
                FErrors.append(QStringLiteral("a batch replacing originals started without Yes"));
        } else if (!FOverwriteChosen) {
            KeepExistingDestinations(plan, ExistingForeignDestinations(sources, plan));
        }
        for (const TDestination& destination : plan) {
            if (!destination.Refusal.empty() || !destination.PassOver.empty()) continue;
            const QString path = QFile::decodeName(QByteArray::fromStdString(destination.Path));
            batch.MayWrite.insert(QFileInfo(path).absoluteFilePath());
            if (FPhotos.Listed.contains(path)) batch.Replacing.insert(path, test::Checksum(path));
        }
        FBatches.append(batch);
        ++BatchesStarted;
        FYesChosen = FOverwriteChosen = false;
    }

    // One step: a key where the focus is (or in an open list or menu), or a click on a control.
    void Act() {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup)
                                : (QApplication::focusWidget() ? QApplication::focusWidget() : FWindow.get());
        switch (Pick(popup ? 2 : 4)) {
        case 0:
            QTest::keyClick(target, PickKey());
            break;
        case 1: {
            static const Qt::Key letters[] = {Qt::Key_A,     Qt::Key_E,      Qt::Key_Y, Qt::Key_N,
                                              Qt::Key_Slash, Qt::Key_Period, Qt::Key_1, Qt::Key_Backspace};
            QTest::keyClick(target, letters[Pick(std::size(letters))]);
            break;
        }
        case 2: {
            // Alt with each underlined letter of the menu bar, and the other shortcuts of the window.
            static const QKeyCombination shortcuts[] = {Qt::ALT | Qt::Key_L,         Qt::ALT | Qt::Key_O,
                                                        Qt::ALT | Qt::Key_H,         Qt::CTRL | Qt::Key_Left,
                                                        Qt::CTRL | Qt::Key_Right,    Qt::CTRL | Qt::Key_O,
                                                        QKeyCombination(Qt::Key_F10)};
            const QKeyCombination shortcut = shortcuts[Pick(std::size(shortcuts))];
            QTest::keyClick(target, shortcut.key(), shortcut.keyboardModifiers());
            break;
        }
        default:
            Click();
        }
    }

    Qt::Key PickKey() {
        static const Qt::Key keys[] = {Qt::Key_Return,  Qt::Key_Enter,  Qt::Key_Space, Qt::Key_Tab,
                                       Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Up,    Qt::Key_Down,
                                       Qt::Key_Left,    Qt::Key_Right};
        return keys[Pick(std::size(keys))];
    }

    // A left click, now and then a double click, on any shown control, or on a menu of the menu bar.
    void Click() {
        QList<QWidget*> controls;
        for (QWidget* control : FWindow->findChildren<QWidget*>()) {
            if (!control->isVisible() || control == FWindow->iSrc || control == FWindow->iDst) continue;
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QLineEdit*>(control) || qobject_cast<TClickLabel*>(control))
                controls.append(control);
        }
        const QList<QAction*> menus = FWindow->menuBar()->actions();
        const size_t choice = Pick(size_t(controls.size() + menus.size()));
        if (choice >= size_t(controls.size())) {
            const QRect place =
                FWindow->menuBar()->actionGeometry(menus[qsizetype(choice) - controls.size()]);
            QTest::mouseClick(FWindow->menuBar(), Qt::LeftButton, {}, place.center());
            return;
        }
        QWidget* control = controls[qsizetype(choice)];
        if (Pick(6) == 0)
            QTest::mouseDClick(control, Qt::LeftButton);
        else
            QTest::mouseClick(control, Qt::LeftButton);
    }

    // Answers whatever dialog is up: the questions by Enter, Escape or a stray key, and now and then by their
    // other choice; every other box by Enter or Escape.
    void AnswerModal() {
        auto* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || FAnswering) return;
        FAnswering = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        const QString title = box ? box->windowTitle() : QString();
        if (title == QStringLiteral("Replace Original") || title == QStringLiteral("Copies Already Exist"))
            ++QuestionsAnswered;
        if (title == QStringLiteral("Replace Original") && Pick(4) == 0) {
            FYesChosen = true;
            box->button(QMessageBox::Yes)->click();
        } else if (title == QStringLiteral("Copies Already Exist") && Pick(4) == 0) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Overwrite")) {
                    FOverwriteChosen = true;
                    button->click();
                }
        } else if (box) {
            static const Qt::Key answers[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
                                              Qt::Key_Y,      Qt::Key_O,      Qt::Key_Enter};
            test::PressInModal(box, answers[Pick(std::size(answers))]);
        } else {
            test::PressInModal(modal, Qt::Key_Escape); // the open dialog, the About box
        }
        FAnswering = false;
    }

    void WaitWhileModal() {
        if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000))
            FErrors.append(QStringLiteral("a dialog did not go: ") +
                           QApplication::activeModalWidget()->windowTitle());
    }

    // The batch and the loads run to their end, and every box they show is answered.
    void Settle() {
        for (int round = 0; round < 3; ++round) {
            WaitWhileModal();
            if (QApplication::activePopupWidget())
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            if (!test::WaitUntilIdle(*FWindow))
                FErrors.append(QStringLiteral("the window's work did not end"));
        }
    }

    void Check(const TFolderSnapshot& before, const TFolderSnapshot& after) {
        QSet<QString> mayWrite;
        for (const TStartedBatch& batch : FBatches)
            mayWrite.unite(batch.MayWrite);
        for (const QString& path : test::ChangedFiles(before, after))
            if (!mayWrite.contains(path)) FErrors.append(QStringLiteral("changed outside the plan: ") + path);
        const TFolderSnapshot trash = test::Snapshot(FTrash + QStringLiteral("/files"));
        for (const TStartedBatch& batch : FBatches) {
            for (auto original = batch.Replacing.begin(); original != batch.Replacing.end(); ++original) {
                if (after.value(original.key()) == original.value() || !batch.ToTrash) continue;
                ++TrashedOriginals;
                if (!trash.values().contains(original.value()))
                    FErrors.append(QStringLiteral("replaced, not in the Trash whole: ") + original.key());
            }
        }
    }

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(FRandom); }

    TPhotos& FPhotos;
    const QString FTrash;
    const bool FReplaceMode;
    std::mt19937 FRandom;
    std::unique_ptr<TfrmLumora> FWindow;
    QTimer FAnswerer;
    bool FAnswering = false;
    bool FYesChosen = false;
    bool FOverwriteChosen = false;
    QList<TStartedBatch> FBatches;
    QStringList FErrors;
};

} // namespace

class TMonkeyTest : public QObject {
    Q_OBJECT

  private slots:
    void KeysAndClicksLoseNoFile_data() {
        QTest::addColumn<bool>("replaceMode");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("copies") << false << 20261216u;
        QTest::newRow("replace") << true << 4102444800u;
    }
    void KeysAndClicksLoseNoFile() {
        QFETCH(bool, replaceMode);
        QFETCH(unsigned, seed);
        TAppFixture fixture;
        TPhotos photos(fixture.Path(QStringLiteral("photos")));
        TMonkey monkey(photos, fixture.UseOwnTrash(), replaceMode, seed);
        QElapsedTimer clock;
        clock.start();
        int sequences = 0;
        for (; sequences < kSequencesPerMode && clock.elapsed() < kTimeBudgetMs / 2; ++sequences) {
            const QStringList errors = monkey.Sequence();
            QVERIFY2(errors.isEmpty(),
                     qPrintable(QStringLiteral("sequence %1: %2").arg(sequences).arg(errors.join(u'\n'))));
        }
        qInfo("%d sequences in %lld ms: %d questions answered, %d batches started, %d replaced originals "
              "looked for in the Trash",
              sequences, clock.elapsed(), monkey.QuestionsAnswered, monkey.BatchesStarted,
              monkey.TrashedOriginals);
        QVERIFY(sequences >= 20);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TMonkeyTest)
#include "MonkeyTest.moc"
