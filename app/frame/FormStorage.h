#pragma once

#include "options/StoredOptions.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>

class QWidget;

namespace lumora {

// The settings store of a window, over the current user's registry key: it restores the window's placement
// and options while the window is being shown, and saves them at each request to close it and, when no save
// came since the restore, at its destruction. A window never shown saves nothing.
class TFormStorage final : public QObject {
  public:
    // key: the key under the current user's root, as StoreKey gives it; the values live in its section.
    TFormStorage(QWidget* form, QString key, std::unique_ptr<IStoredControls> controls);
    ~TFormStorage() override;

    // Registry failures go to the standard error box; the showing or the closing goes on.
    void RestoreFormPlacement();
    void SaveFormPlacement();
    // The destruction's save, when needed; call while the window's controls still exist.
    void FormDestroy();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Restore();
    void Save();
    void RestorePlacement(const TRegistry& section);
    void RestoreSize(const TRegistry& section);
    void RestoreWindowState(const TRegistry& section);
    QString SavedText(const TStoredValue& value) const;
    QSize NormalSize() const;
    QRect NormalFrame() const;
    void PutFrameCorner(QPoint corner);

    QWidget* FForm;
    QString FKey;
    std::unique_ptr<IStoredControls> FControls;
    bool FRestored = false;
    bool FSaved = false;
    bool FDestroying = false;
    // The placement's minimised and maximised positions: nothing here uses them, they are kept for the next
    // run.
    QPoint FMinPosition{-1, -1};
    QPoint FMaxPosition{-1, -1};
};

} // namespace lumora
