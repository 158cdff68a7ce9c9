#pragma once

#include "controlscore/controlcommands.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

namespace vantoro::controls {

/// Key combinations that give commands while another program (the
/// simulator) has the keyboard focus, without taking the focus from it.
/// On X11 they are key grabs on the root window; where that cannot work the
/// object says why and does nothing.
class GlobalKeys : public QObject
{
    Q_OBJECT
public:
    /// The implementation for this platform and session.
    static std::unique_ptr<GlobalKeys> create(QObject *parent = nullptr);

    using QObject::QObject;

    /// False where global keys cannot work; reason() says why in words for the pilot.
    virtual bool isAvailable() const = 0;
    virtual QString reason() const = 0;
    /// Grabs the keys (an empty sequence binds nothing) and releases those
    /// grabbed before. Returns the commands whose key could not be grabbed
    /// (another program holds it, or the keyboard has no such key).
    virtual QList<controlscore::Command>
    setKeys(const std::array<QKeySequence, controlscore::CommandCount> &keys) = 0;
    /// Releases every grab until resume() (while the dialog waits for a key).
    virtual void suspend() = 0;
    virtual void resume() = 0;
    /// True while the key bound to `c` is held down.
    virtual bool isActive(controlscore::Command c) const = 0;

signals:
    void commandGiven(vantoro::controlscore::Command command);
    void activityChanged();
};

/// Where global keys cannot work.
class NoGlobalKeys : public GlobalKeys
{
public:
    NoGlobalKeys(QString reason, QObject *parent = nullptr) : GlobalKeys(parent), m_reason(std::move(reason))
    {
    }
    bool isAvailable() const override { return false; }
    QString reason() const override { return m_reason; }
    QList<controlscore::Command>
    setKeys(const std::array<QKeySequence, controlscore::CommandCount> &) override
    {
        return {};
    }
    void suspend() override {}
    void resume() override {}
    bool isActive(controlscore::Command) const override { return false; }

private:
    QString m_reason;
};

} // namespace vantoro::controls
