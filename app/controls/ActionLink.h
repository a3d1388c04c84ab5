#pragma once

class QAbstractButton;
class QAction;

namespace lumora {

// Binds a control to an action, as the design's action list does: the control follows the action's
// enabled and checked state (and its caption when withCaption), and a click on the control executes the
// action. A disabled action therefore runs nothing from its control. The link lives as long as the control.
void LinkToAction(QAbstractButton* control, QAction* action, bool withCaption);

} // namespace lumora
