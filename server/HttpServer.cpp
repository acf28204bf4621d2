// Beast speaks std::string_view, as the rest of the server does.
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include "server/HttpServer.h"

#include "server/MapAssets.h"
#include "server/PercentCoding.h"
#include "server/RequestLog.h"
#include "server/WorkerPool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace terrabo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Content type of the server's own plain replies: errors, refusals, health and method checks.
constexpr const char* kText = "text/plain; charset=utf-8";

// True for any byte below 0x20 other than tab, and for DEL; bytes of 0x80 and above pass, so UTF-8
// text in a target or field is not flagged.
bool hasControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\t') || b == 0x7F;
    });
}

// Request targets come from anyone: no control bytes reach the log.
std::string printable(std::string_view text, size_t limit) {
    // Keeps bytes from 0x21 to 0x7E except backslash and double quote, which would break the
    // quoted field of the log line; every other byte, space included, becomes \xHH, so "a b" gives
    // "a\x20b". At most limit input bytes are read, so the output may reach four times limit plus
    // the "..." marking the cut.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c > 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    if (text.size() > limit)
        out += "...";
    return out;
}

// The methods HTTP/1.1 names; any other is a malformed request.
bool knownMethod(http::verb method) {
    switch (method) {
    case http::verb::get:
    case http::verb::head:
    case http::verb::post:
    case http::verb::put:
    case http::verb::delete_:
    case http::verb::connect:
    case http::verb::options:
    case http::verb::trace:
    case http::verb::patch:
        return true;
    // Any other verb Beast parses, and an unrecognised one, ends here, and answer turns it away
    // with 400.
    default:
        return false;
    }
}

// The body names the status so no error reply is empty: 404 gives "error 404\n".
HttpReply errorReply(int status) {
    return {status, kText, "error " + std::to_string(status) + "\n"};
}

// Method and target from the raw request line, for the log of a request the
// parser turned away.
std::pair<std::string_view, std::string_view> rawRequestLine(std::string_view raw) {
    // Only the first line is kept. For "GET /x HTTP/1.1\r\n" the method ends at the first space,
    // one space is skipped and the target runs to the next space, giving "GET" and "/x"; a line
    // with no space gives the whole line as method and an empty target.
    raw = raw.substr(0, std::min(raw.find('\n'), raw.size()));
    const size_t methodEnd = std::min(raw.find(' '), raw.size());
    std::string_view rest = raw.substr(methodEnd);
    rest.remove_prefix(std::min<size_t>(1, rest.size()));
    const size_t targetEnd = std::min(rest.find(' '), rest.size());
    return {raw.substr(0, methodEnd), rest.substr(0, targetEnd)};
}

// Shared by the acceptor and every connection: service and settings are only read, metrics and the
// two atomics are touched from every loop, while acceptor, accepting, retryTimer and nextLoop are
// used only by handlers on the first loop.
struct ServerState {
    ServerState(const Service& s, ServerSettings set) : service(s), settings(set) {
        // The loop count is initialThreads held within 1 and max(maxThreads, 1): initialThreads 0
        // gives 1 loop, and initialThreads 8 with maxThreads 4 gives 4.
        const size_t loopCount = std::clamp<size_t>(settings.initialThreads, 1,
                                                    std::max<size_t>(settings.maxThreads, 1));
        for (size_t i = 0; i < loopCount; ++i) {
            // One thread per loop: the loops need no locks of their own.
            loops.push_back(std::make_unique<asio::io_context>(1));
            // A work guard keeps a loop's run() from returning while it has nothing queued; only
            // stop() ends it.
            guards.emplace_back(asio::make_work_guard(*loops.back()));
        }
        // The acceptor and the retry timer belong to the first loop, which run() drives on the
        // calling thread.
        acceptor.emplace(*loops.front());
        retryTimer.emplace(*loops.front());
    }

    HttpReply answer(const http::request<http::string_body>& req) const;
    void acceptNext();
    void logRequest(const std::string& remote, std::string_view method, std::string_view target,
                    int status, size_t bytes, const char* took);

