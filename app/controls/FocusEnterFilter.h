#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace lumora {

// Runs a control's focus-enter handler when the focus comes to it from elsewhere in the window: by mouse,
// keyboard or program, and once when the window is first activated. The focus coming back when the window
// is activated again or a menu closes is no entering.
class TFocusEnterFilter final : public QObject {
  public:
    explicit TFocusEnterFilter(QWidget* window);

    void Watch(QWidget* control, std::function<void()> onEnter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* FWindow;
    int FActivations = 0;
    QHash<QObject*, std::function<void()>> FHandlers;
};

} // namespace lumora
