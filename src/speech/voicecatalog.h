#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantoro::speech {

/// One installed voice of the speech engine.
struct VoiceRecord {
    QString name;          ///< shown to the user ("English (America)")
    QString identifier;    ///< the engine's name for it ("gmw/en-US")
    QStringList languages; ///< language tags, most fitting first ("en-us", "en")

    bool operator==(const VoiceRecord &other) const
    {
        return name == other.name && identifier == other.identifier && languages == other.languages;
    }
};

/// The order in which voices are offered: the voice of the system locale
/// first, then the other voices of the same language, then English voices,
/// then the rest, each group by name. `localeName` is a locale such as "en_US"
/// or "de-DE" ("C" for none). A voice's language is the first of its languages.
QList<VoiceRecord> orderVoices(QList<VoiceRecord> voices, const QString &localeName);

} // namespace vantoro::speech
