#pragma once

class QWidget;

namespace terrabo {

class AppWindow;

// The application's one key filter, installed once on the application:
// - Ctrl+Q from any widget or window of the app quits, the web page's
//   included (it lives in a window of its own and keeps every key it is
//   given: only the application sees them all);
// - under Wayland, the app window's keys go on to the widget focused in a
//   carrier over the globe (see Carrier.h).
class AppKeys {
  public:
    static void install();
    // Ctrl+Q goes to the newest window still open.
    static void quitThrough(AppWindow* window);
};

} // namespace terrabo
