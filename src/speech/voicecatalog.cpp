#include "speech/voicecatalog.h"

#include <algorithm>

namespace vantoro::speech {

namespace {

QString primaryLanguage(const QString &tag)
{
    return tag.section(u'-', 0, 0);
}

int group(const VoiceRecord &voice, const QString &locale)
{
    const QString language = voice.languages.value(0).toLower().replace(u'_', u'-');
    if (language.isEmpty())
        return 3;
    if (language == locale)
        return 0;
    if (primaryLanguage(language) == primaryLanguage(locale))
        return 1;
    if (primaryLanguage(language) == QLatin1String("en"))
        return 2;
    return 3;
}

} // namespace

QList<VoiceRecord> orderVoices(QList<VoiceRecord> voices, const QString &localeName)
{
    const QString locale = localeName.toLower().replace(u'_', u'-');
    std::stable_sort(voices.begin(), voices.end(), [&](const VoiceRecord &a, const VoiceRecord &b) {
        const int ga = group(a, locale);
        const int gb = group(b, locale);
        if (ga != gb)
            return ga < gb;
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.identifier < b.identifier;
    });
    return voices;
}

} // namespace vantoro::speech
