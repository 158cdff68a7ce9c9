#include "controls/controlshub.h"

#include <QDebug>
#include <QDir>

using namespace vantoro::controlscore;

namespace vantoro::controls {

ControlsHub::ControlsHub(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_bindings(Bindings::load(path)),
      m_joystick(std::make_unique<JoystickReader>()), m_keys(GlobalKeys::create())
{
    connect(m_joystick.get(), &JoystickReader::commandGiven, this, &ControlsHub::commandGiven);
    connect(m_keys.get(), &GlobalKeys::commandGiven, this, &ControlsHub::commandGiven);
    connect(m_joystick.get(), &JoystickReader::activityChanged, this, &ControlsHub::activityChanged);
    connect(m_keys.get(), &GlobalKeys::activityChanged, this, &ControlsHub::activityChanged);
    putInForce();
}

ControlsHub::~ControlsHub() = default;

void ControlsHub::putInForce()
{
    std::array<QKeySequence, CommandCount> keys{};
    for (Command c : allCommands())
        keys[size_t(c)] = m_bindings.key(c);
    m_ungrabbed = m_keys->setKeys(keys);
    m_joystick->setBindings(m_bindings);
}

bool ControlsHub::apply(const Bindings &bindings, QString *error)
{
    m_bindings = bindings;
    putInForce();
    QString reason;
    if (m_bindings.save(m_path, &reason))
        return true;
    const QString why = QStringLiteral("The controls could not be saved to \"%1\": %2.\n\n"
                                       "The file keeps the controls it held before; the new ones work "
                                       "until Vantoro closes.")
                            .arg(QDir::toNativeSeparators(m_path), reason);
    qWarning().noquote() << why;
    if (error)
        *error = why;
    return false;
}

} // namespace vantoro::controls
