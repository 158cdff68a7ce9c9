#include "exchangeui/busywork.h"

#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QThread>

namespace vantoro {

BusyWork::BusyWork(QWidget *window, const QString &title, const QString &text, Work work, QObject *parent)
    : QObject(parent), m_window(window), m_work(std::move(work))
{
    m_box = new QProgressDialog(text, QStringLiteral("Cancel"), 0, 0, window);
    m_box->setObjectName(QStringLiteral("frmBusy"));
    m_box->setWindowTitle(title);
    m_box->setMinimumWidth(m_box->fontMetrics().horizontalAdvance(title) + 160); // the whole title shows
    m_box->setWindowModality(Qt::WindowModal);
    m_box->setMinimumDuration(ShowAfterMs);
    m_box->setAutoClose(false);
    m_box->setAutoReset(false);
    // The constructor starts the box's own clock; it must wait for start().
    m_box->reset();
    connect(m_box, &QProgressDialog::canceled, this, [this] {
        m_cancel->store(true);
        if (m_box)
            m_box->setLabelText(QStringLiteral("Cancelling..."));
    });
}

BusyWork::~BusyWork()
{
    delete m_box;
    if (!m_thread)
        return;
    m_cancel->store(true);
    // The work stops at its next question; one that cannot ask for a while
    // ends on its own, holding nothing of ours but what it shares.
    if (!m_thread->wait(QDeadlineTimer(100))) {
        QThread *thread = m_thread.release();
        thread->disconnect(this);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
}

void BusyWork::start()
{
    if (m_thread)
        return;
    const auto cancel = m_cancel;
    Work work = m_work;
    m_thread.reset(QThread::create([cancel, work] { work([cancel] { return cancel->load(); }); }));
    connect(m_thread.get(), &QThread::finished, this, &BusyWork::ended, Qt::QueuedConnection);
    m_cancel->store(false);
    if (m_box)
        m_box->setValue(0); // starts the box's clock: it shows after ShowAfterMs
    m_thread->start();
}

bool BusyWork::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

QProgressDialog *BusyWork::box() const
{
    return m_box;
}

void BusyWork::ended()
{
    const bool cancelled = m_cancel->load();
    if (m_box) {
        // Closed without a canceled() of its own.
        m_box->blockSignals(true);
        m_box->reset();
        m_box->hide();
        m_box->blockSignals(false);
    }
    emit finished(cancelled);
}

} // namespace vantoro
