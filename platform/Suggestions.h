#pragma once

#include "platform/View.h"

#include <functional>
#include <string>
#include <vector>

namespace terrabo {

// Place labels for a text still being typed, asked of the lookup service in
// the background: nothing waits for them.
class SuggestionSource {
  public:
    // The labels for `text`, best first; called later on the user-interface
    // thread. A request that failed answers with none.
    using Answer = std::function<void(const std::string& text, std::vector<std::string> labels)>;

    virtual ~SuggestionSource() = default;
    virtual void setAnswerHandler(Answer answer) = 0;
    // Asks `url` for the labels of `text`; requests still open stay open,
    // and their answers come in whatever order they arrive.
    virtual void request(const std::string& text, const std::string& url) = 0;
    // Drops every open request: no answer comes for them.
    virtual void cancelAll() = 0;
};

// The list of labels shown under the search field; one of them may be
// highlighted, and a tap on one picks it.
class SuggestionList : public View {
  public:
    virtual void setLabels(const std::vector<std::string>& labels) = 0;
    virtual std::vector<std::string> labels() const = 0;
    // -1: none.
    virtual void setHighlighted(int row) = 0;
    virtual int highlighted() const = 0;
    virtual void setPickHandler(std::function<void(int row)> pick) = 0;
    // Where a row lies, in window points: for scripted taps.
    virtual Rect rowFrame(int row) const = 0;
};

} // namespace terrabo
