// The context menu's own logic against a desktop made here: identifiers, verbs, the empty menu after each
// popup, and failures.
#include "accessories/ShellContextMenu.h"

#include "PopupWatch.h"
#include "accessories/DesktopShell.h"
#include "pipeline/core/LumoraError.h"

namespace lumora {

using test::Captions;
using test::Choose;
using test::Dismiss;
using test::TShownWatch;

namespace {

using TKind = TShellCommand::TKind;

// A desktop that offers the commands it was given and records the verbs it is asked to carry out.
class TFakeShell final : public IDesktopShell {
  public:
    // The position in this list is the verb, so the order in which a test fills it decides which
    // number InvokeCommand should get.
    std::vector<TShellCommand> Commands;
    bool FileMissing = false;
    bool LaunchFails = false;
    // Mutable because ContextMenuOf is const and the menu it returns holds the desktop by const
    // reference, yet each invocation has to be recorded.
    mutable std::vector<int> Invoked;

    // The failure for a missing file comes before a menu object exists. Otherwise the menu
    // returned keeps a reference to this desktop, so the desktop has to outlive it.
    std::unique_ptr<IFileContextMenu> ContextMenuOf(const QString&) const override {
        if (FileMissing) throw ELumoraError("System Error.  Code: 2.\r\nNo such file or directory");
        return std::make_unique<TMenu>(*this);
    }

  private:
    class TMenu final : public IFileContextMenu {
      public:
        explicit TMenu(const TFakeShell& shell) : FShell(shell) {}
        const std::vector<TShellCommand>& Commands() const override { return FShell.Commands; }
        void InvokeCommand(int verb) override {
            // The verb is recorded before the throw, so a test of a failed launch can still see
            // which command was tried.
            FShell.Invoked.push_back(verb);
            if (FShell.LaunchFails) throw ELumoraError("Failed to execute child process");
        }

      private:
        const TFakeShell& FShell;
    };
};

// Verbs 0 to 3 follow from this order: Viewer 0, Editor 1, Browser 2, Files 3. The expected
// identifiers and verbs below depend on it.
TFakeShell DesktopWithFourCommands() {
    TFakeShell shell;
    shell.Commands = {{TKind::OpenWithDefault, QStringLiteral("Viewer"), {}},
                      {TKind::OpenWith, QStringLiteral("Editor"), {}},
                      {TKind::OpenWith, QStringLiteral("Browser"), {}},
                      {TKind::OpenFolder, QStringLiteral("Files"), {}}};
    return shell;
}

const QString kPicture = QStringLiteral("/photos/IMG_0001.JPG");

// Nothing is left in the popup menu, submenus included.
void VerifyEmpty(const QMenu& popup) {
    QVERIFY(popup.actions().isEmpty());
    // Child menus are looked for separately, since an action can be gone from the popup while the
    // submenu object behind it still exists.
    QVERIFY(popup.findChildren<QMenu*>().isEmpty());
    QVERIFY(!popup.defaultAction());
}

} // namespace

class TShellContextMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void TheChosenIdentifierReachesTheDesktopAsVerbMinusOne() {
        const struct {
            const char* Caption;
            int Verb;
        } choices[] = {
            {"Open With Viewer", 0},
            {"Open With/Editor", 1},
            {"Open With/Browser", 2},
            {"Open Containing Folder", 3},
        };
        for (const auto& choice : choices) {
            // A fresh desktop for each choice starts with no recorded verbs, so the comparison
            // below sees this popup's invocation alone.
            const TFakeShell shell = DesktopWithFourCommands();
            QMenu popup;
            QStringList shown, submenu;
            QList<int> identifiers;
            bool defaultIsFirst = false;
            // The watch has to exist before TrackShellContextMenu is called, because its handler
            // reads the menu and picks the entry while that call is still under way. Afterwards
            // the entries are gone, so whatever the checks need is copied out here.
            TShownWatch<QMenu> watch([&](QMenu& menu) {
                shown = Captions(menu);
                submenu = Captions(*menu.actions().at(1)->menu());
                // Top-level actions come first and the submenu's after them. Separators and the
                // entry that opens the submenu are passed over, as neither stands for a command.
                for (const QAction* action : menu.actions() + menu.actions().at(1)->menu()->actions())
                    if (!action->isSeparator() && !action->menu()) identifiers << action->data().toInt();
                defaultIsFirst = menu.defaultAction() == menu.actions().at(0);
                Choose(menu, QString::fromUtf8(choice.Caption));
            });
            TrackShellContextMenu(popup, shell, kPicture, {100, 80});

            QVERIFY(watch.Seen());
            QCOMPARE(shown, QStringList({"Open With Viewer", "Open With", "-", "Open Containing Folder"}));
            QCOMPARE(submenu, QStringList({"Editor", "Browser"}));
            // An identifier is the verb plus one: Viewer 0 gives 1 and Files 3 gives 4 at the top
            // level, then Editor 1 gives 2 and Browser 2 gives 3 in the submenu.
            QCOMPARE(identifiers, QList<int>({1, 4, 2, 3}));
            QVERIFY(defaultIsFirst); // shown bold
            QCOMPARE(shell.Invoked, std::vector<int>{choice.Verb});
            VerifyEmpty(popup);
        }
    }

