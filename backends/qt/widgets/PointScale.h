#pragma once

#include <QRect>

class QWidget;

namespace terrabo {

// The phone screen is drawn uniformly scaled into whatever window holds it:
// views keep their frames in the screen's points, widgets get them in pixels.
double pointScale();
void setPointScale(double scale);

QRect pointsToPixels(const QRectF& points);

// On a widget: the widget that stands for it in its parent and takes its
// frame, the widget itself filling its own window (see QtViews.cpp).
inline constexpr const char* kPlacedByProperty = "terraboPlacedBy";
// On that standing widget: the widget it stands for, which a rescale of the
// standing widget's tree reaches through it.
inline constexpr const char* kStandsForProperty = "terraboStandsFor";

// Places a widget at a frame in points and keeps that frame across rescales.
void setPointFrame(QWidget* widget, const QRectF& points);
// The frame last set in points, or the geometry turned back into points.
QRectF pointFrame(const QWidget* widget);
// A font size in points that follows the scale.
void setPointFontSize(QWidget* widget, double points);
// A style sheet whose lengths, written as "Npx", are points that follow the scale.
void setPointStyleSheet(QWidget* widget, const QString& styleInPoints);
// Lays out the widget and its descendants again at the current scale.
void applyPointScale(QWidget* root);

} // namespace terrabo
