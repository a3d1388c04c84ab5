/*
 * Asks what to do with files already standing where a batch would write its copies. The text, the
 * box and the reading of the answer are separate steps, each using the one before. The question
 * blocks until it is answered, so the batch can settle its plan before it writes.
 */
#include "app/batch/ExistingCopiesQuestion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace lumora {

namespace {

// Beyond this many names the box would outgrow the screen; the rest are under its details.
constexpr qsizetype kNamedInText = 5;

} // namespace

// Expects at least one path; the batch form does not ask when there is none. One of one gives "The
// copy already exists:", one of 8 gives "1 of the 8 copies already exists:", and 7 of 8 uses the
// plural, lists five names and announces 2 more.
QString ExistingCopiesText(const QStringList& existing, int copies) {
    const qsizetype count = existing.size();
    QString text =
        count == 1 && copies == 1
            ? QCoreApplication::translate("ExistingCopiesQuestion", "The copy already exists:")
        : count == 1
            ? QCoreApplication::translate("ExistingCopiesQuestion", "1 of the %1 copies already exists:")
                  .arg(copies)
            : QCoreApplication::translate("ExistingCopiesQuestion", "%1 of the %2 copies already exist:")
                  .arg(count)
                  .arg(copies);
    for (const QString& path : existing.first(std::min(kNamedInText, count)))
        text += QStringLiteral("\n    ") + QFileInfo(path).fileName();
    if (count > kNamedInText)
        text += QCoreApplication::translate("ExistingCopiesQuestion", "\n    … and %1 more (see the details)")
                    .arg(count - kNamedInText);
    text += count == 1 ? QCoreApplication::translate(
                             "ExistingCopiesQuestion",
                             "\n\nThis batch did not make it. Overwrite it, skip its picture, or cancel?")
                       : QCoreApplication::translate(
                             "ExistingCopiesQuestion",
                             "\n\nThis batch did not make them. Overwrite them, skip their pictures, "
                             "or cancel?");
    return text;
}

std::unique_ptr<QMessageBox> CreateExistingCopiesQuestion(QWidget* owner, const QStringList& existing,
                                                          int copies) {
    // Starts without standard buttons, since two of the three carry captions of their own.
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, QCoreApplication::translate("ExistingCopiesQuestion", "Copies Already Exist"),
        ExistingCopiesText(existing, copies), QMessageBox::NoButton, owner);
    // No underlined letters: a message box presses a button by its letter alone, and a letter typed on after
    // Enter must not overwrite files.
    box->addButton(QCoreApplication::translate("ExistingCopiesQuestion", "Overwrite"),
                   QMessageBox::DestructiveRole);
    QPushButton* skip = box->addButton(QCoreApplication::translate("ExistingCopiesQuestion", "Skip"),
                                       QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Both calls refer to buttons the box already has, so they come after the buttons are added.
    box->setDefaultButton(skip);
    box->setEscapeButton(QMessageBox::Cancel);
    // The details give full paths, while the text shows file names only.
    if (existing.size() > kNamedInText) box->setDetailedText(existing.join(u'\n'));
    return box;
}

TExistingCopies AskAboutExistingCopies(QWidget* owner, const QStringList& existing, int copies) {
    const auto box = CreateExistingCopiesQuestion(owner, existing, copies);
    box->exec();
    // The button is asked for because exec() gives no standard button value for the custom ones.
    // It belongs to the box, which lives until the function returns.
    QAbstractButton* answer = box->clickedButton();
    // Skip is recognised as the default button, so changing the default in
    // CreateExistingCopiesQuestion changes what this returns.
    if (answer == box->defaultButton()) return TExistingCopies::Skip;
    if (answer && box->buttonRole(answer) == QMessageBox::DestructiveRole) return TExistingCopies::Overwrite;
    // Cancel, Escape and a box closed without a button all end here, so nothing is overwritten
    // without a choice.
    return TExistingCopies::Cancel;
}

} // namespace lumora
