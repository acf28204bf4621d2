#pragma once

#include "app/places/LocationGetter.h"
#include "app/places/SearchSuggestions.h"
#include "base/Vec.h"
#include "engine/Pinch.h"
#include "engine3d/WorldLayer.h"
#include "platform/Banner.h"
#include "platform/TextField.h"
#include "platform/WebPanel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace terrabo {

class AtlasNames;
class Label;
class MenuItem;
class Sprite;
class View;

// The control overlay: draws the globe world as its content and puts the bars,
// buttons and the place label over it. It never moves the camera or the globe
// itself; it writes requests into the command board.
class TerraboLayer : public WorldLayer,
                     public TextFieldDelegate,
                     public LocationGetterDelegate,
                     public WebPanelOwner {
  public:
    ~TerraboLayer() override;

    void initializeContols() override;
    void update(float dt) override;

    // Touch gestures on the scene.
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void stopAxn();

    // Zoom buttons, flag and place label.
    void zoomInAxn();
    void zoomOutAxn();
    void placeFlag();
    void removePlaceLabel();

    // Place finding.
    void serAxn();
    void specifyStartLevel();
    bool textFieldShouldReturn(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;
    void textFieldDidChange(TextField& field) override;
    bool textFieldArrow(TextField& field, int step) override;
    // A suggestion taken, by a tap or the return key: it becomes the text and
    // the edit ends, so the lookup runs with it.
    void pickSuggestion(int row);
    void openSuggestions();
    void reading();
    std::string saveFilePath() const;
    void callZoom();
    bool connected();
    // Whether the route toward the host of `address` can be used.
    bool connected(const std::string& address);

    // Web panel.
    void mapAxn();
    void moreAxn();
    void webAxn();
    void doneAction() override;
    void webViewDidFinishLoad() override;

    // Current location.
    void homeLocAxn();
    void newPhysicalLocation(const LocationFix& location) override;

    // Banner.
    void callAd();

    // The names and lines on the globe: made once the world is set, turned
    // off and on with a key, the choice kept beside the history.
    void setUpAtlas();
    void toggleAtlas();
    std::string atlasChoicePath() const;
    // What no name may cover, in points, origin top left.
    std::vector<Rect> atlasReserved() const;
    AtlasNames* atlasNames = nullptr;

    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<TextField> myText;
    // The list under the field while it is edited (destroyed before its parts).
    std::unique_ptr<SuggestionSource> suggestionSource;
    std::unique_ptr<SuggestionList> suggestionList;
    std::unique_ptr<SearchSuggestions> suggestions;
    Sprite* header = nullptr;
    Sprite* buttbg = nullptr;
    Sprite* buttbg1 = nullptr;
    Vec2 startLoc;
    Vec2 endLoc;
    std::optional<std::string> str;
    std::optional<std::string> result1;
    Label* label = nullptr;
    MenuItem* serButt = nullptr;
    MenuItem* flagButt = nullptr;
    MenuItem* homeLocButt = nullptr;
    MenuItem* zoomInButton = nullptr;
    MenuItem* zoomOutButton = nullptr;
    bool more = false;
    bool typing = false;
    bool history = false;
    std::unique_ptr<std::vector<std::string>> arr;
    std::unique_ptr<std::vector<std::string>> placeArr;
    std::unique_ptr<LocationGetter> locationGetter;
    // Seconds the home button has been pulsing while the position is sought.
    float homePulse = 0.0f;
    bool left1 = false;
    bool right1 = false;
    WebView* myWebView = nullptr;
    ActivityIndicator* activityIndicator = nullptr;
    std::unique_ptr<WebPanel> webDisplayView;

    // Where the menu keeps the flag button while no place is marked.
    static constexpr Vec2 kFlagHidden{190.0f, -275.0f};
    // Where it shows it, and the place label beside it, on the current screen:
    // (190, 275) and (205, 270) on a 480-point one.
    // A label too wide for that place starts right of the pin, or, wider
    // still, goes under the place, shrunk to fit the screen if it must.
    static Vec2 flagShownPosition();
    static Vec2 labelPosition(float labelWidth = 0.0f);
    void fitPlaceLabel();

    // The screen took another size: everything that keeps to its edges or its
    // centre moves along.
    void screenDidResize();
    Rect panelFrame() const;
    Rect bannerFrame() const;

  private:
    // Two fingers on the scene: a pinch zooms, and is never also a swipe or a tap.
    void fingerBegan(const Touch& touch, bool alone);
    void startPinch();
    PinchTracker pinch_;
    // What the pinch's first finger found when it landed.
    bool left1AtStart_ = false;
    bool right1AtStart_ = false;
    std::uint8_t spinOnAtStart_ = 0;
    bool doubleTapped_ = false;

    void layoutTopRow();
    void hideFlag();
    void closeSearchField();
    void evaluateAnswer(const std::string& answer);
    void startAutoZoomTimer();
};

} // namespace terrabo
