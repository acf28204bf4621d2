/*
 * Drives CurlHttpClient::post against StubHttpServer, a local server that sends a scripted reply,
 * hangs up or stays silent. Each test checks that post yields a body only for a complete 2xx reply
 * within the size and time limits, and nullopt for everything else. Each test builds its own
 * server and client; HttpLimits carries two durations and, optionally, a body-size cap. The last
 * two tests also inspect the raw request the stub recorded, to check escaping, the body and the
 * headers.
 */
#include "backends/curl/CurlHttpClient.h"
#include "StubHttpServer.h"
#include "app/places/LookupRequest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace terrabo {
namespace {

using test::StubHttpServer;
using namespace std::chrono_literals;

// Builds a complete HTTP/1.1 reply whose Content-Length matches the body; Connection: close ends
// the exchange after one reply, so a body shorter than declared can be detected as cut short.
std::string response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

struct ReplyCase {
    const char* what;
    std::string reply;
    // nullopt means post must report no answer, while an empty string is an answer with an empty
    // body.
    std::optional<std::string> answer;
};

class CurlReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CurlReply, OnlyTheBodyOfASuccessIsAnAnswer) {
    const ReplyCase& c = GetParam();
    StubHttpServer server(StubHttpServer::Mode::Answer, c.reply);
    // The 64-byte cap lets the limit cases use small bodies: 64 bytes still pass, 65 do not.
    CurlHttpClient client(HttpLimits{2000ms, 3000ms, 64});
    EXPECT_EQ(client.post(server.base() + "/zentra/decode.php?address=x", "b"), c.answer) << c.what;
}

// Only 200 and 204 give an answer here. Error, missing and redirect statuses give nullopt even
// with a body, so a redirect is not followed. The cut-short case declares 40 bytes but sends 4
// before closing.
INSTANTIATE_TEST_SUITE_P(
    Replies, CurlReply,
    ::testing::Values(
        ReplyCase{"found", response("200 OK", "48.85|2.35|Paris"), "48.85|2.35|Paris"},
        ReplyCase{"empty 200", response("200 OK", ""), ""},
        ReplyCase{"no content", response("204 No Content", ""), ""},
        ReplyCase{"server error page", response("500 Internal Server Error", "1|2|oops"),
                  std::nullopt},
        ReplyCase{"address too long", response("414 URI Too Long", "1|2|long"), std::nullopt},
        ReplyCase{"not found status", response("404 Not Found", ""), std::nullopt},
        ReplyCase{"redirect", response("302 Found", "1|2|moved"), std::nullopt},
        ReplyCase{"body at the limit", response("200 OK", std::string(64, 'x')),
                  std::string(64, 'x')},
        ReplyCase{"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n1|2|",
                  std::nullopt},
        ReplyCase{"body over the limit", response("200 OK", std::string(65, 'x')), std::nullopt},
        ReplyCase{"not HTTP at all", "garbage\r\n\r\n", std::nullopt}));

// Without HttpLimits the cap is 64 KiB: 65537 bytes give no answer, while the 65536 bytes of
// big.substr(1) come back whole.
TEST(CurlHttpClient, BodiesOverSixtyFourKibibytesAreNoAnswerByDefault) {
    const std::string big(64 * 1024 + 1, 'x');
    StubHttpServer server(StubHttpServer::Mode::Answer, response("200 OK", big));
    EXPECT_EQ(CurlHttpClient().post(server.base() + "/", "b"), std::nullopt);
    StubHttpServer fits(StubHttpServer::Mode::Answer, response("200 OK", big.substr(1)));
    EXPECT_EQ(CurlHttpClient().post(fits.base() + "/", "b"), big.substr(1));
}

TEST(CurlHttpClient, NoAnswerWhenTheServerHangsUpOrIsAbsent) {
    CurlHttpClient client(HttpLimits{2000ms, 3000ms});
    {
        StubHttpServer server(StubHttpServer::Mode::HangUp);
        EXPECT_EQ(client.post(server.base() + "/", "b"), std::nullopt);
    }
    // A port from closedPort gives a refused connection, and the reserved .invalid name never
    // resolves, so both fail before any HTTP exchange.
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/";
    EXPECT_EQ(client.post(refused, "b"), std::nullopt);
    EXPECT_EQ(client.post("http://host.invalid/", "b"), std::nullopt);
}

TEST(CurlHttpClient, ASilentServerTimesOut) {
    StubHttpServer server(StubHttpServer::Mode::Silent);
    CurlHttpClient client(HttpLimits{1000ms, 1000ms});
    const auto start = std::chrono::steady_clock::now();
    // Silent mode accepts the connection but never replies; with both limits at one second, the
    // wait must land between 900 ms and 3 s.
    EXPECT_EQ(client.post(server.base() + "/", "b"), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
}

TEST(CurlHttpClient, OnlyWebAddressesAreFetched) {
    QTemporaryDir dir;
    QFile file(dir.filePath("answer"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1|2|local file");
    file.close();
    CurlHttpClient client;
    // The file holds text shaped like an answer, so nullopt shows the file scheme itself is
    // refused, not the content.
    EXPECT_EQ(client.post("file://" + file.fileName().toStdString(), "b"), std::nullopt);
}

TEST(CurlHttpClient, HostilePlaceTextArrivesAsOneEscapedParameter) {
    StubHttpServer server(StubHttpServer::Mode::Answer, response("200 OK", "1|2|x"));
    CurlHttpClient client(HttpLimits{2000ms, 3000ms});
    const LookupRequest r = makeLookupRequest(server.base(), "a&b=c#d?e%f+g h/\xC3\xBC");
    ASSERT_EQ(client.post(r.url, r.body), "1|2|x");

    const std::string sent = server.lastRequest();
    // Every reserved character in the place text is percent-encoded, with space as %20 rather than
    // +, so the whole text reaches the server as the single address parameter.
    EXPECT_EQ(sent.substr(0, sent.find("\r\n")),
              "POST /zentra/decode.php?address=a%26b%3Dc%23d%3Fe%25f%2Bg%20h%2F%C3%BC HTTP/1.1");
    // makeLookupRequest sets the POST body to the URL itself, so everything after the blank line
    // must equal it.
    EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), r.url);
}

TEST(CurlHttpClient, LongBodyIsSentWithoutWaitingForContinue) {
    StubHttpServer server(StubHttpServer::Mode::Answer, response("200 OK", "1|2|x"));
    CurlHttpClient client(HttpLimits{2000ms, 3000ms});
    // 3000 characters make a body large enough that libcurl would by default send Expect:
    // 100-continue and pause for a reply the stub never sends. The 500 ms bound and the absent
    // Expect header show the body goes out at once.
    const LookupRequest r = makeLookupRequest(server.base(), std::string(3000, 'a'));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.post(r.url, r.body), "1|2|x");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(server.lastRequest().find("Expect:"), std::string::npos);
    EXPECT_EQ(server.lastRequest().substr(server.lastRequest().find("\r\n\r\n") + 4), r.url);
}

} // namespace
} // namespace terrabo
