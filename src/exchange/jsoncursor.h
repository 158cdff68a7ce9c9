#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace vantoro::exchange {

/// Reads JSON text a value at a time, without building a tree of it, so that
/// a reader can check its own limits as it goes and keep only what it takes.
/// Every read checks the syntax of what it passes; the first syntax problem
/// is kept with its place, and every read after it fails.
class JsonCursor
{
public:
    enum class Kind { Null, Bool, Number, String, Array, Object, End, Bad };

    explicit JsonCursor(QByteArrayView bytes) : m_bytes(bytes) {}

    /// Asked now and then while lists and objects are read or passed over;
    /// when it says so, reading ends as after a problem, and cancelled() is true.
    void setCancel(std::function<bool()> isCancelled) { m_isCancelled = std::move(isCancelled); }
    bool cancelled() const { return m_cancelled; }

    /// What the next value is (after blanks), without reading it.
    Kind next();
    /// Where the next value (or the one in trouble) begins: "line 3, column 7".
    QString where() const;
    QString where(qsizetype offset) const;
    /// The next value's place as a byte offset, to come back to with seek().
    qsizetype offset() const { return m_pos; }
    void seek(qsizetype offset) { m_pos = offset; }

    /// The members of an object: beginObject(), then nextMember() until it
    /// returns false, reading or skipping each member's value in between.
    bool beginObject();
    /// The next member's key as UTF-8 (false at the object's end). A key of
    /// more than 256 bytes is given as empty: no reader knows one that long.
    bool nextMember(QByteArray &key);
    /// The elements of an array likewise: beginArray(), then nextElement()
    /// before each element until it returns false.
    bool beginArray();
    bool nextElement();

    /// A string of at most `maxChars` characters (UTF-16 units); a longer one
    /// is passed over and `tooLong` set to its length. False when the value
    /// is no string, or too long.
    bool readString(QString &out, qsizetype maxChars, qsizetype *tooLong = nullptr);
    bool readNumber(double &out);
    /// Passes over the next value, whatever it is, checking its syntax.
    bool skipValue();
    /// After the outer value: nothing but blanks may follow.
    bool atEnd();

    /// The first syntax problem, with its place; empty while there is none.
    const QString &syntaxProblem() const { return m_problem; }

    /// Arrays and objects nested deeper than this are refused.
    static constexpr int MaxDepth = 64;

private:
    void skipBlanks();
    bool fail(qsizetype at, const QString &what);
    /// From the opening quote at m_pos to after the closing one.
    bool scanString(qsizetype &end, qsizetype &chars, bool &escaped);
    static void decode(QByteArrayView raw, QString &out);
    bool skipValueAt(int depth);
    bool scanNumber(qsizetype &end);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    QString m_problem;
    bool m_first = false; ///< the next member or element is the first one
    bool stop();
    std::function<bool()> m_isCancelled;
    bool m_cancelled = false;
    unsigned m_sinceAsked = 0;
};

} // namespace vantoro::exchange
