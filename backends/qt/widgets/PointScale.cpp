/*
 * Keeps widget frames, fonts and style sheets in points and turns them into pixels by one
 * process-wide scale. The point values are stored as properties on each widget, so applyPointScale
 * can redo every widget after the scale changes. A carried widget's frame is set on the container
 * that stands for it.
 */
#include "backends/qt/widgets/PointScale.h"

#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace terrabo {
namespace {
double g_scale = 1.0;
constexpr const char* kFrameProperty = "terraboPointFrame";
constexpr const char* kFontProperty = "terraboPointFont";
constexpr const char* kStyleProperty = "terraboPointStyle";

QString scaledStyle(const QString& style) {
    // Every number followed by px is scaled and rounded to whole pixels, and the rest is copied as
    // it is: at scale 1.5, "padding: 3px 5px" becomes "padding: 5px 8px".
    static const QRegularExpression length(QStringLiteral("(\\d+(?:\\.\\d+)?)px"));
    QString result;
    qsizetype last = 0;
    for (auto it = length.globalMatch(style); it.hasNext();) {
        const auto match = it.next();
        result += style.mid(last, match.capturedStart() - last);
        result += QString::number(std::lround(match.captured(1).toDouble() * g_scale)) +
                  QStringLiteral("px");
        last = match.capturedEnd();
    }
    return result + style.mid(last);
}

void place(QWidget* widget, const QRect& pixels) {
    auto* stand = qobject_cast<QWidget*>(widget->property(kPlacedByProperty).value<QObject*>());
    if (!stand) {
        widget->setGeometry(pixels);
        return;
    }
    stand->setGeometry(pixels);
    // The widget fills its carrier's window, so it sits at that window's origin with the
    // container's size.
    widget->setGeometry(QRect(QPoint(), pixels.size()));
    // An embedded top-level widget is not told its window's size.
    if (QWidget* window = widget->parentWidget(); window && window->isWindow())
        window->resize(pixels.size());
}

void applyTo(QWidget* widget) {
    const QVariant frame = widget->property(kFrameProperty);
    if (frame.isValid())
        place(widget, pointsToPixels(frame.toRectF()));
    const QVariant style = widget->property(kStyleProperty);
    if (style.isValid())
        widget->setStyleSheet(scaledStyle(style.toString()));
    const QVariant size = widget->property(kFontProperty);
    if (size.isValid()) {
        QFont font = widget->font();
        // The font size is set in pixels and is at least one, so a tiny point size still gives a
        // usable font.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size.toDouble() * g_scale))));
        widget->setFont(font);
    }
}
} // namespace

double pointScale() {
    return g_scale;
}
void setPointScale(double scale) {
    g_scale = scale > 0 ? scale : 1.0;
}

QRect pointsToPixels(const QRectF& p) {
    // Edges are rounded, not sizes, so neighbours stay flush.
    const int left = static_cast<int>(std::lround(p.left() * g_scale));
    const int top = static_cast<int>(std::lround(p.top() * g_scale));
    // At scale 1.25, frames from 1 to 3 and from 3 to 5 points give pixels 1 to 4 and 4 to 6:
    // their widths are 3 and 2, but no gap opens between them.
    const int right = static_cast<int>(std::lround((p.left() + p.width()) * g_scale));
    const int bottom = static_cast<int>(std::lround((p.top() + p.height()) * g_scale));
    return QRect(left, top, right - left, bottom - top);
}

void setPointFrame(QWidget* widget, const QRectF& points) {
    if (!widget)
        return;
    widget->setProperty(kFrameProperty, points);
    place(widget, pointsToPixels(points));
}

QRectF pointFrame(const QWidget* widget) {
    if (!widget)
        return {};
    const QVariant frame = widget->property(kFrameProperty);
    if (frame.isValid())
        return frame.toRectF();
    const QRect g = widget->geometry();
    // With no stored frame, the pixel geometry is read back through the scale, so it is only as
    // exact as the last rounding.
    return QRectF(g.x() / g_scale, g.y() / g_scale, g.width() / g_scale, g.height() / g_scale);
}

void setPointFontSize(QWidget* widget, double points) {
    if (!widget)
        return;
    widget->setProperty(kFontProperty, points);
    applyTo(widget);
}

void setPointStyleSheet(QWidget* widget, const QString& styleInPoints) {
    if (!widget)
        return;
    widget->setProperty(kStyleProperty, styleInPoints);
    applyTo(widget);
}

void applyPointScale(QWidget* root) {
    if (!root)
        return;
    applyTo(root);
    // findChildren already walks every descendant. Carried widgets sit under another top-level
    // window and are reached only through their container's property.
    for (QWidget* child : root->findChildren<QWidget*>()) {
        applyTo(child);
        if (auto* carried =
                qobject_cast<QWidget*>(child->property(kStandsForProperty).value<QObject*>()))
            applyPointScale(carried);
    }
}

} // namespace terrabo
