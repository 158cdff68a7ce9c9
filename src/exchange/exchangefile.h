#pragma once

#include "exchange/exchangeset.h"

#include "exchange/patternstore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace vantoro::exchange {

/// The pattern exchange file: UTF-8 JSON, "*.vantoro-pattern".
///
///     { "format": "vantoro-pattern", "version": 1,
///       "patterns": [ { "name": "P-27",
///                       "steps": [ { "step": 1, "duration": 12.5, "text": "Take-off", "picture": 1 } ] } ],
///       "pictures": [ { "id": 1, "description": "Takeoff", "image": "<base64>", "script": "..." } ] }
///
/// Any value but a pattern's name and a picture's id may be null. "picture"
/// is a 16-bit picture number; "image" holds the picture's bytes exactly as
/// stored (PNG, bitmap, JPEG or GIF); "script" the figure script it was drawn
/// from. Unknown members are ignored; a higher version is refused. Names,
/// texts, scripts, steps and patterns are held to the limits of
/// core/contentlimits.h, and a duration below 0 is refused as the grid refuses it.
namespace file {

inline const QString FormatName = QStringLiteral("vantoro-pattern");
constexpr int Version = 1;
inline const QString Suffix = QStringLiteral("vantoro-pattern");
/// A larger file is not read at all.
constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

struct ReadResult {
    bool ok = false;
    bool cancelled = false;
    ExchangeSet set;
    /// The first problem found, with its place in the file ("patterns[0].steps[2].duration: ...").
    QString problem;
};

/// What a check of a whole file keeps: the pattern names and how much there is.
struct Outline {
    bool ok = false;
    bool cancelled = false;
    QString problem; ///< as ReadResult::problem
    QStringList names;
    int steps = 0;
    int pictures = 0;
};

using TakePattern = std::function<bool(Pattern &&)>;
using TakePicture = std::function<bool(Picture &&)>;

/// The file's bytes for `set`.
QByteArray toBytes(const ExchangeSet &set);
/// Checks the whole content and returns it, or the first problem.
ReadResult fromBytes(const QByteArray &bytes, const IsCancelled &cancelled = {});
/// Reads and checks the file `path`.
ReadResult read(const QString &path, const IsCancelled &cancelled = {});

/// Checks the whole content as fromBytes() does, with the same problems,
/// but keeps only the names and counts: no text or picture outlives its check.
Outline outline(QByteArrayView bytes, const IsCancelled &cancelled = {});

/// The content of checked bytes read once more for an import, a pattern or
/// a picture at a time: every picture first, then the patterns in order.
/// The bytes must stay as they are until the import ends.
class StreamSource : public store::Source
{
public:
    explicit StreamSource(QByteArrayView bytes) : m_bytes(bytes) {}
    bool read(const TakePicture &takePicture, const TakePattern &takePattern,
              const IsCancelled &cancelled) override;
    QString problem() const override { return m_problem; }

private:
    QByteArrayView m_bytes;
    QString m_problem;
};

} // namespace file
} // namespace vantoro::exchange
