// The list under the search field: what it asks for, which answers it shows,
// and how the keys move through it.
#include "app/places/SearchSuggestions.h"

#include <gtest/gtest.h>

namespace terrabo {
namespace {

// Records every text and address asked for and every cancel, and lets a test deliver an answer
// through the handler the suggestions installed. Delivering does nothing once that handler is
// cleared.
class FakeSource final : public SuggestionSource {
  public:
    void setAnswerHandler(Answer answer) override { answer_ = std::move(answer); }
    void request(const std::string& text, const std::string& url) override {
        asked.push_back(text);
        urls.push_back(url);
    }
    void cancelAll() override { ++cancels; }
    void answer(const std::string& text, std::vector<std::string> labels) {
        if (answer_)
            answer_(text, std::move(labels));
    }
    bool hasHandler() const { return static_cast<bool>(answer_); }

    std::vector<std::string> asked, urls;
    int cancels = 0;

  private:
    Answer answer_;
};

// Keeps only what the tests read back: the labels, the highlighted row (-1 before any) and whether
// the list is still in a window.
class FakeList final : public SuggestionList {
  public:
    Rect frame() const override { return {}; }
    void setFrame(Rect) override {}
    void addSubview(View&) override {}
    void removeFromSuperview() override { inWindow = false; }
    bool hasSuperview() const override { return inWindow; }
    void setLabels(const std::vector<std::string>& l) override { labels_ = l; }
    std::vector<std::string> labels() const override { return labels_; }
    void setHighlighted(int row) override { row_ = row; }
    int highlighted() const override { return row_; }
    void setPickHandler(std::function<void(int)>) override {}
    Rect rowFrame(int) const override { return {}; }

    bool inWindow = true;

  private:
    std::vector<std::string> labels_;
    int row_ = -1;
};

struct SuggestionsTest : ::testing::Test {
    FakeSource source;
    FakeList list;
    // The base ends in a slash; the suggest address checked in the first test shows it is not
    // doubled.
    SearchSuggestions suggestions{source, list, "http://127.0.0.1:8765/"};
};

// Empty text, one character, one character of two UTF-8 bytes and two spaces are all too short to
// ask about, and with nothing pending answered() is true. A request's address is the base,
// suggest?q= with the escaped text, and a limit of 6.
TEST_F(SuggestionsTest, AsksFromTwoCharactersOnWithTheEscapedText) {
    for (const char* text : {"", "P", "é", "  "})
        suggestions.textChanged(text);
    EXPECT_TRUE(source.asked.empty());
    EXPECT_TRUE(suggestions.answered()); // nothing to wait for
    suggestions.textChanged("Pa");
    suggestions.textChanged("Zü");
    suggestions.textChanged("Zü"); // unchanged: not asked again
    suggestions.textChanged("San Fr&x=1");
    EXPECT_EQ(source.asked, (std::vector<std::string>{"Pa", "Zü", "San Fr&x=1"}));
    EXPECT_EQ(source.urls.back(), "http://127.0.0.1:8765/suggest?q=San%20Fr%26x%3D1&limit=6");
    EXPECT_FALSE(suggestions.answered());
}

// Only the answer for the newest text is shown. An answer for older text is dropped and leaves
// answered() false. A shown answer is cut to its first six labels.
TEST_F(SuggestionsTest, ShowsOnlyTheAnswerForTheTextStillInTheField) {
    suggestions.textChanged("Pa");
    suggestions.textChanged("Par");
    source.answer("Pa", {"Panama"}); // late: dropped
    EXPECT_TRUE(list.labels().empty());
    EXPECT_FALSE(suggestions.answered());
    source.answer("Par", {"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_TRUE(suggestions.answered());
    EXPECT_EQ(list.labels(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(suggestions.shown(), list.labels());
    // Typing on keeps the list until the next answer; an empty answer
    // (a failure too) takes it away.
    suggestions.textChanged("Parx");
    EXPECT_EQ(list.labels().size(), 6u);
    source.answer("Parx", {});
    EXPECT_TRUE(list.labels().empty());
    EXPECT_TRUE(suggestions.answered());
    // Back under two characters: no list, nothing asked.
    suggestions.textChanged("Pa");
    source.answer("Pa", {"Panama"});
    suggestions.textChanged("P");
    EXPECT_TRUE(list.labels().empty());
}

// move goes past either end to no highlight (-1). From -1, a step down goes to row 0 and a step up
// to the last row, as the table traces for three rows. It returns false only when there is no
// list, so the field handles the key itself.
TEST_F(SuggestionsTest, ArrowsMoveTheHighlightAndFallOffTheEnds) {
    EXPECT_FALSE(suggestions.move(1)); // no list: the field keeps the key
    suggestions.textChanged("Spr");
    source.answer("Spr", {"A", "B", "C"});
    const struct {
        int step;
        int row;
    } steps[] = {{1, 0}, {1, 1}, {1, 2}, {1, -1}, {-1, 2}, {-1, 1}, {-1, 0}, {-1, -1}};
    for (const auto& s : steps) {
        EXPECT_TRUE(suggestions.move(s.step));
        EXPECT_EQ(list.highlighted(), s.row);
    }
    EXPECT_EQ(suggestions.highlightedLabel(), std::nullopt);
    suggestions.move(1);
    suggestions.move(1);
    EXPECT_EQ(suggestions.highlightedLabel(), "B");
    // A new answer starts without a highlight.
    suggestions.textChanged("Spri");
    source.answer("Spri", {"X", "Y"});
    EXPECT_EQ(suggestions.highlightedLabel(), std::nullopt);
    EXPECT_EQ(suggestions.label(1), "Y");
    EXPECT_EQ(suggestions.label(2), std::nullopt);
    EXPECT_EQ(suggestions.label(-1), std::nullopt);
}

// After close the list is out of its window and empty, and open requests are cancelled. Later
// answers are dropped, the keys go back to the field, and new text asks nothing, so the last text
// asked stays "Londo".
TEST_F(SuggestionsTest, ClosingTakesTheListAwayAndDropsWhatStillComes) {
    suggestions.textChanged("Lond");
    source.answer("Lond", {"London"});
    suggestions.textChanged("Londo");
    EXPECT_FALSE(suggestions.answered());
    suggestions.close();
    EXPECT_TRUE(suggestions.answered()); // nothing more to wait for
    EXPECT_FALSE(list.inWindow);
    EXPECT_TRUE(list.labels().empty());
    EXPECT_GE(source.cancels, 1);
    source.answer("Londo", {"London"});
    EXPECT_TRUE(list.labels().empty());
    EXPECT_FALSE(suggestions.move(1));
    EXPECT_EQ(suggestions.label(0), std::nullopt);
    suggestions.textChanged("Paris");
    EXPECT_EQ(source.asked.back(), "Londo");
}

// The destructor clears the source's answer handler, so an answer that arrives afterwards calls
// nothing.
TEST(SearchSuggestions, LetsGoOfTheSourceWhenDestroyed) {
    FakeSource source;
    FakeList list;
    {
        SearchSuggestions suggestions(source, list, "http://h");
        EXPECT_TRUE(source.hasHandler());
    }
    EXPECT_FALSE(source.hasHandler());
    source.answer("Pa", {"Panama"}); // nothing left to call
}

} // namespace
} // namespace terrabo
