/*
 * Shows a fetched ad image in a label placed over the scene. loadRequest asks the ads base for a
 * banner of the unit and, when the reply decodes as an image, sets it scaled into the label and
 * marks it shown. From then on the Taps filter swallows left-button releases on the label and
 * calls its handler.
 */
#include "system/qt/QtBanner.h"

#include <QMouseEvent>
#include <QNetworkReply>
#include <QPixmap>
#include <QUrl>

namespace terrabo {

QtBannerView::QtBannerView(Rect frame, std::string adsBase)
    : WidgetView<BannerView>(new QLabel), adsBase_(std::move(adsBase)) {
    setFrame(frame);
    auto* label = static_cast<QLabel*>(widget_.data());
    label->installEventFilter(&taps_);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);
    // Until an ad arrives the banner shows nothing over the scene.
    label->setAttribute(Qt::WA_TranslucentBackground);
}

// Returns true only when it takes the release. Every other event, and any release before an ad is
// shown or while no handler is set, goes on to the label.
bool QtBannerView::Taps::eventFilter(QObject*, QEvent* event) {
    // A tap on the ad, once one is shown, is the ad's to answer.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        handler && shown) {
        handler();
        return true;
    }
    return false;
}

void QtBannerView::loadRequest() {
    requested_ = true;
    const QUrl url(QString::fromStdString(adsBase_ + "/ads/banner?unit=" + unit_));
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network_.get(request);
    // A guarded pointer: if the label is destroyed before the reply finishes, target reads null
    // and the answer is dropped.
    QPointer<QWidget> target = widget_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, target] {
        // deleteLater rather than delete, as the reply is still emitting finished.
        reply->deleteLater();
        if (!target || reply->error() != QNetworkReply::NoError)
            return;
        QPixmap ad;
        // Bytes that do not decode as an image leave the banner empty, and taps keep passing
        // through.
        if (ad.loadFromData(reply->readAll())) {
            static_cast<QLabel*>(target.data())->setPixmap(ad);
            taps_.shown = true;
        }
    });
}

} // namespace terrabo