    // Each popup starts from an empty menu: the second shows the same entries, not twice as many.
    void DismissingCarriesOutNothingAndEmptiesTheMenu() {
        const TFakeShell shell = DesktopWithFourCommands();
        QMenu popup;
        for (int popupNumber = 0; popupNumber < 2; ++popupNumber) {
            int entries = 0;
            TShownWatch<QMenu> watch([&](QMenu& menu) {
                // Four are expected at the top level: the default application, Open With, the
                // separator and the folder entry. The two applications in the submenu are not
                // counted.
                entries = int(menu.actions().size());
                Dismiss(menu);
            });
            TrackShellContextMenu(popup, shell, kPicture, {100, 80});
            QVERIFY(watch.Seen());
            QCOMPARE(entries, 4);
            VerifyEmpty(popup);
        }
        QVERIFY(shell.Invoked.empty());
    }

    void TheMenuShowsAtTheGivenPosition() {
        const TFakeShell shell = DesktopWithFourCommands();
        QMenu popup;
        QPoint shownAt;
        // If no menu appeared, shownAt would stay at 0, 0 and differ from 123, 45, so the position
        // check also covers a popup that never came.
        TShownWatch<QMenu> watch([&](QMenu& menu) {
            shownAt = menu.pos();
            Dismiss(menu);
        });
        TrackShellContextMenu(popup, shell, kPicture, {123, 45});
        QCOMPARE(shownAt, QPoint(123, 45));
    }

    // Only the default application, or none at all: no empty submenu, no separator above nothing.
    void OffersOnlyWhatTheDesktopHas() {
        TFakeShell shell;
        // Files was verb 3 among four commands and is verb 0 here, which shows that the verb comes
        // from the position in the list and not from the kind of command.
        shell.Commands = {{TKind::OpenFolder, QStringLiteral("Files"), {}}};
        QMenu popup;
        QStringList shown;
        TShownWatch<QMenu> watch([&](QMenu& menu) {
            shown = Captions(menu);
            Choose(menu, QStringLiteral("Open Containing Folder"));
        });
        TrackShellContextMenu(popup, shell, kPicture, {100, 80});
        QCOMPARE(shown, QStringList({"Open Containing Folder"}));
        QCOMPARE(shell.Invoked, std::vector<int>{0});

        // With no command the menu has nothing to show and the call returns at once.
        shell.Commands.clear();
        // No popup is expected, but the handler would dismiss one, so a wrong popup ends in a
        // failed check and not in a test that waits for a user.
        TShownWatch<QMenu> nothing([](QMenu& menu) { Dismiss(menu); });
        TrackShellContextMenu(popup, shell, kPicture, {100, 80});
        QVERIFY(!nothing.Seen());
        VerifyEmpty(popup);
    }

    void FailuresReachTheCallerWithTheMenuEmptied() {
        QMenu popup;
        {
            // The inner block ends the first desktop and its watch before the second case begins,
            // while the popup is shared, so the second case also starts from a menu that has been
            // through a failure.
            TFakeShell missing = DesktopWithFourCommands();
            missing.FileMissing = true;
            TShownWatch<QMenu> nothing([](QMenu& menu) { Dismiss(menu); });
            QVERIFY_THROWS_EXCEPTION(ELumoraError,
                                     TrackShellContextMenu(popup, missing, kPicture, {100, 80}));
            QVERIFY(!nothing.Seen());
            VerifyEmpty(popup);
        }
        TFakeShell failing = DesktopWithFourCommands();
        failing.LaunchFails = true;
        TShownWatch<QMenu> watch([](QMenu& menu) { Choose(menu, QStringLiteral("Open With/Browser")); });
        QVERIFY_THROWS_EXCEPTION(ELumoraError, TrackShellContextMenu(popup, failing, kPicture, {100, 80}));
        // Browser is verb 2. Its presence shows that the exception came from carrying out the
        // command and not from building the menu.
        QCOMPARE(failing.Invoked, std::vector<int>{2});
        VerifyEmpty(popup);
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TShellContextMenuTest)
#include "ShellContextMenuTest.moc"
