#pragma once

#include <QString>

namespace lumora {

// The program composes its two-line texts with a line feed followed by a carriage return; shown, that pair
// is one line break.
inline constexpr char16_t kComposedLineBreak[] = u"\n\r";

QString DisplayedText(const QString& composed);

} // namespace lumora
