/*
 * Keeps a button and an action in step in both directions: changes of the action are copied onto
 * the button, and clicks on the button become triggers of the action.
 */
#include "app/controls/ActionLink.h"

#include <QAbstractButton>
#include <QAction>

namespace lumora {

namespace {

void FollowAction(QAbstractButton* control, const QAction* action, bool withCaption) {
    control->setEnabled(action->isEnabled());
    if (action->isCheckable()) control->setChecked(action->isChecked());
    if (withCaption) control->setText(action->text());
}

} // namespace

void LinkToAction(QAbstractButton* control, QAction* action, bool withCaption) {
    FollowAction(control, action, withCaption);
    QObject::connect(action, &QAction::changed, control,
                     [control, action, withCaption] { FollowAction(control, action, withCaption); });
    // A checkable button has already toggled itself when clicked arrives. With a checkable action,
    // differing states therefore mean the trigger is still due, and it brings the action level.
    QObject::connect(control, &QAbstractButton::clicked, action, [control, action] {
        if (!action->isCheckable() || action->isChecked() != control->isChecked())
            action->trigger();
        else
            FollowAction(control, action, false); // a click that changed nothing, e.g. on a checked radio
    });
}

} // namespace lumora
