#pragma once

#include "backends/qt/widgets/QtViews.h"
#include "platform/Suggestions.h"

#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <vector>

namespace terrabo {

// Suggestion requests on Qt's own network access: the replies arrive through
// the event loop, so typing and frames never wait for them.
class QtSuggestionSource final : public SuggestionSource {
  public:
    QtSuggestionSource();
    ~QtSuggestionSource() override;

    void setAnswerHandler(Answer answer) override { answer_ = std::move(answer); }
    void request(const std::string& text, const std::string& url) override;
    void cancelAll() override;

  private:
    QNetworkAccessManager network_;
    std::vector<QPointer<QNetworkReply>> open_;
    Answer answer_;
};

// The labels under the search field, one row each, drawn like the field.
class QtSuggestionList final : public WidgetView<SuggestionList> {
  public:
    explicit QtSuggestionList(Rect frame);

    void setLabels(const std::vector<std::string>& labels) override;
    std::vector<std::string> labels() const override { return labels_; }
    void setHighlighted(int row) override;
    int highlighted() const override;
    void setPickHandler(std::function<void(int row)> pick) override { pick_ = std::move(pick); }
    Rect rowFrame(int row) const override;
    QListWidget* list() const { return static_cast<QListWidget*>(widget_.data()); }

  private:
    Rect top_; // where the list starts, and its width
    std::vector<std::string> labels_;
    std::function<void(int row)> pick_;
};

// The labels of a /suggest answer; nothing for anything else.
std::vector<std::string> suggestionLabels(const QByteArray& json);

} // namespace terrabo
