#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace terrabo {

// Paints the GL view's last snapshot under its container, in the container's
// parent's own paint (a plain widget that paints nothing else): what shows
// through the transparent parts of the widgets over the view, and what a
// grab of the window shows.
class SnapshotUnderlay final : public QObject {
  public:
    using Snapshot = std::function<const QImage&()>;
    SnapshotUnderlay(QObject* owner, Snapshot snapshot)
        : QObject(owner), snapshot_(std::move(snapshot)) {}

    void watch(QWidget* container);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow(QWidget* parent);

    Snapshot snapshot_;
    QPointer<QWidget> container_;
    QPointer<QWidget> parent_;
};

} // namespace terrabo
