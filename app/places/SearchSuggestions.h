#pragma once

#include "platform/Suggestions.h"

#include <optional>
#include <string>
#include <vector>

namespace terrabo {

// The list under the search field while it is edited: it asks for the places
// of the text as it changes, shows only the answer for the text still in the
// field, and lets the arrow keys or a tap choose one.
class SearchSuggestions {
  public:
    // Fewer characters than this ask for nothing.
    static constexpr size_t kMinCharacters = 2;
    static constexpr int kMaxShown = 6;

    // `base` is the lookup service's address.
    SearchSuggestions(SuggestionSource& source, SuggestionList& list, std::string base);
    ~SearchSuggestions();

    // The field's text, as it is now.
    void textChanged(const std::string& text);
    // Up (-1) or down (+1) the list; false when there is no list to move in.
    bool move(int step);
    std::optional<std::string> highlightedLabel() const;
    std::optional<std::string> label(int row) const;
    // Editing ended: the list goes, and answers still to come are dropped.
    void close();

    // Whether the list shown is the one for the text now in the field; once
    // closed, the empty list is final.
    bool answered() const { return closed_ || (answeredText_ && *answeredText_ == text_); }
    std::vector<std::string> shown() const { return shown_; }

  private:
    void answer(const std::string& text, std::vector<std::string> labels);
    void show(std::vector<std::string> labels);

    SuggestionSource& source_;
    SuggestionList& list_;
    std::string base_;
    std::string text_;
    std::optional<std::string> answeredText_ = std::string(); // an empty field has its empty list
    std::vector<std::string> shown_;
    bool closed_ = false;
};

} // namespace terrabo
