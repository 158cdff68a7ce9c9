#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

namespace vantoro::sponsor {

class SponsorWindow;

/// The sponsor process's side of the conversation with the program: it
/// greets, opens its one window when the program says "open", shows it again
/// on "raise", closes it on "close" or when the program's end of the
/// conversation ends, and reports the window's page load, click and close.
///
/// Anything it cannot make sense of closes the window. Once the window has
/// gone (and with it its browser), finished() says that the process may end.
class SponsorHelper : public QObject
{
    Q_OBJECT

public:
    /// `write` sends one line to the program.
    explicit SponsorHelper(std::function<void(const QByteArray &)> write, QObject *parent = nullptr);
    ~SponsorHelper() override;

    /// Sends the greeting.
    void start();
    /// One line from the program.
    void receive(const QByteArray &line);
    /// The program's end has closed: the window closes.
    void inputEnded();

    /// The window, from "open" until it is deleted.
    SponsorWindow *window() const;

signals:
    /// The process may end, with `exitCode` (0 after a well-formed conversation).
    void finished(int exitCode);

private:
    void fail(const char *why, const QByteArray &line = {});
    void end();

    std::function<void(const QByteArray &)> m_write;
    QPointer<SponsorWindow> m_window;
    bool m_greeted = false;
    bool m_opened = false;
    bool m_ending = false;
    bool m_finished = false;
    int m_exitCode = 0;
};

} // namespace vantoro::sponsor
