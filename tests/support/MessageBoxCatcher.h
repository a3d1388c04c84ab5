#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace lumora::test {

// Closes each modal message box that comes up while it lives, and keeps the boxes' texts.
class TMessageBoxCatcher {
  public:
    TMessageBoxCatcher() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Texts.append(box->text());
                box->close();
            }
        });
        FTimer.start(10);
    }
    QStringList Texts;

  private:
    QTimer FTimer;
};

} // namespace lumora::test
