#include "sponsor/sponsorhelper.h"

#include "sponsor/sponsorprotocol.h"
#include "sponsor/sponsorwindow.h"

namespace vantoro::sponsor {

namespace proto = sponsorprotocol;

SponsorHelper::SponsorHelper(std::function<void(const QByteArray &)> write, QObject *parent)
    : QObject(parent), m_write(std::move(write))
{
}

SponsorHelper::~SponsorHelper()
{
    delete m_window.data();
}

SponsorWindow *SponsorHelper::window() const
{
    return m_window;
}

void SponsorHelper::start()
{
    m_write(proto::greeting());
}

void SponsorHelper::receive(const QByteArray &line)
{
    if (m_ending)
        return;
    const proto::Message m = proto::parse(line);
    if (!m_greeted) {
        if (m.kind != proto::Kind::Greeting || m.version != proto::Version)
            return fail("the program did not greet with this version", line);
        m_greeted = true;
        return;
    }
    switch (m.kind) {
    case proto::Kind::Open:
        if (m_opened)
            return fail("a second open", line);
        m_opened = true;
        m_window = new SponsorWindow;
        connect(m_window, &SponsorWindow::pageLoaded, this,
                [this] { m_write(proto::line(proto::Kind::Loaded)); });
        connect(m_window, &SponsorWindow::clicked, this,
                [this] { m_write(proto::line(proto::Kind::Clicked)); });
        connect(m_window, &SponsorWindow::closed, this, [this] {
            m_write(proto::line(proto::Kind::Closed));
            m_ending = true;
        });
        // The window deletes itself when it closes; its browser goes with it.
        connect(m_window, &QObject::destroyed, this, &SponsorHelper::end);
        m_window->load(m.page, m.closeMilliseconds, m.pageShownBefore);
        m_window->present();
        return;
    case proto::Kind::Raise:
        if (!m_window)
            return fail("raise before open", line);
        m_window->present();
        return;
    case proto::Kind::Close:
        if (!m_window)
            return end();
        m_window->close();
        return;
    default:
        return fail("an unknown line", line);
    }
}

void SponsorHelper::inputEnded()
{
    if (m_window)
        m_window->close();
    else
        end();
}

void SponsorHelper::fail(const char *why, const QByteArray &line)
{
    qWarning("vantoro-sponsor: %s: \"%s\"; closing", why,
             line.left(80).trimmed().toPercentEncoding(" :/.-_").constData());
    m_exitCode = 1;
    if (m_window)
        m_window->close();
    else
        end();
}

void SponsorHelper::end()
{
    m_ending = true;
    if (m_finished)
        return;
    m_finished = true;
    emit finished(m_exitCode);
}

} // namespace vantoro::sponsor
