#include "backends/linux/BundledServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace terrabo {
namespace {

// Only plain http with a loopback host counts. A port past 65535 or with non-digits is refused,
// and a missing port gives 80. Any path or query is ignored when taking out the host and port.
TEST(BundledServer, KnowsLoopbackAddressesAndMovesThem) {
    const struct {
        const char* address;
        bool loopback;
        const char* host;
        int port;
    } cases[] = {
        {"http://127.0.0.1:8765", true, "127.0.0.1", 8765},
        {"http://127.0.0.1:8765/apps", true, "127.0.0.1", 8765},
        {"http://localhost/x?y", true, "localhost", 80},
        {"http://127.1.2.3:1", true, "127.1.2.3", 1},
        {"http://example.test:8765", false, "", 0},
        {"https://127.0.0.1:8765", false, "", 0},
        {"http://127.0.0.1:99999", false, "", 0},
        {"http://127.0.0.1:87a", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = 0;
        // Host and port are compared only for loopback cases, so refused cases never depend on
        // what the parser leaves in them.
        EXPECT_EQ(loopbackHostAndPort(c.address, host, port), c.loopback) << c.address;
        if (c.loopback) {
            EXPECT_EQ(host, c.host) << c.address;
            EXPECT_EQ(port, c.port) << c.address;
        }
    }
    // The path survives while scheme, host and port come from the new origin. With no path, the
    // result is just the new origin.
    EXPECT_EQ(withOrigin("http://127.0.0.1:8765/apps", "http://127.0.0.1:4711"),
              "http://127.0.0.1:4711/apps");
    EXPECT_EQ(withOrigin("http://127.0.0.1:8765", "http://127.0.0.1:4711"),
              "http://127.0.0.1:4711");
}

// Something else on a port: it answers any request with a page of its own.
class OtherServer {
  public:
    OtherServer() {
        // The value-initialised address leaves the port at 0, so the kernel picks a free one, and
        // getsockname reads it back.
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            const int client = accept(fd_, nullptr, nullptr);
            // If the destructor runs before any client connects, accept fails and the thread just
            // ends.
            if (client < 0)
                return;
            // The request is read and thrown away unparsed; the answer is written without its
            // trailing NUL (sizeof - 1).
            char buffer[256];
            (void)!read(client, buffer, sizeof buffer);
            const char answer[] = "HTTP/1.0 200 OK\r\n\r\nwelcome to something else";
            (void)!write(client, answer, sizeof answer - 1);
            close(client);
        });
    }
    // Shutting the socket down before close wakes a thread blocked in accept, so join can return.
    ~OtherServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
    std::thread thread_;
};

TEST(BundledServer, StartsOnAFreePortAnswersAndStopsWithItsOwner) {
    // With the runtime directory redirected, the log is expected at runtime +
    // "/terrabo/server.log".
    const std::string runtime = ::testing::TempDir() + "bundled-runtime";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string error;
    auto server = BundledServer::start(TERRABO_SERVER_PROGRAM, error);
    ASSERT_TRUE(server) << error;
    const int port = server->port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(server->logPath(), runtime + "/terrabo/server.log");
    EXPECT_TRUE(terraboServerAnswers("127.0.0.1", port));
    // Dropping the only owner must stop the process, so the same port stops answering.
    server.reset();
    EXPECT_FALSE(terraboServerAnswers("127.0.0.1", port));
}

TEST(BundledServer, TellsOtherServersAndFailuresApart) {
    {
        // The inner scope runs OtherServer's destructor, which joins its thread, before the
        // remaining checks.
        OtherServer other;
        EXPECT_FALSE(terraboServerAnswers("127.0.0.1", other.port()));
    }
    EXPECT_FALSE(terraboServerAnswers("127.0.0.1", 1)) << "nothing listens";
    EXPECT_FALSE(terraboServerAnswers("not a host", 8765));

    std::string error;
    // The same error string is reused: an empty path must report "not found", and /bin/false,
    // which exits at once, must report "stopped at start".
    EXPECT_FALSE(BundledServer::start("", error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_FALSE(BundledServer::start("/bin/false", error));
    EXPECT_NE(error.find("stopped at start"), std::string::npos) << error;
}

} // namespace
} // namespace terrabo
