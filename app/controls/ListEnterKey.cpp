#include "app/controls/ListEnterKey.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace lumora {

namespace {

// Claims Enter for the open list's view before shortcuts are looked up.
class TListEnterFilter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) event->accept();
        }
        return false;
    }
};

} // namespace

void KeepEnterInOpenList(QComboBox* list) {
    list->view()->installEventFilter(new TListEnterFilter(list));
}

} // namespace lumora
