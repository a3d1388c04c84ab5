#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QMessageBox;
class QWidget;

namespace lumora {

// What becomes of files that are already where a batch would write copies, and that the batch did not make.
enum class TExistingCopies { Overwrite, Skip, Cancel };

// The question asked once before such a batch writes anything: overwrite the files, skip those pictures, or
// cancel. Skip is the default (Enter), Escape cancels. existing: the files' paths; copies: how many copies
// the batch would write.
std::unique_ptr<QMessageBox> CreateExistingCopiesQuestion(QWidget* owner, const QStringList& existing,
                                                          int copies);

QString ExistingCopiesText(const QStringList& existing, int copies);

// Shows the question modally and gives the answer.
TExistingCopies AskAboutExistingCopies(QWidget* owner, const QStringList& existing, int copies);

} // namespace lumora
