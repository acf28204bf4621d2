#include "backends/qt/widgets/QtTextField.h"

#include "backends/qt/system/PhoneKeyboard.h"
#include "backends/qt/widgets/CaretLineEdit.h"

#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <sstream>

namespace terrabo {

namespace {

// The longest start of text that fits max UTF-16 units and ends between two
// characters as a reader sees them (a letter keeps its accents, an emoji
// both its halves).
QString cutToFit(const QString& text, qsizetype max) {
    if (text.size() <= max)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(max);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(graphemes.position(), 0));
}

// Qt cuts pasted text at its length limit by UTF-16 units; half an emoji
// left behind is no character at all.
bool dropLoneSurrogates(QString& text) {
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pairStart =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const bool pairEnd = c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
        if (c.isSurrogate() && !pairStart && !pairEnd)
            continue;
        text[kept++] = c;
    }
    if (kept == text.size())
        return false;
    text.truncate(kept);
    return true;
}

// Esc empties the field and ends the edit, as a person leaving it would;
// and the field remembers whether it lost the focus only because another
// window took the keyboard for a while.
class FieldEvents final : public QObject {
  public:
    FieldEvents(QObject* parent, std::function<void()> escape, std::function<void()> backInWindow)
        : QObject(parent), escape_(std::move(escape)), backInWindow_(std::move(backInWindow)) {}
    bool windowLeft = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            windowLeft = static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        // Back from another window with the edit still going: the phone's
        // keyboard comes back with it.
        if (event->type() == QEvent::FocusIn && windowLeft &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
            backInWindow_)
            backInWindow_();
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        escape_();
        return true;
    }

  private:
    std::function<void()> escape_;
    std::function<void()> backInWindow_;
};

// Up and down move through the suggestions under the field, when it has any.
class ArrowKeys final : public QObject {
  public:
    ArrowKeys(QObject* parent, std::function<bool(int)> arrow)
        : QObject(parent), arrow_(std::move(arrow)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return (key == Qt::Key_Up || key == Qt::Key_Down) && arrow_(key == Qt::Key_Up ? -1 : 1);
    }

  private:
    std::function<bool(int)> arrow_;
};

// The field keeps its frame, but draws itself as a pill inside the rounded
// search bar under its top part, covering the bar's own hint. Lengths in points.
constexpr const char* kFieldStyle =
    "QLineEdit { background: #f7f8fb; border: none; border-radius: 10px; margin: 0px 10px 19px 0px;"
    " padding: 0px 4px; color: black; selection-background-color: #3d7be0; }";
constexpr double kFieldFontPoints = 12.5;

} // namespace

QtTextField::QtTextField(Rect frame) : WidgetView<TextField>(new CaretLineEdit) {
    setFrame(frame);
    setPointStyleSheet(edit(), QString::fromLatin1(kFieldStyle));
    setPointFontSize(edit(), kFieldFontPoints);
    auto* events = new FieldEvents(
        edit(),
        [this] {
            if (!editing_)
                return;
            edit()->clear();
            resignFirstResponder();
        },
        [this] {
            if (editing_)
                PhoneKeyboard::setVisible(true);
        });
    edit()->installEventFilter(events);
    edit()->installEventFilter(new ArrowKeys(edit(), [this](int step) {
        return editing_ && delegate_ && delegate_->textFieldArrow(*this, step);
    }));
    QObject::connect(edit(), &QLineEdit::returnPressed, edit(), [this] { pressReturn(); });
    QObject::connect(edit(), &QLineEdit::textChanged, edit(), [this](const QString& changed) {
        QString text = changed;
        if (!dropLoneSurrogates(text))
            return;
        const int cursor = std::min<int>(edit()->cursorPosition(), static_cast<int>(text.size()));
        const QSignalBlocker quiet(edit());
        edit()->setText(text);
        edit()->setCursorPosition(cursor);
    });
    // After the lone surrogates are gone, so the delegate reads what stays.
    QObject::connect(edit(), &QLineEdit::textChanged, edit(), [this] {
        if (editing_ && delegate_)
            delegate_->textFieldDidChange(*this);
    });
    QObject::connect(edit(), &QLineEdit::editingFinished, edit(), [this, events] {
        // Losing the focus to another widget ends the edit like a resign;
        // another window taking the keyboard for a while does not: typing
        // goes on when it comes back.
        if (editing_ && !edit()->hasFocus() && !events->windowLeft)
            finishEditing();
    });
}

QtTextField::~QtTextField() {
    delegate_ = nullptr;
}

void QtTextField::setPlaceholder(const std::string& text) {
    edit()->setPlaceholderText(QString::fromStdString(text));
}

std::string QtTextField::placeholder() const {
    return edit()->placeholderText().toStdString();
}

void QtTextField::setTextColor(Color4F color) {
    QPalette palette = edit()->palette();
    palette.setColor(QPalette::Text, QColor::fromRgbF(color.r, color.g, color.b, color.a));
    edit()->setPalette(palette);
}

std::string QtTextField::text() const {
    return edit()->text().toStdString();
}

void QtTextField::setText(const std::string& text) {
    // fromUtf8 would drop a leading byte-order mark, which is part of what was typed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    edit()->setText(cutToFit(decoded, edit()->maxLength()));
}

void QtTextField::becomeFirstResponder() {
    if (!hasSuperview())
        return;
    const bool starting = !editing_;
    editing_ = true;
    edit()->setFocus(Qt::OtherFocusReason);
    static_cast<CaretLineEdit*>(edit())->setEditing(true);
    if (starting)
        PhoneKeyboard::setVisible(true);
}

void QtTextField::finishEditing() {
    if (!editing_ || finishing_)
        return;
    editing_ = false;
    finishing_ = true;
    if (auto* field = static_cast<CaretLineEdit*>(edit()))
        field->setEditing(false);
    PhoneKeyboard::setVisible(false);
    if (delegate_)
        delegate_->textFieldDidEndEditing(*this);
    finishing_ = false;
}

void QtTextField::resignFirstResponder() {
    if (!editing_)
        return;
    if (edit())
        edit()->clearFocus();
    finishEditing();
}

void QtTextField::endEditing(bool) {
    resignFirstResponder();
}

void QtTextField::pressReturn() {
    if (editing_ && delegate_)
        delegate_->textFieldShouldReturn(*this);
}

std::string QtTextField::description() const {
    std::ostringstream out;
    const QRectF g = pointFrame(edit());
    out << "<QtTextField: frame = (" << g.x() << " " << g.y() << "; " << g.width() << " "
        << g.height() << "); text = '" << text() << "'>";
    return out.str();
}

} // namespace terrabo
