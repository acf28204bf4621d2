/*
 * Runs one request for the device's position through a manager that is made on first use.
 * startUpdates opens the request. The first update either goes to the delegate or, if it is not a
 * usable fix, is handled like a failure, which shows an alert. Both paths stop the manager and
 * clear waiting.
 */
#include "app/places/LocationGetter.h"

#include "app/AppContext.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace terrabo {

LocationGetter::~LocationGetter() {
    // Letting the manager go ends any request still open; it reports nothing.
    if (locationManager_) {
        locationManager_->setDelegate(nullptr);
        locationManager_->stopUpdatingLocation();
    }
}

void LocationGetter::startUpdates() {
    logLine("Starting Location Updates");
    // A manager given through setLocationManager is kept. The service makes one only when there is
    // none, and with neither, nothing starts and waiting stays false.
    if (!locationManager_ && service_)
        locationManager_ = service_->createManager();
    if (!locationManager_)
        return;
    locationManager_->setDelegate(this);
    locationManager_->setDesiredAccuracyKilometer();
    waiting_ = true;
    locationManager_->startUpdatingLocation();
}

void LocationGetter::didUpdateToLocation(LocationManager& manager, const LocationFix& location,
                                         const LocationFix*) {
    if (!isUsableFix(location)) {
        didFailWithError(manager);
        return;
    }
    manager.stopUpdatingLocation();
    waiting_ = false;
    if (delegate_)
        delegate_->newPhysicalLocation(location);
}

void LocationGetter::didFailWithError(LocationManager& manager) {
    waiting_ = false;
    if (appContext().platform)
        appContext().platform->showAlert("Error", "location could not be determined.", "OK");
    manager.stopUpdatingLocation();
}

} // namespace terrabo
