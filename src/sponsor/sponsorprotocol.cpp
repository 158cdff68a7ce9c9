#include "sponsor/sponsorprotocol.h"

#include "sponsor/sponsoraddress.h"

#include <QList>

namespace vantoro::sponsor::sponsorprotocol {

namespace {
const QByteArray Word = QByteArrayLiteral("vantoro-sponsor");

struct Named {
    Kind kind;
    const char *word;
};
constexpr Named Plain[] = {{Kind::Raise, "raise"},
                           {Kind::Close, "close"},
                           {Kind::Loaded, "loaded"},
                           {Kind::Clicked, "clicked"},
                           {Kind::Closed, "closed"}};

bool toInt(const QByteArray &text, int &value, int low, int high)
{
    // Plain decimal digits only: no sign, blanks or base prefixes.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const int read = text.toInt();
    if (read < low || read > high)
        return false;
    value = read;
    return true;
}
} // namespace

QByteArray greeting()
{
    return Word + ' ' + QByteArray::number(Version) + '\n';
}

QByteArray open(int closeMilliseconds, bool pageShownBefore, const QUrl &page)
{
    return "open " + QByteArray::number(closeMilliseconds) + (pageShownBefore ? " 1 " : " 0 ") +
           page.toEncoded(QUrl::FullyEncoded) + '\n';
}

QByteArray line(Kind kind)
{
    for (const Named &n : Plain)
        if (n.kind == kind)
            return QByteArray(n.word) + '\n';
    return {};
}

Message parse(const QByteArray &text)
{
    Message m;
    QByteArray body = text;
    if (body.endsWith('\n'))
        body.chop(1);
    if (body.endsWith('\r'))
        body.chop(1);
    if (body.size() > MaxLineLength)
        return m;
    const QList<QByteArray> words = body.split(' ');
    const QByteArray &head = words.first();
    if (head == Word) {
        if (words.size() == 2 && toInt(words[1], m.version, 0, 999999))
            m.kind = Kind::Greeting;
        return m;
    }
    if (head == "open") {
        int closeMs = 0;
        int shown = 0;
        if (words.size() != 4 || !toInt(words[1], closeMs, 1, 24 * 3600 * 1000) ||
            !toInt(words[2], shown, 0, 1))
            return m;
        const auto page = SponsorAddress::parse(QString::fromLatin1(words[3]));
        if (!page)
            return m;
        m.kind = Kind::Open;
        m.closeMilliseconds = closeMs;
        m.pageShownBefore = shown == 1;
        m.page = *page;
        return m;
    }
    if (words.size() == 1)
        for (const Named &n : Plain)
            if (head == n.word)
                m.kind = n.kind;
    return m;
}

} // namespace vantoro::sponsor::sponsorprotocol
