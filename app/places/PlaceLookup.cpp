// The end of editing: find the typed place in the history, or ask the lookup
// service, then turn the globe to it and mark it.
#include "app/AppContext.h"
#include "app/overlay/TerraboLayer.h"
#include "app/places/History.h"
#include "app/places/LookupAnswer.h"
#include "app/places/LookupRequest.h"
#include "app/world/CommandBoard.h"
#include "platform/HistoryStore.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace terrabo {
namespace {

constexpr const char* kUnableToConnect =
    "We are unable to connect. Please check your internet connection";

void alert(const char* message) {
    if (appContext().platform)
        appContext().platform->showAlert("Sorry", message, "OK");
}

} // namespace

// Both reading and the write after a fresh answer use this one path.
std::string TerraboLayer::saveFilePath() const {
    return appContext().documentsDir + "/name.plist";
}

// Replaces placeArr from disk on every call. With no store, or no file yet, it becomes an empty
// list that later answers can extend and write.
void TerraboLayer::reading() {
    HistoryStore* store = appContext().historyStore;
    if (!store) {
        placeArr = std::make_unique<std::vector<std::string>>();
        return;
    }
    StringArrayFile file = store->readStringArray(saveFilePath());
    switch (file.state) {
    case StringArrayFile::State::Array:
        placeArr = std::make_unique<std::vector<std::string>>(std::move(file.items));
        break;
    case StringArrayFile::State::Missing:
        placeArr = std::make_unique<std::vector<std::string>>();
        break;
    case StringArrayFile::State::NotAnArray:
        // Absent, not empty: nothing is found in it and nothing is written over it.
        placeArr.reset();
        break;
    }
}

void TerraboLayer::callZoom() {
    commandBoard().autoZoomPending = 1;
}

// Passes callZoom to schedule under the key "callZoom" with 0.1 seconds; callZoom only raises the
// board's autoZoomPending flag.
void TerraboLayer::startAutoZoomTimer() {
    schedule(
        "callZoom", [this] { callZoom(); }, 0.1f);
}

// Shared by history hits and fresh answers. A rejected answer restarts the spin, drops the label
// and alerts. An accepted one sets the target, keeps its details in str for placeFlag, resets the
// zoom steps, and requests a turn followed by the auto zoom.
void TerraboLayer::evaluateAnswer(const std::string& answer) {
    const std::optional<FoundPlace> place = terrabo::evaluateAnswer(answer);
    if (!place) {
        commandBoard().spinOn = 1;
        removePlaceLabel();
        alert("Please enter a valid place");
        return;
    }
    CommandBoard& board = commandBoard();
    board.targetLat = place->latitude;
    board.targetLon = place->longitude;
    str = place->details;
    board.autoZoomSteps = 0;
    board.turnPending = 1;
    startAutoZoomTimer();
    placeFlag();
}

void TerraboLayer::textFieldDidEndEditing(TextField& field) {
    if (suggestions)
        suggestions->close();
    history = false;
    // Reloads the history so the search below sees the file as it is now.
    reading();
    if (&field != myText.get()) {
        alert("Please retry");
        return;
    }
    myText->endEditing(true);
    myText->removeFromSuperview();
    typing = true;
    result1 = field.text();
    // Every text is recorded in arr, even an empty one.
    arr->push_back(*result1);
    // An empty text is contained in every query, so it has to return before findInHistory, which
    // would otherwise answer with the first good pair.
    if (result1->empty()) {
        commandBoard().spinOn = 1;
        removePlaceLabel();
        return;
    }

    // A null placeArr (a file that is not an array) skips the history here and also blocks the
    // write below.
    if (placeArr) {
        if (std::optional<std::string> stored = findInHistory(*placeArr, *result1)) {
            logLine("From history ********");
            history = true;
            evaluateAnswer(*stored);
            return;
        }
    }

    if (!connected(appContext().lookupBase)) {
        commandBoard().spinOn = 1;
        removePlaceLabel();
        alert(kUnableToConnect);
        return;
    }

    logLine("From Web ********");
    const LookupRequest request = makeLookupRequest(appContext().lookupBase, *result1);
    logLine("%s", request.url.c_str());
    std::optional<std::string> body;
    if (appContext().http)
        body = appContext().http->post(request.url, request.body);
    // A missing body or one over 64 KiB only alerts; unlike the offline branch, it leaves spinOn
    // and the label as they are.
    if (!body || body->size() > kMaxAnswerBytes) {
        alert(kUnableToConnect);
        return;
    }
    const std::string answer = decodeAnswerText(*body);
    // Only places found are kept: a stored "not found" would answer every
    // later text it contains, long after the service could find it.
    if (placeArr && appContext().historyStore && terrabo::evaluateAnswer(answer)) {
        placeArr->push_back(*result1);
        placeArr->push_back(answer);
        // The whole list, with the new pair appended, goes to the same path that reading uses.
        appContext().historyStore->writeStringArrayAtomically(saveFilePath(), *placeArr);
    }
    // Evaluated again here, so an answer with no place still gets its alert even though it was not
    // stored.
    evaluateAnswer(answer);
}

} // namespace terrabo
