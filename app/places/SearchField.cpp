// The search field: opened by the search button, closed by the return key or a
// touch on the scene; the end of editing hands the text to the lookup.
#include "app/AppContext.h"
#include "app/overlay/TerraboLayer.h"
#include "app/world/CommandBoard.h"
#include "engine/Menu.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace terrabo {
namespace {
constexpr Rect kSearchFieldFrame{110.0f, 16.0f, 170.0f, 40.0f};
// Under the field's pill, wide enough for a place, its region and country.
constexpr Rect kSuggestionListTop{24.0f, 40.0f, 272.0f, 0.0f};
} // namespace

void TerraboLayer::serAxn() {
    if (!typing)
        return;
    specifyStartLevel();
    typing = false;
}

void TerraboLayer::specifyStartLevel() {
    logLine("text");
    removePlaceLabel();
    hideFlag();
    commandBoard().spinOn = 0;
    commandBoard().camResetPending = 1;
    AppContext& app = appContext();
    if (!app.platform || !app.window)
        return;
    myText = app.platform->createTextField(kSearchFieldFrame);
    myText->setDelegate(this);
    myText->setPlaceholder("Type your search here");
    myText->setTextColor({0.0f, 0.0f, 0.0f, 1.0f});
    app.window->addSubview(*myText);
    openSuggestions();
    myText->becomeFirstResponder();
}

void TerraboLayer::openSuggestions() {
    AppContext& app = appContext();
    suggestions.reset();
    suggestionList.reset();
    if (!suggestionSource)
        suggestionSource = app.platform->createSuggestionSource();
    suggestionList = app.platform->createSuggestionList(kSuggestionListTop);
    if (!suggestionSource || !suggestionList)
        return;
    app.window->addSubview(*suggestionList);
    suggestionList->setLabels({});
    suggestionList->setPickHandler([this](int row) { pickSuggestion(row); });
    suggestions =
        std::make_unique<SearchSuggestions>(*suggestionSource, *suggestionList, app.lookupBase);
}

void TerraboLayer::textFieldDidChange(TextField& field) {
    if (suggestions && &field == myText.get())
        suggestions->textChanged(field.text());
}

bool TerraboLayer::textFieldArrow(TextField& field, int step) {
    return suggestions && &field == myText.get() && suggestions->move(step);
}

void TerraboLayer::pickSuggestion(int row) {
    if (!suggestions || !myText || !myText->isFirstResponder())
        return;
    const std::optional<std::string> label = suggestions->label(row);
    if (!label)
        return;
    myText->setText(*label);
    myText->resignFirstResponder();
}

bool TerraboLayer::textFieldShouldReturn(TextField& field) {
    if (suggestions && &field == myText.get())
        if (const std::optional<std::string> label = suggestions->highlightedLabel())
            field.setText(*label);
    logLine("textFieldShouldReturn");
    logLine("textFieldShouldReturn%s", field.description().c_str());
    if (myText)
        myText->resignFirstResponder();
    return true;
}

void TerraboLayer::closeSearchField() {
    if (!myText)
        return;
    // Giving up the focus ends an edit in progress, which runs the lookup first.
    myText->resignFirstResponder();
    if (myText)
        myText->endEditing(true);
    if (myText)
        myText->removeFromSuperview();
}

} // namespace terrabo
