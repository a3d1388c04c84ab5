#pragma once

#include <QString>

namespace lumora {

// The message of the error being handled; call inside a catch block.
QString DescribeCurrentError();

} // namespace lumora
