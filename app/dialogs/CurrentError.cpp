/*
 * Rethrows the exception being handled to learn its type; with none being handled, the bare throw
 * ends the program.
 */
#include "app/dialogs/CurrentError.h"

#include <QCoreApplication>
#include <exception>

namespace lumora {

QString DescribeCurrentError() {
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QCoreApplication::translate("CurrentError", "An unexpected error occurred.");
    }
}

} // namespace lumora
