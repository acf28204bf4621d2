#include "backends/qt/widgets/QtBanner.h"

#include <QMouseEvent>
#include <QNetworkReply>
#include <QPixmap>
#include <QUrl>

namespace terrabo {
namespace {

// Shown only once it has an ad: as a native window over the GL view, an
// empty banner would cover the scene instead of letting it show through.
class AdLabel final : public QLabel {
  public:
    void setVisible(bool visible) override {
        wanted_ = visible;
        QLabel::setVisible(visible && !pixmap().isNull());
    }
    void showAd(const QPixmap& ad) {
        setPixmap(ad);
        QLabel::setVisible(wanted_);
    }

  private:
    bool wanted_ = false;
};

} // namespace

QtBannerView::QtBannerView(Rect frame, std::string adsBase)
    : WidgetView<BannerView>(new AdLabel), adsBase_(std::move(adsBase)) {
    setFrame(frame);
    auto* label = static_cast<QLabel*>(widget_.data());
    label->installEventFilter(&taps_);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);
}

bool QtBannerView::Taps::eventFilter(QObject*, QEvent* event) {
    // A tap on the ad, once one is shown, is the ad's to answer.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && handler && shown) {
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
    QPointer<QWidget> target = widget_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, target] {
        reply->deleteLater();
        if (!target || reply->error() != QNetworkReply::NoError)
            return;
        QPixmap ad;
        if (ad.loadFromData(reply->readAll())) {
            static_cast<AdLabel*>(target.data())->showAd(ad);
            taps_.shown = true;
        }
    });
}

} // namespace terrabo
