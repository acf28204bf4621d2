/*
 * Runs terrabo-server as a child process and stops it again, and offers helpers to health-check a
 * server and to parse or rewrite loopback addresses. start forks and execs the program with port
 * 0. It then rereads the child's log every 10 ms, for up to 10 seconds, until a "listening on"
 * line gives the port. The destructor sends SIGTERM, waits up to two seconds and then kills the
 * child. findProgram supplies start's argument, and start returns null with a message on any
 * failure.
 */
#include "backends/linux/BundledServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace terrabo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kListening = "listening on http://";
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Where the server's log goes: the user's runtime folder, else a private one in /tmp.
std::string logFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR falls back to /tmp/terrabo-<uid>, so different users get
    // different folders.
    fs::path folder = runtime && *runtime
                          ? fs::path(runtime) / "terrabo"
                          : fs::path("/tmp") / ("terrabo-" + std::to_string(getuid()));
    std::error_code ec;
    // Failure to create the folder is not reported here; opening the log in it then fails in
    // start.
    fs::create_directories(folder, ec);
    chmod(folder.c_str(), 0700);
    return folder.string();
}

// The port from the server's "listening on http://HOST:PORT" line, or 0.
int listeningPort(const std::string& logPath) {
    std::ifstream log(logPath);
    std::string line;
    while (std::getline(log, line)) {
        const auto at = line.find(kListening);
        if (at == std::string::npos)
            continue;
        const auto colon = line.rfind(':');
        int port = 0;
        const char* begin = line.data() + colon + 1;
        std::from_chars(begin, line.data() + line.size(), port);
        return port;
    }
    return 0;
}

bool exited(int pid) {
    int status = 0;
    // WNOHANG makes this a non-blocking check. When the child has ended, the call also reaps it,
    // so later calls return false.
    return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

std::string BundledServer::findProgram(const fs::path& exe) {
    if (exe.empty())
        return {};
    // The installed layout has the server beside the app; the build tree has it in a sibling
    // "server" folder. The first candidate that is executable wins.
    for (const fs::path& candidate :
         {exe.parent_path() / "terrabo-server",
          exe.parent_path().parent_path() / "server" / "terrabo-server"})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return {};
}

std::unique_ptr<BundledServer> BundledServer::start(const std::string& program,
                                                    std::string& error) {
    if (program.empty()) {
        error = "terrabo-server was not found next to the app";
        return nullptr;
    }
    const std::string logPath = logFolder() + "/server.log";
    // O_TRUNC drops an earlier run's log, since listeningPort scans from the top and would
    // otherwise find an old port. O_NOFOLLOW refuses a symlink in place of the file.
    const int log =
        open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (log < 0) {
        error = "cannot write " + logPath + ": " + std::strerror(errno);
        return nullptr;
    }
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args = {program, "--host", "127.0.0.1", "--port", "0"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before fork, so the child can tell whether the app died before the death signal was
    // armed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(log);
        error = std::string("cannot start terrabo-server: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        // The server goes with the app, however the app ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent has already gone, PR_SET_PDEATHSIG will never fire, so the child exits
        // instead of running on unattended.
        if (getppid() != parent)
            _exit(0);
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        // The log was opened with O_CLOEXEC, but the copies dup2 makes on 1 and 2 do not carry
        // that flag and survive execv; the original descriptor closes at exec.
        dup2(log, 1);
        dup2(log, 2);
        execv(argv[0], argv.data());
        // execv returns only on failure. _exit skips the copied parent's exit handlers and
        // buffers, and 127 is the usual status for a program that cannot run.
        _exit(127);
    }
    // The parent's copy is not needed; the child writes through its own descriptors.
    close(log);
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const int port = listeningPort(logPath); port > 0)
            return std::unique_ptr<BundledServer>(new BundledServer(pid, port, logPath));
        if (exited(pid)) {
            error = "terrabo-server stopped at start; see " + logPath;
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On timeout the child is killed and reaped, so no zombie is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    error = "terrabo-server did not start listening in time; see " + logPath;
    return nullptr;
}

BundledServer::~BundledServer() {
    kill(pid_, SIGTERM);
    // At most 200 waits of 10 ms, about two seconds, for a clean exit. exited reaps the child once
    // it has gone.
    for (int i = 0; i < 200 && !exited(pid_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Signal 0 only checks that the process still exists; a child that ignored SIGTERM is then
    // killed and waited for.
    if (kill(pid_, 0) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool terraboServerAnswers(const std::string& host, int port, int timeoutMs) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton takes numeric addresses only, so "localhost" is mapped by hand; only IPv4 is
    // probed.
    if (inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &address.sin_addr) !=
        1)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Every phase draws on one shared deadline, so connect, send and receive together stay within
    // timeoutMs; once time runs out, wait returns false.
    const auto wait = [&](short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        return left.count() > 0 && poll(&p, 1, static_cast<int>(left.count())) == 1 &&
               (p.revents & events);
    };
    bool ok = false;
    // On a non-blocking socket connect usually returns EINPROGRESS. Writability plus a zero
    // SO_ERROR then means the connection succeeded.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS) {
        int soError = 0;
        socklen_t length = sizeof soError;
        if (wait(POLLOUT) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 &&
            soError == 0) {
            // HTTP/1.0 makes the server close the connection after replying, which ends the read
            // loop when recv returns 0.
            const std::string request = "GET /healthz HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
            // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the app.
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
                std::string answer;
                char buffer[512];
                // The size cap is checked before each read, so at most 4096 plus one 512-byte
                // buffer are kept.
                while (answer.size() < 4096 && wait(POLLIN)) {
                    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    answer.append(buffer, static_cast<std::size_t>(n));
                }
                const auto body = answer.find("\r\n\r\n");
                // In "HTTP/1.1 200 OK" the space before 200 sits at index 8. The body must begin
                // with "ok" right after the blank line.
                ok = answer.starts_with("HTTP/1.") && answer.find(" 200 ") == 8 &&
                     body != std::string::npos && answer.compare(body + 4, 2, "ok") == 0;
            }
        }
    }
    close(fd);
    return ok;
}

bool loopbackHostAndPort(const std::string& address, std::string& host, int& port) {
    constexpr std::string_view scheme = "http://";
    if (!address.starts_with(scheme))
        return false;
    const auto hostStart = scheme.size();
    const auto end = address.find_first_of("/?#", hostStart);
    const std::string authority =
        address.substr(hostStart, end == std::string::npos ? std::string::npos : end - hostStart);
    const auto colon = authority.rfind(':');
    // Host and port are written even on paths that then return false, so callers should read them
    // only after a true result.
    host = authority.substr(0, colon);
    // Without a colon the whole authority is the host and the port stays 80. An empty or
    // non-numeric port such as "localhost:" fails from_chars and returns false.
    port = 80;
    if (colon != std::string::npos) {
        const char* begin = authority.data() + colon + 1;
        const char* stop = authority.data() + authority.size();
        const auto result = std::from_chars(begin, stop, port);
        if (result.ec != std::errc() || result.ptr != stop || port <= 0 || port > 65535)
            return false;
    }
    return host == "localhost" || host.starts_with("127.");
}

std::string withOrigin(const std::string& address, const std::string& origin) {
    const auto scheme = address.find("://");
    if (scheme == std::string::npos)
        return address;
    const auto end = address.find_first_of("/?#", scheme + 3);
    return origin + (end == std::string::npos ? std::string() : address.substr(end));
}

} // namespace terrabo
