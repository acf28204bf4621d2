#pragma once

class QWidget;

namespace terrabo {

// Wayland, Qt 6.4: the sub-surface of a native child widget is stacked under
// the GL view's, where it is never seen, while a window embedded in a
// container is stacked over it. So a widget over the GL view lives in a
// small window of its own (its carrier), embedded where the widget would be:
// the container takes the widget's frame, its showing and its hiding.
// Under X11 native children stack as they should and nothing of this is used.
void carry(QWidget* parent, QWidget* child);

// The compositor gives the keyboard to the app window only, never to a
// carrier's window: the widget that holds the focus in a carrier within
// `window`, which the window's keys go on to; null when there is none.
QWidget* carriedKeyTarget(const QWidget* window);

// While a carrier passes a key its widget left unused back to the app
// window, that key is not carried again.
bool carrierPassingKeyBack();

} // namespace terrabo
