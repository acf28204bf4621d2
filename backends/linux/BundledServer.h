#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace terrabo {

// The bundled terrabo-server, started by the app when the built-in service
// address is on this machine and nothing of ours answers there. It listens on
// a free loopback port, logs to a file, and stops when the app goes (even
// when the app dies).
class BundledServer {
  public:
    ~BundledServer();
    BundledServer(const BundledServer&) = delete;
    BundledServer& operator=(const BundledServer&) = delete;

    // The program next to the app's binary (installed) or in the build tree.
    static std::string findProgram(const std::filesystem::path& appBinary);
    // Starts it and waits until it listens; null with a reason otherwise.
    static std::unique_ptr<BundledServer> start(const std::string& program, std::string& error);

    int port() const { return port_; }
    const std::string& logPath() const { return logPath_; }

  private:
    BundledServer(int pid, int port, std::string logPath)
        : pid_(pid), port_(port), logPath_(std::move(logPath)) {}
    int pid_;
    int port_;
    std::string logPath_;
};

// True when a terrabo-server answers its health check at host:port in time.
bool terraboServerAnswers(const std::string& host, int port, int timeoutMs = 400);

// "http://127.0.0.1:8765/apps" -> host "127.0.0.1", port 8765; false for
// anything else than a plain http address with a loopback host.
bool loopbackHostAndPort(const std::string& address, std::string& host, int& port);

// The address with its scheme, host and port replaced by origin ("http://127.0.0.1:4711").
std::string withOrigin(const std::string& address, const std::string& origin);

} // namespace terrabo
