// The zoom buttons, and marking a found place with the flag and a red label.
#include "app/overlay/TerraboLayer.h"
#include "app/world/CommandBoard.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "platform/Log.h"

namespace terrabo {
namespace {
constexpr const char* kDetailsMarker = "Extra%20details";
// The label sits 15 points right of and 5 below the flag button's centre.
constexpr Vec2 kLabelFromFlag{15.0f, -5.0f};
// The pin's tip lies 30 points left of and 35 below the button's centre.
constexpr Vec2 kFlagFromTip{30.0f, 35.0f};
// The pin's head and flag end 13 points right of its tip: a label starts beyond.
constexpr float kPinInkRight = 13.0f;
// A label under the place sits this far below the tip, clear of the pin's shadow.
constexpr float kBelowTip = 14.0f;
constexpr float kScreenMargin = 4.0f;
constexpr Color3B kLabelRed{255, 0, 0};
// Red alone drowns in the red-brown of deserts and the dark of the sea.
constexpr float kLabelOutline = 1.25f;
} // namespace

// The found place ends at the view's centre on every screen height; the
// flag's tip points at it.
Vec2 TerraboLayer::flagShownPosition() {
    const Size screen = Director::shared().winSize();
    return {160.0f + kFlagFromTip.x, screen.height / 2.0f + kFlagFromTip.y};
}

Vec2 TerraboLayer::labelPosition(float labelWidth) {
    const Vec2 flag = flagShownPosition();
    const Vec2 beside{flag.x + kLabelFromFlag.x, flag.y + kLabelFromFlag.y};
    const float tipX = flag.x - kFlagFromTip.x;
    const float inkRight = tipX + kPinInkRight;
    if (beside.x - labelWidth / 2 >= inkRight)
        return beside;
    const float screenWidth = Director::shared().winSize().width;
    if (inkRight + labelWidth <= screenWidth - kScreenMargin)
        return {inkRight + labelWidth / 2, beside.y};
    return {screenWidth / 2, flag.y - kFlagFromTip.y - kBelowTip};
}

void TerraboLayer::fitPlaceLabel() {
    if (!label)
        return;
    const float width = label->contentSize().width;
    label->setPosition(labelPosition(width));
    const float room = Director::shared().winSize().width - 2 * kScreenMargin;
    label->setScale(width > room ? room / width : 1.0f);
}

void TerraboLayer::zoomInAxn() {
    logLine("zoom in !!!!!");
    commandBoard().zoomInPending = 1;
    hideFlag();
    removePlaceLabel();
}

void TerraboLayer::zoomOutAxn() {
    logLine("zoom out !!!!!");
    commandBoard().zoomOutPending = 1;
    hideFlag();
    removePlaceLabel();
}

void TerraboLayer::removePlaceLabel() {
    if (!label)
        return;
    removeChild(label, true);
    label = nullptr;
}

void TerraboLayer::placeFlag() {
    logLine("flag");
    if (flagButt)
        flagButt->setPosition(flagShownPosition());
    removePlaceLabel();
    const std::string details = str.value_or("");
    const bool showDetails = details.find(kDetailsMarker) != std::string::npos;
    const std::string text = showDetails ? details : result1.value_or("");
    auto placeLabel = std::make_shared<Label>(text, "Arial", 14.0f, kLabelOutline);
    label = placeLabel.get();
    placeLabel->setColor(kLabelRed);
    addChild(placeLabel, 1);
    fitPlaceLabel();
    if (!showDetails)
        logLine("entered: %s", result1.value_or("").c_str());
}

} // namespace terrabo
