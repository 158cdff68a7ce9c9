#pragma once

#include <QByteArray>
#include <QString>

namespace vantoro::sequence {

/// What a shared sequence says about itself, and its sequence line.
struct SequenceSource {
    QString category; ///< "Sportsman"
    QString location; ///< "2025 Known"
    QString klass;    ///< "powered" or "glider"
    QString program;  ///< "Known"
    QString rules;    ///< "IMAC"
    QString text;     ///< the sequence line in the letter notation

    /// The name a pattern made from it gets by default: rules, location and
    /// category ("IMAC 2025 Known Sportsman"), the program where the location
    /// does not name it.
    QString defaultName() const;
};

struct SourceResult {
    bool ok = false;
    QString error; ///< what is wrong, and where
    SequenceSource source;
};

/// The most bytes a sequence file or link may have: a sequence is a line of
/// a few hundred characters.
constexpr qsizetype MaxSourceBytes = 1024 * 1024;

/// Reads a sequence link ("https://openaero.net/?s=..."; the value of its
/// "s" parameter alone is accepted too).
SourceResult readLink(const QString &link);

/// Reads a saved sequence file: XML with a <sequence> root, or a text file
/// whose first line that is not blank is the sequence.
SourceResult readFile(const QByteArray &bytes);

/// Reads the XML form of a sequence (a saved file; links of older versions).
SourceResult readXml(const QByteArray &bytes);

} // namespace vantoro::sequence
