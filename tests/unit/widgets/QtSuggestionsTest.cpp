// The suggestion requests on Qt's network access, against a small local
// server, and the list widget under the field.
#include "backends/qt/widgets/QtSuggestions.h"
#include "../ui/QtApp.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace terrabo {
namespace {

// Only the non-empty "label" strings of the array's objects are kept, in order: an object with no
// label, an empty label or a bare number is skipped, so five entries give two labels.
TEST(SuggestionLabels, ReadsTheLabelsOfAnArrayAndNothingElse) {
    EXPECT_EQ(
        suggestionLabels(R"([{"label": "Paris, Île-de-France, France", "lat": 1},
                                  {"name": "no label"}, {"label": ""}, 3,
                                  {"label": "Paris, Texas, United States"}])"),
        (std::vector<std::string>{"Paris, Île-de-France, France", "Paris, Texas, United States"}));
    // Malformed JSON, an object instead of an array, and an empty array all give an empty list
    // rather than an error.
    for (const char* other : {"", "[", "{\"label\": \"x\"}", "N|N|N", "[]"})
        EXPECT_TRUE(suggestionLabels(other).empty()) << other;
}

// Answers each request with the body kept for its query text, after a
// delay kept for it too; "500" answers with that status.
class StubServer {
  public:
    // Listening on a port the system picks keeps tests from clashing on a fixed one; base() reads
    // that port back.
    StubServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // The loop drains every pending connection, not just one, each time the signal fires.
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    std::map<std::string, std::pair<int, QByteArray>> answers; // q -> (delay ms, body)

  private:
    // This assumes the request line arrives in the first readyRead. The text runs from "q=" to the
    // next space, so "GET /suggest?q=Par HTTP/1.1" gives "Par".
    void answer(QTcpSocket* s) {
        const QByteArray head = s->readAll();
        const int q = head.indexOf("q=") + 2;
        const std::string text = head.mid(q, head.indexOf(' ', q) - q).toStdString();
        // operator[] adds a zero delay and an empty body for an unknown text, so such a query gets
        // an immediate empty 200 reply.
        const auto [delay, body] = answers[text];
        // The body "500" is a marker: it is still sent as the body, but with an error status.
        const QByteArray status = body == "500" ? "500 Internal Server Error" : "200 OK";
        const QByteArray reply = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\n" +
                                 "Content-Length: " + QByteArray::number(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
        // Each reply waits on its own timer, so replies can arrive in a different order from their
        // requests. Closing after the write ends each exchange, matching the Connection: close
        // header.
        QTimer::singleShot(delay, s, [s, reply] {
            s->write(reply);
            s->disconnectFromHost();
        });
    }
    QTcpServer server_;
};

class SuggestionSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every answer, successful or failed, is stored with the text it was requested for, in
        // arrival order.
        source.setAnswerHandler([this](const std::string& text, std::vector<std::string> labels) {
            answers.emplace_back(text, std::move(labels));
        });
    }
    void request(const std::string& text) {
        source.request(text, stub.base() + "/suggest?q=" + text);
    }
    // Spins the event loop in 20 ms slices until count answers arrive or ms run out. A timeout
    // returns silently, so callers check the count themselves.
    void waitFor(size_t count, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (answers.size() < count && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Declared first so the application exists before the server and the source are built.
    QApplication& app = test::qtApp();
    StubServer stub;
    QtSuggestionSource source;
    std::vector<std::pair<std::string, std::vector<std::string>>> answers;
};

// "Pa" waits 100 ms, so its answer arrives after the later "Par". Keying by text shows each answer
// is paired with its own request, not with arrival order.
TEST_F(SuggestionSourceTest, EachAnswerComesWithItsOwnText) {
    stub.answers["Pa"] = {100, R"([{"label": "Panama"}])"};
    stub.answers["Par"] = {0, R"([{"label": "Paris"}])"};
    stub.answers["Pari"] = {0, "500"};
    request("Pa");
    request("Par");
    request("Pari");
    waitFor(3);
    ASSERT_EQ(answers.size(), 3u);
    std::map<std::string, std::vector<std::string>> byText(answers.begin(), answers.end());
    EXPECT_EQ(byText["Par"], std::vector<std::string>{"Paris"});
    EXPECT_EQ(byText["Pa"], std::vector<std::string>{"Panama"});
    EXPECT_TRUE(byText["Pari"].empty()); // a failure answers with nothing
}

// The 200 ms delay gives the cancel time to land before any reply. Waiting up to 600 ms gives a
// stray answer room to appear.
TEST_F(SuggestionSourceTest, CancelledRequestsNeverAnswer) {
    stub.answers["Lo"] = {200, R"([{"label": "London"}])"};
    request("Lo");
    source.cancelAll();
    waitFor(1, 600);
    EXPECT_TRUE(answers.empty());
}

// Binding a port and then closing it leaves nothing listening there, so the connection is refused;
// the answer must still come, empty, under "Pa".
TEST_F(SuggestionSourceTest, NoServerAnswersWithNothing) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/suggest?q=Pa";
    closed.close();
    source.request("Pa", url);
    waitFor(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, "Pa");
    EXPECT_TRUE(answers[0].second.empty());
}

TEST(QtSuggestionList, ShowsOneRowPerLabelAndHidesWhenEmpty) {
    QApplication& app = test::qtApp();
    (void)app;
    QWidget parent;
    // The height starts at zero; the frame check further down shows it grows to hold the rows.
    QtSuggestionList list({24, 40, 272, 0});
    // Inside a shown parent, isVisible reflects the list's own shown or hidden state.
    list.widget()->setParent(&parent);
    parent.show();
    list.setLabels({"A", "B", "C"});
    EXPECT_TRUE(list.widget()->isVisible());
    EXPECT_EQ(list.list()->count(), 3);
    // Rows are stacked without gaps: the second begins one row height below the first.
    EXPECT_FLOAT_EQ(list.rowFrame(1).y - list.rowFrame(0).y, list.rowFrame(1).height);
    EXPECT_GE(list.frame().height, 3 * list.rowFrame(0).height);
    list.setHighlighted(2);
    EXPECT_EQ(list.highlighted(), 2);
    // -1 means that no row is highlighted.
    list.setHighlighted(-1);
    EXPECT_EQ(list.highlighted(), -1);
    list.setLabels({});
    EXPECT_FALSE(list.widget()->isVisible());
    EXPECT_EQ(list.widget()->focusPolicy(), Qt::NoFocus); // a tap leaves the field its keyboard
}

} // namespace
} // namespace terrabo
