#pragma once

namespace terrabo {

// A press that closes a page is often the first of a double click or double
// tap; the second then lands on whatever the page covered. After such a
// press, presses within the double-click interval are held back.
void shieldNextTaps();
bool tapShielded();

} // namespace terrabo
