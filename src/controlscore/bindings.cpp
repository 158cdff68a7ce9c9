#include "controlscore/bindings.h"

#include "core/settingsfile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

using namespace vantoro::core;

namespace vantoro::controlscore {

namespace {
const QString KeysSection = QStringLiteral("Keys");
const QString JoystickSection = QStringLiteral("Joystick");
const QString DeviceEntry = QStringLiteral("Device");
const QString LineEnd = QStringLiteral("\r\n");
/// Larger files are no bindings file.
constexpr qint64 LargestFile = 1 << 20;
} // namespace

QString SwitchInput::text() const
{
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Button:
        return QStringLiteral("button %1").arg(index);
    case Kind::AxisAbove:
    case Kind::AxisBelow:
        return QStringLiteral("axis %1 %2 %3")
            .arg(index)
            .arg(kind == Kind::AxisAbove ? QLatin1Char('>') : QLatin1Char('<'))
            // Every digit the threshold needs, and never an exponent, so that
            // the line reads back as the same threshold.
            .arg(QString::number(threshold, 'f', QLocale::FloatingPointShortest));
    }
    return QString();
}

std::optional<SwitchInput> SwitchInput::parse(const QString &text)
{
    static const QRegularExpression button(QStringLiteral("^\\s*button\\s+(\\d{1,4})\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression axis(
        QStringLiteral("^\\s*axis\\s+(\\d{1,4})\\s*([<>])\\s*([-+]?\\d*\\.?\\d+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    SwitchInput input;
    if (const auto m = button.match(text); m.hasMatch()) {
        input.kind = Kind::Button;
        input.index = m.captured(1).toInt();
        return input;
    }
    if (const auto m = axis.match(text); m.hasMatch()) {
        bool ok = false;
        const double t = m.captured(3).toDouble(&ok);
        // A threshold at or past the axis' end could never be crossed.
        if (!ok || !std::isfinite(t) || std::fabs(t) >= 1.0)
            return std::nullopt;
        input.kind = m.captured(2) == QLatin1String(">") ? Kind::AxisAbove : Kind::AxisBelow;
        input.index = m.captured(1).toInt();
        input.threshold = t;
        return input;
    }
    return std::nullopt;
}

bool SwitchInput::operator==(const SwitchInput &o) const
{
    if (kind != o.kind)
        return false;
    if (kind == Kind::None)
        return true;
    return index == o.index && (kind == Kind::Button || threshold == o.threshold);
}

bool Bindings::isEmpty() const
{
    for (Command c : allCommands()) {
        if (!key(c).isEmpty() || switchInput(c).isBound())
            return false;
    }
    return true;
}

std::optional<QKeySequence> Bindings::parseKey(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QKeySequence key = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown || key[0].key() == 0)
        return std::nullopt;
    // Only text that reads back as the same combination (no trailing junk).
    if (QKeySequence::fromString(key.toString(QKeySequence::PortableText), QKeySequence::PortableText) != key)
        return std::nullopt;
    return key;
}

Bindings::Section &Bindings::section(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

const Bindings::Section *Bindings::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

Bindings Bindings::parse(const QString &text)
{
    Bindings b;
    b.m_sections.append(Section{QString(), {}});
    Section *current = &b.m_sections.first();
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString trimmed = line.trimmed();
        // The split leaves one empty piece after the last line end.
        if (i == lines.size() - 1 && trimmed.isEmpty())
            break;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            current = &b.section(trimmed.mid(1, trimmed.size() - 2).trimmed());
            continue;
        }
        const bool isKeys = current->name.compare(KeysSection, Qt::CaseInsensitive) == 0;
        const bool isJoystick = current->name.compare(JoystickSection, Qt::CaseInsensitive) == 0;
        const int eq = line.indexOf(QLatin1Char('='));
        if ((!isKeys && !isJoystick) || eq < 0 || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            current->others << line;
            continue;
        }
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (isJoystick && name.compare(DeviceEntry, Qt::CaseInsensitive) == 0) {
            b.m_device = value;
            continue;
        }
        const std::optional<Command> command = commandFromName(name);
        if (!command) {
            current->others << line;
            continue;
        }
        const size_t c = size_t(*command);
        if (isKeys) {
            if (const auto key = parseKey(value)) {
                b.m_keys[c] = *key;
                b.m_unreadable[0][c].clear();
            } else {
                b.m_keys[c] = QKeySequence();
                b.m_unreadable[0][c] = line;
            }
        } else {
            if (const auto input = SwitchInput::parse(value)) {
                b.m_switches[c] = *input;
                b.m_unreadable[1][c].clear();
            } else {
                b.m_switches[c] = SwitchInput();
                b.m_unreadable[1][c] = line;
            }
        }
    }
    return b;
}

QString Bindings::format() const
{
    QStringList out;
    auto appendOthers = [&out](const Section *s) {
        if (s)
            out << s->others;
    };
    // Lines before the first section stay first.
    if (const Section *top = findSection(QString()))
        appendOthers(top);

    out << QStringLiteral("[Keys]");
    for (Command c : allCommands()) {
        const QKeySequence &k = m_keys[size_t(c)];
        if (!k.isEmpty())
            out << commandName(c) + QLatin1Char('=') + k.toString(QKeySequence::PortableText);
        else if (!m_unreadable[0][size_t(c)].isEmpty())
            out << m_unreadable[0][size_t(c)];
    }
    appendOthers(findSection(KeysSection));

    out << QStringLiteral("[Joystick]");
    out << DeviceEntry + QLatin1Char('=') + m_device;
    for (Command c : allCommands()) {
        const SwitchInput &s = m_switches[size_t(c)];
        if (s.isBound())
            out << commandName(c) + QLatin1Char('=') + s.text();
        else if (!m_unreadable[1][size_t(c)].isEmpty())
            out << m_unreadable[1][size_t(c)];
    }
    appendOthers(findSection(JoystickSection));

    for (const Section &s : m_sections) {
        if (s.name.isEmpty() || s.name.compare(KeysSection, Qt::CaseInsensitive) == 0 ||
            s.name.compare(JoystickSection, Qt::CaseInsensitive) == 0)
            continue;
        out << QLatin1Char('[') + s.name + QLatin1Char(']');
        out << s.others;
    }
    return out.join(LineEnd) + LineEnd;
}

QString Bindings::decode(const QByteArray &bytes)
{
    // A byte order mark names the encoding (Notepad's "Unicode" is UTF-16).
    if (const auto marked = QStringConverter::encodingForData(bytes);
        marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        const QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
    }
    // Otherwise line by line: UTF-8 where a line is UTF-8, else Latin-1 (an
    // editor's "; Réglages"), so that no line of the file is lost.
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line(bytes.constData() + start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, start == 0 ? QStringDecoder::Flag::Default
                                                             : QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = utf8(line);
        text += utf8.hasError() ? QString::fromLatin1(line) : decoded;
        start = end;
    }
    return text;
}

Bindings Bindings::load(const QString &path)
{
    QFile file(path);
    if (file.size() > LargestFile || !file.open(QIODevice::ReadOnly))
        return Bindings();
    const QByteArray bytes = file.readAll();
    const QString text = decode(bytes);
    // Not text at all: no bindings (and nothing of it to keep).
    if (text.contains(QChar(0)))
        return Bindings();
    return parse(text);
}

bool Bindings::save(const QString &path, QString *error) const
{
    return settingsfile::writeFile(path, format().toUtf8(), error);
}

} // namespace vantoro::controlscore
