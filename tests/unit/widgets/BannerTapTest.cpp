/*
 * Checks that the banner view answers taps only while it shows a loaded ad. AdServer serves a PNG
 * over local HTTP. The banner, placed in a shown parent, stays hidden and ignores a release until
 * its request has fetched the picture. It then shows, counts one tap, and hides again once taken
 * off its parent.
 */
#include "../ui/QtApp.h"
#include "backends/qt/widgets/QtBanner.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace terrabo {
namespace {

// Serves one 320 x 50 picture to whoever asks.
class AdServer {
  public:
    // Encodes a dark-blue PNG in memory, then listens on a free localhost port. On each
    // connection's first readyRead it discards the request, sends an HTTP/1.0 response with the
    // PNG's length, and closes the connection.
    AdServer() {
        QImage ad(320, 50, QImage::Format_RGB32);
        ad.fill(Qt::darkBlue);
        QBuffer png(&picture_);
        png.open(QIODevice::WriteOnly);
        ad.save(&png, "PNG");
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* client = server_.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
                client->readAll();
                client->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              QByteArray::number(picture_.size()) + "\r\n\r\n" + picture_);
                client->disconnectFromHost();
            });
        });
    }
    // The port is known only after listen has run in the constructor.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

  private:
    QTcpServer server_;
    QByteArray picture_;
};

// A release alone, with no press before it, is what the test counts as a tap.
void release(QWidget* widget) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(10, 10),
                   widget->mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

TEST(BannerTap, OnlyAShownAdAnswersATap) {
    QApplication& app = test::qtApp();
    AdServer ads;
    QtBannerView banner({0, 50, 320, 50}, ads.base());
    // Shown as the app shows it, over the scene: an empty banner stays out of
    // sight, as a native window would otherwise cover the globe.
    QWidget screen;
    screen.resize(320, 480);
    addChildWidget(&screen, banner.widget());
    screen.show();
    EXPECT_FALSE(banner.widget()->isVisible());
    int taps = 0;
    banner.setTapHandler([&] { ++taps; });
    release(banner.widget());
    EXPECT_EQ(taps, 0) << "an empty banner is no ad";

    banner.setAdUnitID("terrabo2026ads1");
    banner.loadRequest();
    auto* label = static_cast<QLabel*>(banner.widget());
    QElapsedTimer waited;
    waited.start();
    // The load runs through the event loop, so events are processed in 20 ms slices until a pixmap
    // appears or 5 seconds pass.
    while (label->pixmap().isNull() && waited.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(label->pixmap().isNull());
    EXPECT_TRUE(banner.widget()->isVisible());
    release(banner.widget());
    EXPECT_EQ(taps, 1);

    // Taken off the screen, it stays hidden even with its ad.
    banner.removeFromSuperview();
    EXPECT_FALSE(banner.widget()->isVisible());
    screen.hide();
}

} // namespace
} // namespace terrabo
