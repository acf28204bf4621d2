#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace terrabo {

// SIGTERM (a session manager, systemctl, kill) and SIGINT end the app as a
// termination, on the event loop's thread: the handler only writes a byte to
// a pipe, which the loop reads. One instance at a time.
class TerminationSignals final : public QObject {
  public:
    explicit TerminationSignals(std::function<void()> terminate);
    ~TerminationSignals() override;

  private:
    std::function<void()> terminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace terrabo