    const Service& service;
    const ServerSettings settings;
    // Declared before the loops: connections still open when the loops go
    // count themselves out here.
    Metrics metrics;
    // Null unless logRequests was set; every caller checks it before logging.
    std::unique_ptr<RequestLog> log;
    // Live connections: raised in the accept handler when one is admitted, lowered in ~Connection.
    std::atomic<size_t> connections{0};
    // Once set, the accept chain stops re-arming and every reply closes its connection instead of
    // keeping it alive.
    std::atomic<bool> stopRequested{false};
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::optional<tcp::acceptor> acceptor;
    std::optional<tcp::socket> accepting;
    std::optional<asio::steady_timer> retryTimer;
    // Round-robin counter choosing the loop of the next accepted socket.
    size_t nextLoop = 0;
};

// One client connection, living on one loop. Requests are read whole (head
// and body) under one deadline, so a client that trickles bytes loses its
// connection however often it sends; pipelined requests wait in the buffer
// and are answered in order.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    // The buffer's upper bound is maxHeaderBytes + 4096; a request head that overflows it fails
    // with buffer_overflow, which refuse answers with 431 like header_limit.
    Connection(ServerState& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)),
          buffer_(server.settings.maxHeaderBytes + 4096) {
        server_.metrics.connectionOpened();
    }
    // Runs when the last handler holding shared_from_this() lets go, so the close count and the
    // connection count fall once for every connection that was admitted.
    ~Connection() {
        server_.metrics.connectionClosed();
        --server_.connections;
    }

    // No-delay keeps small replies from waiting on Nagle's algorithm; the peer address is looked
    // up only when logging, and "-" stands in when the peer has already gone.
    void start() {
        beast::error_code ec;
        stream_.socket().set_option(tcp::no_delay(true), ec);
        if (server_.log) {
            const auto peer = stream_.socket().remote_endpoint(ec);
            remote_ = ec ? std::string("-") : peer.address().to_string();
        }
        readRequest();
    }

  private:
    // A fresh parser per request, since a Beast parser holds one message; buffer_ is kept, so
    // bytes of a pipelined next request carry over. The deadline set here covers head and body
    // alike, as readBody sets none.
    void readRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(server_.settings.maxHeaderBytes));
        parser_->body_limit(server_.settings.maxBodyBytes);
        stream_.expires_after(std::chrono::seconds(server_.settings.timeoutSeconds));
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->onHead(ec); });
    }

    // Requests without a body are complete here; a client that announced a
    // body with "Expect: 100-continue" is told to send it.
    void onHead(beast::error_code ec) {
        // A parser done after the head means a request without a body; an error also goes to
        // onRead, which passes it to refuse.
        if (ec || parser_->is_done()) {
            onRead(ec);
            return;
        }
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            // continue_ is a member because the message must outlive the asynchronous write; if
            // that write fails nothing more is queued and the connection ends with its last
            // handler.
            continue_ = {http::status::continue_, parser_->get().version()};
            http::async_write(stream_, continue_,
                              [self = shared_from_this()](beast::error_code writeEc, size_t) {
                                  if (!writeEc)
                                      self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) {
            refuse(ec);
            return;
        }
        // Set only for requests that parsed; onWritten takes the default time point to mean a
        // refusal.
        started_ = Clock::now();
        const auto& req = parser_->get();
        HttpReply reply = server_.answer(req);
        method_.assign(req.method_string());
        target_.assign(req.target());
        // Keep-alive only when the client asked and no stop is pending; HEAD gets the GET reply's
        // headers and length without its bytes, in the request's HTTP version.
        respond(std::move(reply), req.keep_alive() && !server_.stopRequested,
                req.method() == http::verb::head, req.version());
    }

    // A request the parser could not take: answered with its status when
    // it was malformed or too large, dropped in silence when the client
    // went away or ran out of time.
    void refuse(beast::error_code ec) {
        // Defaults to 400. A head over its limit or the buffer gives 431, a body over its limit
        // 413; a client gone or out of time returns with nothing written, so the Connection is
        // freed when this handler returns.
        int status = 400;
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            status = 431;
        else if (ec == http::error::body_limit)
            status = 413;
        else if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
                 ec == beast::error::timeout || ec == asio::error::operation_aborted ||
                 ec == asio::error::connection_reset || ec == asio::error::eof ||
                 ec == asio::error::broken_pipe)
            return;
        // With the head parsed, method and target come from the parser; otherwise from the raw
        // bytes still in buffer_, which begin with the request line.
        if (parser_->is_header_done()) {
            method_.assign(parser_->get().method_string());
            target_.assign(parser_->get().target());
        } else {
            const std::string_view raw(static_cast<const char*>(buffer_.data().data()),
                                       buffer_.size());
            const auto [method, target] = rawRequestLine(raw);
            method_.assign(method);
            target_.assign(target);
        }
        // A zero start time marks the refusal for onWritten; refusals always close and answer as
        // HTTP/1.1, since no version may have been read.
        started_ = {};
        respond(errorReply(status), false, false, 11); // HTTP/1.1
    }

    // response_ is a member so it outlives the asynchronous write. For HEAD, Content-Length is set
    // to the length the body would have and no body is sent; otherwise prepare_payload sets it
    // from the body. The write gets a fresh deadline.
    void respond(HttpReply reply, bool keepAlive, bool head, unsigned version) {
        status_ = reply.status;
        bodyBytes_ = reply.body.size();
        // Cleared because one response object serves every request of a keep-alive connection; old
        // fields would otherwise leak into the new reply.
        response_ = {};
        response_.version(version);
        response_.result(static_cast<unsigned>(reply.status));
        response_.set(http::field::content_type, reply.contentType);
        if (!reply.contentEncoding.empty())
            response_.set(http::field::content_encoding, reply.contentEncoding);
        if (reply.varies)
            response_.set(http::field::vary, "Accept-Encoding");
        if (!reply.cacheControl.empty())
            response_.set(http::field::cache_control, reply.cacheControl);
        response_.keep_alive(keepAlive);
        if (head) {
            response_.content_length(reply.body.size());
        } else {
            response_.body() = std::move(reply.body);
            response_.prepare_payload();
        }
        stream_.expires_after(std::chrono::seconds(server_.settings.timeoutSeconds));
        http::async_write(stream_, response_,
                          [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
                              self->onWritten(ec, keepAlive);
                          });
    }

    // Metrics and the log line are written even when the write failed; an error then ends the
    // connection with no further read. A kept-alive connection reads on from buffer_, where a
    // pipelined request may already wait.
    void onWritten(beast::error_code ec, bool keepAlive) {
        const bool parsed = started_ != Clock::time_point();
        char took[32] = "-";
        if (parsed) {
            const std::chrono::duration<double> seconds = Clock::now() - started_;
            server_.metrics.record(targetPath(target_), status_, seconds.count());
            std::snprintf(took, sizeof took, "%.2fms", seconds.count() * 1000);
        } else {
            server_.metrics.record(targetPath(target_), status_, 0);
        }
        if (server_.log)
            server_.logRequest(remote_, method_, target_, status_, bodyBytes_, took);
        if (ec)
            return;
        if (keepAlive) {
            readRequest();
            return;
        }
        // A request read whole: only the sending side is shut, and the socket closes when the
        // Connection is destroyed. A refused one may have unread bytes, so it lingers.
        if (parsed) {
            stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
            return;
        }
        lingerThenClose();
    }

    // After refusing a request that was not read to its end, the rest of it
    // is read and dropped for a while before closing: closing on unread bytes
    // would reset the connection and could take the refusal with it.
    void lingerThenClose() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // The drain stops at 2 seconds or at 4 MiB read (4u << 20 = 4194304 bytes), whichever
        // comes first; the timeout error ends the chain of reads.
        stream_.expires_after(std::chrono::seconds(2));
        drained_ = 0;
        drainMore();
    }

    void drainMore() {
        // The bytes are never looked at, so one buffer per thread serves every connection draining
        // on that loop.
        static thread_local char discard[16384];
        stream_.async_read_some(asio::buffer(discard),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->drained_ += n;
                                    if (!ec && self->drained_ < (4u << 20))
                                        self->drainMore();
                                });
    }

    ServerState& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    http::response<http::empty_body> continue_;
    std::string remote_;
    std::string method_;
    std::string target_;
    Clock::time_point started_;
    int status_ = 0;
    size_t bodyBytes_ = 0;
    size_t drained_ = 0;
};

