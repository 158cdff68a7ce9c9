#include "sponsorhost.h"

namespace vantoro {

SponsorHost::SponsorHost(AppState &state, ProgramWindows &windows) : m_state(state), m_windows(windows) {}

SponsorHost::~SponsorHost()
{
    // A window still open belongs to no one once the host is gone.
    delete m_window.data();
}

SponsorWindow *SponsorHost::window() const
{
    return m_window && m_window->isOpen() ? m_window.data() : nullptr;
}

void SponsorHost::show()
{
    if (SponsorWindow *open = window()) {
        open->present();
        return;
    }
    // A window that has closed waits for its deletion; a new one takes its place.
    m_window = new SponsorWindow(m_state, m_windows);
    m_window->load();
    m_window->present();
}

void SponsorHost::close()
{
    if (SponsorWindow *open = window())
        open->close();
}

} // namespace vantoro
