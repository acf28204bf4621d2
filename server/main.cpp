// terrabo-server: the offline lookup service, web map, apps page and house
// ads behind Terrabo's network features.
#include "server/Gazetteer.h"
#include "server/HttpServer.h"
#include "server/MapAssets.h"
#include "server/ServerOptions.h"
#include "server/Service.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace terrabo::server;

namespace {

// Every connection is a descriptor; the usual soft limit of 1024 is low for
// a burst of clients.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // Raises the soft limit to the hard one, capped at 65536; a failing setrlimit is ignored
        // and the old limit stays.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The listening socket when the service manager opened it for us
// (socket activation: LISTEN_PID and LISTEN_FDS, the first one at 3).
int inheritedSocket() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    // The pid check keeps variables that a parent left for another process from being taken; only
    // the first descriptor handed over is used, even when LISTEN_FDS is larger.
    if (!pid || !fds || std::atol(pid) != static_cast<long>(getpid()) || std::atoi(fds) < 1)
        return -1;
    // Removed so that processes started from here do not see them; fd 3 is marked close-on-exec
    // for the same reason.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    fcntl(3, F_SETFD, FD_CLOEXEC);
    return 3;
}

std::string socketAddress(int fd) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    // The address stays "?" when getsockname fails or the family is neither IPv4 nor IPv6.
    char text[INET6_ADDRSTRLEN] = "?";
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        if (addr.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
        else if (addr.ss_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text,
                      sizeof text);
    }
    return text;
}

// An installed server finds its index in ../share/terrabo beside its bin
// folder, wherever the prefix was moved; the build tree's copy comes second.
std::string defaultIndex() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto installed = exe.parent_path().parent_path() / "share/terrabo/gazetteer.idx";
    // Example: a server at /opt/t/bin/terrabo-server looks for /opt/t/share/terrabo/gazetteer.idx.
    // If /proc/self/exe cannot be read, ec stays set, and the built-in path is used without
    // testing the relative one.
    return !ec && std::filesystem::exists(installed, ec) ? installed.string()
                                                         : TERRABO_SERVER_DEFAULT_INDEX;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults are filled before parsing, so options given on the command line replace them.
    ServerOptions defaults;
    defaults.port = TERRABO_SERVER_DEFAULT_PORT;
    defaults.indexPath = defaultIndex();
    std::error_code exeError;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", exeError);
    if (!exeError)
        defaults.mapDir = defaultMapDir(program.parent_path().string());
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Checked before parsing, so --help prints the usage even beside arguments that would not
    // parse.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(kServerUsage, stdout);
        return 0;
    }
    std::string error;
    const auto options = parseServerOptions(args, defaults, &error);
    if (!options) {
        std::fprintf(stderr, "terrabo-server: %s\n%s", error.c_str(), kServerUsage);
        // Exit status 2 marks a usage error, and 1 a failure at run time.
        return 2;
    }

    // Signals are taken by one thread with sigwait; every other thread,
    // the pool's included, inherits this mask. A client that hangs up while
    // it is answered must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Done before any thread is created, so no thread can take SIGTERM or SIGINT by its default
    // action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    const auto started = std::chrono::steady_clock::now();
    const auto gazetteer = Gazetteer::load(options->indexPath, &error);
    if (!gazetteer) {
        std::fprintf(stderr, "terrabo-server: %s\n", error.c_str());
        return 1;
    }
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    std::fprintf(stderr, "terrabo-server: %zu places from %s in %.0f ms\n",
                 gazetteer->places().size(), options->indexPath.c_str(), loadMs);

    std::optional<MapAssets> mapAssets;
    if (!options->mapDir.empty()) {
        const auto mapStarted = std::chrono::steady_clock::now();
        mapAssets = MapAssets::load(options->mapDir, &error);
        if (!mapAssets) {
            std::fprintf(stderr, "terrabo-server: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(
            stderr, "terrabo-server: web map: %zu files, %.1f MB from %s in %.0f ms\n",
            mapAssets->count(), mapAssets->bytes() / 1e6, options->mapDir.c_str(),
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mapStarted)
                .count());
    } else {
        std::fprintf(stderr,
                     "terrabo-server: no web map files found; /maps shows the static map\n");
    }

    const Service service(*gazetteer, mapAssets ? &*mapAssets : nullptr);
    ServerSettings settings;
    // A thread count of zero or less means one per hardware thread; hardware_concurrency may
    // report 0, hence the floor of 1.
    settings.initialThreads = options->threads > 0
                                  ? static_cast<size_t>(options->threads)
                                  : std::max<size_t>(std::thread::hardware_concurrency(), 1);
    // maxThreads keeps its default unless the initial count is larger.
    settings.maxThreads = std::max<size_t>(settings.maxThreads, settings.initialThreads);
    settings.logRequests = !options->quiet;
    bool ok = false;
    {
        // The server and the waiter that refers to it share this block, and the server is
        // destroyed at its end only after the waiter has been joined.
        HttpServer server(service, settings);
        std::error_code sizeError;
        const auto indexBytes = std::filesystem::file_size(options->indexPath, sizeError);
        // The index size is reported as 0 when the file cannot be measured, and the load time is
        // given in seconds.
        server.metrics().setIndex(gazetteer->places().size(), sizeError ? 0 : indexBytes,
                                  loadMs / 1000);
        const int inherited = inheritedSocket();
        // A socket handed over is used instead of host and port; either call returns the port
        // listened on, or a negative value on failure.
        const int port =
            inherited >= 0 ? server.adopt(inherited) : server.bind(options->host, options->port);
        if (port < 0 && inherited >= 0) {
            std::fprintf(stderr,
                         "terrabo-server: the socket handed over does not listen for TCP\n");
            return 1;
        }
        if (port < 0) {
            std::fprintf(stderr, "terrabo-server: cannot listen on %s port %d\n",
                         options->host.c_str(), options->port);
            return 1;
        }
        const std::string host = inherited >= 0 ? socketAddress(inherited) : options->host;
        std::fprintf(stderr, "terrabo-server: listening on http://%s:%d\n", host.c_str(), port);

        // Tells the waiter whether its signal came from outside while serving or from the kill
        // below after run returned, so only the first is logged.
        std::atomic<bool> serving{true};
        std::thread signalWaiter([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (serving)
                std::fprintf(stderr, "terrabo-server: stopping on signal %d\n", signal);
            server.stop();
        });
        // Blocks until stop is called or the server ends on its own, and its result decides the
        // exit status.
        ok = server.run();
        serving = false;
        // SIGTERM is blocked in every thread, so it stays pending until sigwait takes it; the
        // waiter always wakes and the join cannot hang.
        kill(getpid(), SIGTERM); // lets the waiter go if serving ended on its own
        signalWaiter.join();
    } // the last request lines are written here
    std::fprintf(stderr, "terrabo-server: stopped\n");
    return ok ? 0 : 1;
}
