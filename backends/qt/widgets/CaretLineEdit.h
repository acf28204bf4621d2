#pragma once

#include <QLineEdit>
#include <QTimer>

namespace terrabo {

// A line edit that blinks a caret of its own while it is edited without
// having Qt's focus: under Wayland it lives in a window of its own that is
// never the active one, and Qt draws a caret only in the active window.
class CaretLineEdit final : public QLineEdit {
  public:
    CaretLineEdit();

    // Between the start and the end of an edit.
    void setEditing(bool editing);
    // Whether this widget's own caret is drawn now (it blinks).
    bool ownCaretShown() const { return ownCaret() && on_; }
    // One blink: shown to hidden and back.
    void blink();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool ownCaret() const { return editing_ && !hasFocus(); }
    // Typing or moving the caret shows it at once, as Qt's own does.
    void showCaret();

    QTimer blink_;
    bool editing_ = false;
    bool on_ = false;
};

} // namespace terrabo
