#pragma once

#include "backends/qt/widgets/QtViews.h"
#include "platform/Banner.h"

#include <QLabel>
#include <QNetworkAccessManager>

namespace terrabo {

// A banner that fetches one house ad image from the ad server without blocking.
class QtBannerView final : public WidgetView<BannerView> {
  public:
    QtBannerView(Rect frame, std::string adsBase);
    void setAdUnitID(const std::string& id) override { unit_ = id; }
    std::string adUnitID() const override { return unit_; }
    void setRootViewController(void* controller) override { root_ = controller; }
    void loadRequest() override;
    bool requested() const override { return requested_; }
    void setTapHandler(std::function<void()> handler) override {
        taps_.handler = std::move(handler);
    }
    void* rootViewController() const { return root_; }

  private:
    struct Taps final : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override;
        std::function<void()> handler;
        bool shown = false; // an empty banner takes no taps
    };
    Taps taps_;
    std::string adsBase_;
    std::string unit_;
    void* root_ = nullptr;
    bool requested_ = false;
    QNetworkAccessManager network_;
};

} // namespace terrabo
