#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace lumora {

// The question asked before a batch overwrites the source files: Yes and No, with No the default and the
// answer of Escape, so that only choosing Yes itself replaces photos. Its text names how many originals are
// replaced and where they go.
std::unique_ptr<QMessageBox> CreateReplaceConfirmation(QWidget* owner, int pictures, bool trashOriginals);

QString ReplaceConfirmationText(int pictures, bool trashOriginals);

// Shows the question modally; true when the answer is Yes.
bool AskToReplaceOriginals(QWidget* owner, int pictures, bool trashOriginals);

} // namespace lumora
