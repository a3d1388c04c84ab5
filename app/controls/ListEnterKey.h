#pragma once

class QComboBox;

namespace lumora {

// Enter in an open list chooses the item and closes the list, and nothing more: the window's own Enter
// shortcut (Go) must not take that key first.
void KeepEnterInOpenList(QComboBox* list);

} // namespace lumora