// Checks run in a fixed order: method, each field's length, field count, target length, then
// control bytes. A field both too long and holding a control byte gives 431, not 400; with
// maxHeaderFields 100, a request with 101 fields gets 431.
HttpReply ServerState::answer(const http::request<http::string_body>& req) const {
    if (!knownMethod(req.method()))
        return errorReply(400);
    const std::string_view target = req.target();
    // Nothing legitimate sends control bytes, or lines this long.
    bool clean = !hasControlBytes(target);
    size_t fields = 0;
    for (const auto& field : req) {
        ++fields;
        // Name and value lengths are summed, with no separator counted, and compared with
        // maxLineBytes.
        if (field.name_string().size() + field.value().size() > settings.maxLineBytes)
            return errorReply(431);
        clean = clean && !hasControlBytes(field.name_string()) && !hasControlBytes(field.value());
    }
    if (fields > settings.maxHeaderFields)
        return errorReply(431);
    if (target.size() > settings.maxLineBytes)
        return errorReply(414);
    if (!clean)
        return {400, kText, "bad request\n"};

    const std::string_view path = targetPath(target);
    const std::string_view method = req.method_string();
    // Health and metrics are answered here without reaching the service; any method but GET and
    // HEAD gets 405.
    if (path == "/healthz" || path == "/metrics") {
        if (method != "GET" && method != "HEAD")
            return {405, kText, "method not allowed\n"};
        // The index is loaded before the server is made, so serving at all
        // means ready.
        if (path == "/healthz")
            return {200, kText, "ok\n"};
        // Content type of the Prometheus text format; metrics.render() supplies the body.
        return {200, "text/plain; version=0.0.4; charset=utf-8", metrics.render()};
    }
    // An exception from the service becomes a 500 reply instead of unwinding through the loop
    // thread. Gzip is offered only when Accept-Encoding is present and acceptsGzip accepts its
    // value.
    try {
        const auto encodings = req.find(http::field::accept_encoding);
        return service.handle(method, target,
                              encodings != req.end() && acceptsGzip(encodings->value()));
    } catch (const std::exception&) {
        return {500, kText, "internal error\n"};
    }
}

