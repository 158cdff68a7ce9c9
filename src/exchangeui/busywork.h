#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QProgressDialog;
class QThread;
class QWidget;

namespace vantoro {

/// One piece of work on a worker thread behind a busy box with Cancel. The
/// window keeps painting and every other window (the timer's included) keeps
/// working; the window the box belongs to takes no input meanwhile. The box
/// shows itself only when the work takes longer than a moment.
class BusyWork : public QObject
{
    Q_OBJECT

public:
    /// Asked by the work now and then: true once the user chose Cancel.
    using IsCancelled = std::function<bool()>;
    using Work = std::function<void(const IsCancelled &cancelled)>;

    /// The box is shown over `window` with `title` and `text`.
    BusyWork(QWidget *window, const QString &title, const QString &text, Work work,
             QObject *parent = nullptr);
    /// Cancels work still running and waits for it to stop, which it does
    /// at its next question.
    ~BusyWork() override;

    void start();
    bool isRunning() const;
    /// The busy box, for a look by tests.
    QProgressDialog *box() const;

    /// How long the work runs before the box appears.
    static constexpr int ShowAfterMs = 300;

signals:
    /// The work has ended; `cancelled` when the user chose Cancel meanwhile.
    void finished(bool cancelled);

private:
    void ended();

    QPointer<QWidget> m_window;
    QPointer<QProgressDialog> m_box; ///< a child of the window, which may go first
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    Work m_work;
};

} // namespace vantoro
