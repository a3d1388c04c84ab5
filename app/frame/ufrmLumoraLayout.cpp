// How the window's controls follow its size: the option column and the detail panels keep their design
// places and sizes, the two previews share the room gained (equal widths), and what lies under the previews
// moves down with the bottom edge, the buttons with the bottom-right corner.
#include "app/controls/NoticeLabel.h"
#include "app/frame/ClientGrowth.h"
#include "app/frame/ufrmLumora.h"
#include "app/previews/Image32.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace lumora {

void TfrmLumora::FollowClientSize(QWidget* client) {
    using enum TShare;
    std::vector<TGrowth> controls = {
        {pTitle, None, None, Whole, None},      {lFileNameSrc, None, None, Half, None},
        {lFileNameDst, Half, None, Half, None}, {pSrc, None, None, Half, Whole},
        {iSrc, None, None, Half, Whole},        {pDst, Half, None, Half, Whole},
        {iDst, None, None, Half, Whole},        {lStartHint, None, None, Whole, Whole},
        {pbSrc, None, Whole, Half, None},       {pbDst, Half, Whole, Half, None},
        {sbLeft, None, Whole, None, None},      {sbRight, Half, Whole, None, None},
        {lFilesInfo, None, Whole, Half, None},  {Panel3, None, Whole, Whole, None},
        {bGo, Whole, Whole, None, None},        {bCancel, Whole, Whole, None, None},
        {lNotice, None, Whole, Whole, None}, // above the buttons, wider as the window is
    };
    for (QWidget* panel : {pEnhanceColors, pSharpen, pResize, pWatermark, pCreateCopy, pReplace})
        controls.push_back({panel, None, Whole, None, None});
    new TClientGrowth(client, client->minimumSize(), controls);
}

} // namespace lumora
