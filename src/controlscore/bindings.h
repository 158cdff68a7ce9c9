#pragma once

#include "controlscore/controlcommands.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vantoro::controlscore {

/// One input of a joystick that gives a command: a button being pressed, or
/// an axis crossing a threshold in one direction (two- and three-position
/// switches of a transmitter are axes).
struct SwitchInput {
    enum class Kind { None, Button, AxisAbove, AxisBelow };
    Kind kind = Kind::None;
    int index = 0;          ///< button or axis number, from 0
    double threshold = 0.5; ///< for axes, in -1 .. 1

    bool isBound() const { return kind != Kind::None; }
    bool isAxis() const { return kind == Kind::AxisAbove || kind == Kind::AxisBelow; }
    /// "button 3", "axis 2 > 0.5", "axis 2 < -0.5"; empty when unbound.
    QString text() const;
    /// The input written as text() writes it; nothing when malformed.
    static std::optional<SwitchInput> parse(const QString &text);
    bool operator==(const SwitchInput &o) const;
    bool operator!=(const SwitchInput &o) const { return !(*this == o); }
};

/// The keys and switches bound to the commands, as "Vantoro Controls.ini"
/// holds them. Entries this version does not know (other sections, other
/// names, comments) are kept and written back as they were.
class Bindings
{
public:
    static QString fileName() { return QStringLiteral("Vantoro Controls.ini"); }

    QKeySequence key(Command c) const { return m_keys[size_t(c)]; }
    void setKey(Command c, const QKeySequence &key) { m_keys[size_t(c)] = key; }
    SwitchInput switchInput(Command c) const { return m_switches[size_t(c)]; }
    void setSwitch(Command c, const SwitchInput &input) { m_switches[size_t(c)] = input; }
    /// The joystick the switches belong to; empty: the first one connected.
    QString device() const { return m_device; }
    void setDevice(const QString &name) { m_device = name; }
    /// True when neither a key nor a switch is bound.
    bool isEmpty() const;

    /// A key sequence as the file holds one: a single combination in portable
    /// text; nothing when `text` is not one known key with modifiers.
    static std::optional<QKeySequence> parseKey(const QString &text);

    /// Reads the text of a file; lines that make no sense bind nothing.
    static Bindings parse(const QString &text);
    /// The text to write back, unknown entries included.
    QString format() const;

    /// The text of a file's bytes: UTF-16 or UTF-32 after a byte order mark,
    /// else each line as UTF-8, or as Latin-1 where it is not UTF-8.
    static QString decode(const QByteArray &bytes);
    /// The file at `path`; a missing or unreadable file gives no bindings.
    static Bindings load(const QString &path);
    /// Writes the file (as UTF-8) whole or not at all; false (with the
    /// system's reason) when that failed, and the file keeps what it held.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    struct Section {
        QString name;       ///< without brackets; empty for lines before any section
        QStringList others; ///< lines kept as they were
    };
    Section &section(const QString &name);
    const Section *findSection(const QString &name) const;

    std::array<QKeySequence, CommandCount> m_keys{};
    std::array<SwitchInput, CommandCount> m_switches{};
    QString m_device;
    /// Entries of known commands whose value made no sense: written back
    /// while the command stays unbound. [0] keys, [1] joystick.
    std::array<std::array<QString, CommandCount>, 2> m_unreadable{};
    QList<Section> m_sections;
};

} // namespace vantoro::controlscore
