#pragma once

#include "speech/api/outputformats.h"
#include "speech/api/voiceengine.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace vantoro::test {

/// One row of Pattern_List as a test writes it (null QVariants stay null).
struct StepRow {
    QVariant pattern;
    QVariant step;
    QVariant duration;
    QVariant text;
    QVariant picture;
};

/// A pattern database file with the program's two tables.
class PatternDb
{
public:
    /// Creates the file with the tables (it must not exist yet).
    explicit PatternDb(const QString &path);
    ~PatternDb();
    QString path() const { return m_path; }

    void addSteps(const QList<StepRow> &rows);
    /// Adds `count` steps of pattern `name`, `duration` seconds each.
    void addPattern(const QString &name, int count, double duration, int firstPicture = 1);
    void addPicture(int id, const QString &description, const QByteArray &bytes = QByteArray());
    /// Runs a statement (for breaking the file on purpose).
    void exec(const QString &sql);
    /// A column of Pattern_List in rowid order, as the file holds it now.
    QVariantList column(const QString &field, const QString &where = QString()) const;

private:
    QString m_path;
    QString m_connection;
};

/// Another program's lock on a database file, held from a connection of its
/// own until the object goes.
class OtherProgramLock
{
public:
    enum Kind {
        Exclusive, ///< "BEGIN EXCLUSIVE": nothing can read or write the file
        ReadOpen,  ///< a read left open: the file can be read, a commit cannot get through
    };
    OtherProgramLock(const QString &path, Kind kind);
    ~OtherProgramLock();
    OtherProgramLock(const OtherProgramLock &) = delete;
    OtherProgramLock &operator=(const OtherProgramLock &) = delete;

private:
    QString m_connection;
};

/// `image` as the bytes of a file in `format` ("PNG", "BMP", ...).
QByteArray encodeImage(const QImage &image, const char *format);
/// An image file's bytes: "BMP", "PNG", "JPG" (written by Qt) or "GIF" (a fixed tiny file).
QByteArray imageBytes(const QByteArray &format, QSize size = QSize(40, 30), QColor colour = Qt::red);

/// The starter database's warm-up: "Pilot's Warm-up" with Loop, Roll, Stall turn, Landing
/// (5, 8, 6, 10 seconds, pictures 11-14).
QList<StepRow> warmUpSteps();

/// A voice that records what it is asked to do.
class FakeVoice : public speech::VoiceEngine
{
public:
    struct Log {
        QStringList spoken;
        QList<unsigned> flags;
        QStringList prepared;
        QList<int> selectedVoices;
        QList<int> formats;
        QList<int> volumes;
        int cutOffs = 0;
    };

    explicit FakeVoice(QStringList voices = {QStringLiteral("Voice A"), QStringLiteral("Voice B")},
                       bool available = true);
    std::shared_ptr<Log> log = std::make_shared<Log>();

    bool isAvailable() const override { return m_available; }
    QStringList voiceDescriptions() const override { return m_available ? m_voices : QStringList(); }
    bool selectVoice(int index) override;
    bool setOutputFormat(int formatType) override;
    int outputFormat() const override { return m_format; }
    void setVolume(int percent) override { log->volumes.append(percent); }
    void cutOff() override { ++log->cutOffs; }
    void speak(const QString &text, unsigned flags) override;
    void prepare(const QString &text, unsigned) override { log->prepared << text; }

private:
    QStringList m_voices;
    bool m_available;
    int m_format = speech::speechformats::Mono22kHz;
};

/// A diagram-like picture (a figure drawn with a caption) as PNG bytes.
QByteArray diagramBytes(const QString &caption, int shape, QSize size = QSize(200, 150));

} // namespace vantoro::test
