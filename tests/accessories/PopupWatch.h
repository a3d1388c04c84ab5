#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace lumora::test {

// Hands the first popup menu or modal window of type TWidget that shows to handle, from inside the event
// loop that shows it. Watches as long as it lives.
template <typename TWidget> class TShownWatch {
  public:
    explicit TShownWatch(std::function<void(TWidget&)> handle) : FHandle(std::move(handle)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(10);
    }
    bool Seen() const { return FSeen; }

  private:
    void Poll() {
        auto* widget = qobject_cast<TWidget*>(QApplication::activePopupWidget());
        if (!widget) widget = qobject_cast<TWidget*>(QApplication::activeModalWidget());
        if (!widget) return;
        FTimer.stop();
        FSeen = true;
        FHandle(*widget);
    }

    std::function<void(TWidget&)> FHandle;
    QTimer FTimer;
    bool FSeen = false;
};

// The captions of a menu's entries in their order; a separator reads "-".
inline QStringList Captions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

inline QAction* Entry(const QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions())
        if (action->text() == caption) return action;
    return nullptr;
}

// Chooses an entry as the keyboard does: caption names the entry, or "submenu/entry" one in a submenu.
inline void Choose(QMenu& menu, const QString& caption) {
    const qsizetype slash = caption.indexOf(u'/');
    QAction* entry = Entry(menu, caption.left(slash));
    if (!entry) {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QFAIL(qPrintable(QStringLiteral("No entry ") + caption));
    }
    menu.setActiveAction(entry);
    if (slash < 0) {
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
    }
    QTest::keyClick(&menu, Qt::Key_Right);
    Choose(*entry->menu(), caption.mid(slash + 1));
}

inline void Dismiss(QMenu& menu) {
    QTest::keyClick(&menu, Qt::Key_Escape);
}

} // namespace lumora::test
