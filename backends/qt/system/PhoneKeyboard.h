#pragma once

#include <functional>

class QObject;

namespace terrabo {

// The phone shell's on-screen keyboard, asked over the session bus to show
// and hide. Phosh's keyboard opens by itself only for apps that speak the
// text-input protocol, which this Qt does not; Phosh offers sm.puri.OSK0 for
// the others. Without that service nothing is sent and nothing fails.
class PhoneKeyboard {
  public:
    static void setVisible(bool visible);
    // Asked to show and not yet to hide: the shell may have made the window
    // shorter to make room for it.
    static bool up();
    // `changed` hears every change of up() for as long as `receiver` lives.
    static void watch(QObject* receiver, std::function<void(bool up)> changed);
};

} // namespace terrabo
