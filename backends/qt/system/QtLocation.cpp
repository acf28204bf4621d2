/*
 * Adapts a QGeoPositionInfoSource to LocationManager. Starting asks for one position with the
 * time-out; fixes, errors and a missing source reach the delegate only while updating. guard_
 * parents the source and is the context of every connection and timer, so none of them fires after
 * the manager is gone.
 */
#include "backends/qt/system/QtLocation.h"

#include <QTimer>

namespace terrabo {
QtLocationManager::QtLocationManager(const QString& sourceName, int fixTimeoutMs)
    : source_(sourceName.isEmpty() ? QGeoPositionInfoSource::createDefaultSource(&guard_)
                                   : QGeoPositionInfoSource::createSource(sourceName, &guard_)),
      fixTimeoutMs_(fixTimeoutMs) {
    if (!source_)
        return;
    QObject::connect(
        source_, &QGeoPositionInfoSource::positionUpdated, &guard_,
        [this](const QGeoPositionInfo& info) {
            // Ignored after stopping, without a delegate, or for an invalid position.
            if (!updating_ || !delegate_ || !info.isValid())
                return;
            const LocationFix fix{info.coordinate().latitude(), info.coordinate().longitude()};
            // Each fix is passed along with the one before it; the first fix this manager sees
            // gets null.
            const LocationFix previous = previous_;
            const bool hadPrevious = havePrevious_;
            previous_ = fix;
            havePrevious_ = true;
            delegate_->didUpdateToLocation(*this, fix, hadPrevious ? &previous : nullptr);
        });
    QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, &guard_,
                     [this](QGeoPositionInfoSource::Error) { fail(); });
}

// Clears the flags before guard_ and the source are destroyed, so anything delivered during
// teardown is ignored.
QtLocationManager::~QtLocationManager() {
    updating_ = false;
    delegate_ = nullptr;
}

void QtLocationManager::setDesiredAccuracyKilometer() {
    // Kilometre accuracy: any method will do, satellites not needed.
    if (source_)
        source_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
}

void QtLocationManager::fail() {
    if (updating_ && delegate_)
        delegate_->didFailWithError(*this);
}

void QtLocationManager::startUpdatingLocation() {
    updating_ = true;
    // Without a source the failure is posted to the event loop rather than reported inside this
    // call.
    if (!source_) {
        // Reported later, like any answer of the service.
        QTimer::singleShot(0, &guard_, [this] { fail(); });
        return;
    }
    // requestUpdate asks for a single position; a time-out arrives as errorOccurred and so as a
    // failure.
    source_->requestUpdate(fixTimeoutMs_);
}

// Clearing updating_ also drops an answer that is already on its way.
void QtLocationManager::stopUpdatingLocation() {
    updating_ = false;
    if (source_)
        source_->stopUpdates();
}

} // namespace terrabo
