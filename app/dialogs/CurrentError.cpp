#include "app/dialogs/CurrentError.h"

#include <exception>

namespace lumora {

QString DescribeCurrentError() {
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

} // namespace lumora
