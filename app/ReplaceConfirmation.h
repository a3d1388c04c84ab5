#pragma once

#include <memory>

class QMessageBox;
class QWidget;

namespace lumora {

// The question asked before a batch overwrites the source files: Yes and No, Yes the default, no icon.
std::unique_ptr<QMessageBox> CreateReplaceConfirmation(QWidget* owner);

// Shows the question modally; true when the answer is Yes.
bool AskToReplaceOriginals(QWidget* owner);

} // namespace lumora