// Each field goes through printable with its own limit, so the quoted field holds no raw quote. A
// longer line is cut to 1023 bytes: snprintf returns the length it would have written, so n is
// capped to what the buffer holds, and the newline is lost then.
void ServerState::logRequest(const std::string& remote, std::string_view method,
                             std::string_view target, int status, size_t bytes, const char* took) {
    char line[1024];
    const int n = std::snprintf(line, sizeof line, "%s \"%s %s\" %d %zu %s\n",
                                printable(remote, 64).c_str(), printable(method, 16).c_str(),
                                printable(target, 600).c_str(), status, bytes, took);
    if (n > 0)
        log->add(std::string_view(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1)));
}

// Each accept re-arms itself, so at most one is pending at a time; its handler runs on the first
// loop. With 3 loops, sockets go to loops 0, 1, 2, 0 and so on.
void ServerState::acceptNext() {
    // The new connection's socket lives on the loop that will serve it.
    asio::io_context& loop = *loops[nextLoop++ % loops.size()];
    accepting.emplace(loop);
    acceptor->async_accept(*accepting, [this, &loop](beast::error_code ec) {
        // A closed acceptor or a requested stop ends the chain: nothing is re-armed.
        if (!acceptor->is_open() || stopRequested)
            return;
        // Any accept error takes this path, waiting 50 ms on the first loop's timer before
        // accepting again.
        if (ec) {
            // Out of descriptors: wait for some to be given back instead of
            // spinning on the same error.
            retryTimer->expires_after(std::chrono::milliseconds(50));
            retryTimer->async_wait([this](beast::error_code waitEc) {
                if (!waitEc)
                    acceptNext();
            });
            return;
        }
        // The count is raised before the check: with maxConnections 100 and 100 open, the next
        // makes it 101, which is undone, counted as refused, and its socket closed by reset.
        if (++connections > settings.maxConnections) {
            --connections;
            metrics.connectionRefused();
            accepting.reset();
        } else {
            // The socket is moved into a handler posted to its own loop, so its Connection is made
            // and started on that loop's thread.
            asio::post(loop, [this, s = std::move(*accepting)]() mutable {
                std::make_shared<Connection>(*this, std::move(s))->start();
            });
        }
        acceptNext();
    });
}

} // namespace

