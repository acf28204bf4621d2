/*
 * Draws the caret itself while the field is edited without focus. A timer flips the on flag and
 * repaints, and paintEvent draws a bar over Qt's own painting at the cursor rectangle. Text and
 * cursor changes restart the blink from shown.
 */
#include "backends/qt/widgets/CaretLineEdit.h"

#include "backends/qt/widgets/PointScale.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace terrabo {

CaretLineEdit::CaretLineEdit() {
    QObject::connect(&blink_, &QTimer::timeout, this, [this] { blink(); });
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { showCaret(); });
    QObject::connect(this, &QLineEdit::cursorPositionChanged, this, [this] { showCaret(); });
}

void CaretLineEdit::setEditing(bool editing) {
    if (editing == editing_)
        return;
    editing_ = editing;
    if (editing_) {
        showCaret();
    } else {
        blink_.stop();
        on_ = false;
        update();
    }
}

void CaretLineEdit::showCaret() {
    if (!editing_)
        return;
    on_ = true;
    // A flash time of 0 or less asks for a steady caret.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // One toggle every half flash time makes a full on and off cycle last the flash time, and
    // restarting the timer resets its phase.
    if (flash > 0)
        blink_.start(flash / 2);
    else
        blink_.stop();
    update();
}

void CaretLineEdit::blink() {
    on_ = !on_;
    update();
}

void CaretLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!ownCaretShown())
        return;
    const QRect line = cursorRect();
    // The bar is one point wide in pixels and never less than one: at scale 2.5 it is lround(2.5)
    // = 3 pixels.
    const int width = std::max(1, static_cast<int>(std::lround(pointScale())));
    QPainter painter(this);
    painter.fillRect(QRect(line.center().x() - width / 2, line.top(), width, line.height()),
                     palette().color(QPalette::Text));
}

} // namespace terrabo
