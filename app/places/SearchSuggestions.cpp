#include "app/places/SearchSuggestions.h"

#include "app/places/LookupRequest.h"

#include <algorithm>

namespace terrabo {
namespace {

size_t characters(const std::string& text) {
    // UTF-8: every byte but a continuation byte starts a character.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

SearchSuggestions::SearchSuggestions(SuggestionSource& source, SuggestionList& list,
                                     std::string base)
    : source_(source), list_(list), base_(std::move(base)) {
    source_.setAnswerHandler([this](const std::string& text, std::vector<std::string> labels) {
        answer(text, std::move(labels));
    });
}

SearchSuggestions::~SearchSuggestions() {
    source_.setAnswerHandler(nullptr);
    source_.cancelAll();
}

void SearchSuggestions::textChanged(const std::string& text) {
    if (closed_ || text == text_)
        return;
    text_ = text;
    if (characters(text) < kMinCharacters || blank(text)) {
        // Nothing to ask: the (empty) list for this text is already here.
        source_.cancelAll();
        answeredText_ = text;
        show({});
        return;
    }
    // The list of the text before stays until this one's arrives.
    source_.request(text, makeSuggestAddress(base_, text, kMaxShown));
}

void SearchSuggestions::answer(const std::string& text, std::vector<std::string> labels) {
    // An answer for an older text would show places for what is no longer typed.
    if (closed_ || text != text_)
        return;
    answeredText_ = text;
    if (labels.size() > static_cast<size_t>(kMaxShown))
        labels.resize(kMaxShown);
    show(std::move(labels));
}

void SearchSuggestions::show(std::vector<std::string> labels) {
    if (labels == shown_)
        return;
    shown_ = std::move(labels);
    list_.setLabels(shown_);
    list_.setHighlighted(-1);
}

bool SearchSuggestions::move(int step) {
    if (closed_ || shown_.empty())
        return false;
    const int count = static_cast<int>(shown_.size());
    const int at = list_.highlighted();
    // Down from nothing is the first row, up from nothing the last; past an
    // end there is no highlight, as in the field itself.
    int next = at < 0 ? (step > 0 ? 0 : count - 1) : at + step;
    if (next < 0 || next >= count)
        next = -1;
    list_.setHighlighted(next);
    return true;
}

std::optional<std::string> SearchSuggestions::highlightedLabel() const {
    return label(list_.highlighted());
}

std::optional<std::string> SearchSuggestions::label(int row) const {
    if (closed_ || row < 0 || row >= static_cast<int>(shown_.size()))
        return std::nullopt;
    return shown_[static_cast<size_t>(row)];
}

void SearchSuggestions::close() {
    if (closed_)
        return;
    closed_ = true;
    source_.cancelAll();
    shown_.clear();
    list_.setLabels({});
    list_.removeFromSuperview();
}

} // namespace terrabo
