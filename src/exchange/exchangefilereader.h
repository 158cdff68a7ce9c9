#pragma once

#include "exchange/exchangefile.h"
#include "exchange/jsoncursor.h"
#include "patterncore/patternschema.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace vantoro::exchange::file {

/// Reads the exchange file a value at a time with a JsonCursor, checking
/// each value as it comes, so that nothing is kept beyond what is taken.
/// Used by the exchange file's own functions alone.
class Reader
{
public:
    Reader(QByteArrayView bytes, const IsCancelled &isCancelled) : m_json(bytes), m_cancelled(isCancelled) {}

    QString problem;
    bool cancelled = false;

    /// Every pattern and then every picture, each checked and handed to its
    /// sink as soon as it is read, so that only one is held at a time.
    bool readAll(const TakePattern &takePattern, const TakePicture &takePicture)
    {
        return readIn(takePattern, takePicture, false);
    }
    /// The same with every picture before the first pattern, as an import
    /// stores them: the steps take the numbers the pictures got.
    bool readPicturesFirst(const TakePattern &takePattern, const TakePicture &takePicture)
    {
        return readIn(takePattern, takePicture, true);
    }

private:
    bool readIn(const TakePattern &takePattern, const TakePicture &takePicture, bool picturesFirst);

    bool fail(const QString &what);
    bool failAt(qsizetype at, const QString &place, const QString &what);
    bool stop();

    /// A number or null, within the limits of the step's number `which`.
    bool readNumber(const QString &place, QVariant &out, patterncore::schema::StepNumber which);
    /// A duration as the steps grid takes it: from 0 seconds, or null.
    bool readDuration(const QString &place, QVariant &out);
    /// A text or null of at most `most` characters; `tooLong` says why a longer one is refused.
    bool readText(const QString &place, QVariant &out, qsizetype most, QString (*tooLong)(qsizetype));

    bool readStep(const QString &where, Step &out);
    bool readPattern(const QString &where, Pattern &out);
    bool readPatterns(const TakePattern &take);
    bool readImage(const QString &place, Picture &out);
    bool readPicture(const QString &where, Picture &out);
    bool readPictures(const TakePicture &take);

    static QString shortest(double d);

    JsonCursor m_json;
    const IsCancelled &m_cancelled;
};

} // namespace vantoro::exchange::file