// Only gives ServerState the name the header declares, so the header need not show it.
struct HttpServer::Impl : ServerState {
    using ServerState::ServerState;
};

// Request lines go to standard error through RequestLog.
HttpServer::HttpServer(const Service& service, ServerSettings settings)
    : impl_(std::make_unique<Impl>(service, settings)) {
    if (settings.logRequests)
        impl_->log = std::make_unique<RequestLog>(STDERR_FILENO);
}

// Stops every loop, so a run() still going on another thread returns and joins its threads.
HttpServer::~HttpServer() {
    stop();
}

Metrics& HttpServer::metrics() {
    return impl_->metrics;
}

// Resolves host passively with a numeric port and tries each endpoint until one binds and listens,
// returning the port bound, so port 0 gives the one the system picked. Resolving failures and
// endpoints that all fail give -1, with the acceptor closed.
int HttpServer::bind(const std::string& host, int port) {
    beast::error_code ec;
    tcp::resolver resolver(*impl_->loops.front());
    const auto endpoints = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec)
        return -1;
    tcp::acceptor& acceptor = *impl_->acceptor;
    for (const auto& entry : endpoints) {
        // Closing first drops whatever an earlier, failed endpoint left open.
        acceptor.close(ec);
        acceptor.open(entry.endpoint().protocol(), ec);
        if (ec)
            continue;
        // SO_REUSEADDR only: SO_REUSEPORT would let a second server share the
        // port unnoticed.
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        acceptor.bind(entry.endpoint(), ec);
        if (!ec)
            acceptor.listen(SOMAXCONN, ec);
        if (!ec)
            return acceptor.local_endpoint().port();
    }
    acceptor.close(ec);
    return -1;
}

// Takes over an already listening socket; a descriptor that is not IPv4 or IPv6, or not listening,
// gives -1 before the acceptor is touched. Otherwise the current acceptor is closed and the
// descriptor assigned to it.
int HttpServer::adopt(int fd) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0 ||
        (addr.ss_family != AF_INET && addr.ss_family != AF_INET6) ||
        ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
        return -1;
    beast::error_code ec;
    tcp::acceptor& acceptor = *impl_->acceptor;
    acceptor.close(ec);
    acceptor.assign(addr.ss_family == AF_INET ? tcp::v4() : tcp::v6(), fd, ec);
    if (ec)
        return -1;
    return acceptor.local_endpoint(ec).port();
}

// Blocks the caller until stop(). A stop requested beforehand returns true at once; an acceptor
// never bound or adopted returns false. The first accept is posted to the first loop, the others
// run on pool threads, and the first loop runs here.
bool HttpServer::run() {
    Impl& impl = *impl_;
    if (impl.stopRequested)
        return true;
    if (!impl.acceptor->is_open())
        return false;
    asio::post(*impl.loops.front(), [&impl] { impl.acceptNext(); });
    {
        // With a single loop the pool has no threads and the caller runs everything.
        WorkerPool threads(impl.loops.size() - 1, impl.loops.size() - 1);
        for (size_t i = 1; i < impl.loops.size(); ++i)
            threads.submit([&impl, i] { impl.loops[i]->run(); });
        impl.loops.front()->run();
        // When the first loop returns, the others may still run, their work guards holding them,
        // so they are stopped before the pool joins its threads.
        for (auto& loop : impl.loops)
            loop->stop();
    } // the other loops' threads are joined here
    return true;
}

// The flag is set before the loops stop, so handlers still running see it and neither accept nor
// keep a connection alive.
void HttpServer::stop() {
    impl_->stopRequested = true;
    for (auto& loop : impl_->loops)
        loop->stop();
}

} // namespace terrabo::server
