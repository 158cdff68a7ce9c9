#pragma once

#include "exchange/accessconversion.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace vantoro::exchange {

/// Runs one conversion of an Access pattern list in the conversion program
/// (vantoro-convert), so that whatever the file does to the reader, the
/// program goes on: the conversion program gets a time limit and a memory
/// limit, its error output is read and mostly discarded, and it can be
/// cancelled. Whichever way it ends, `finished` comes once, from the event
/// loop, after anything it left half done was finished or undone.
///
/// The caller holds the conversion lock (WorkFiles::lock) while it runs.
class ConversionProcess : public QObject
{
    Q_OBJECT

public:
    explicit ConversionProcess(QObject *parent = nullptr);
    ~ConversionProcess() override;

    /// Starts converting the Access file `path` in place; returns at once.
    void start(const QString &path);
    /// Ends the conversion program; `finished` reports a cancelled conversion.
    void cancel();
    bool isRunning() const;

    /// The conversion program: beside the executable (a build or a portable
    /// copy), else where an installation puts it (<prefix>/libexec/vantoro).
    static QString defaultProgram();
    /// The program started; tests name the one they built.
    static QString program();
    static void setProgram(const QString &path);
    /// How long reading may take: 30 s. Tests shorten it.
    static int timeLimit();
    static void setTimeLimit(int milliseconds);
    /// The most memory the conversion program may take: 512 MB.
    static qint64 memoryLimit();

signals:
    /// `report` says what was converted or why not; `recovery` what was
    /// done with what an ended conversion program left behind.
    void finished(const access::Report &report, const access::Recovery &recovery);

private:
    void readOutput();
    void readErrors();
    void ended(const access::Report &report);
    access::Report reportOfExit(int code, QProcess::ExitStatus status);

    QProcess m_process;
    QTimer m_limit;
    QString m_path;
    QByteArray m_output;
    QByteArray m_errorsHead; ///< the first few KB of the error output
    QByteArray m_errorsTail; ///< and the last few
    bool m_cancelled = false;
    bool m_timedOut = false;
    bool m_ended = true;
};

} // namespace vantoro::exchange
