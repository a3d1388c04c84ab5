#pragma once

#include <QObject>
#include <QRect>
#include <vector>

class QWidget;

namespace lumora {

// How much of the client area's growth beyond the design's size a side of a control takes: the two previews
// share the width gained, so each takes half.
enum class TShare { None, Half, Whole };

struct TGrowth {
    QWidget* Control;
    TShare Left, Top, Width, Height;
};

// Keeps controls at their design places, moved and grown by their shares of what the client area gained
// over the design's size. The places are taken as the controls stand when it is made.
class TClientGrowth final : public QObject {
  public:
    TClientGrowth(QWidget* client, QSize designSize, const std::vector<TGrowth>& controls);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TPlaced {
        TGrowth Growth;
        QRect Design;
    };
    void Follow(QSize clientSize);

    const QSize FDesignSize;
    std::vector<TPlaced> FControls;
};

} // namespace lumora
