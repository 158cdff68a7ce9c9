#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace vantoro {

/// The caller window's commands that take patterns out of the pattern
/// database and bring them in: the pattern exchange file, steps as CSV and
/// shared sequences.
/// Each asks for a file, reports what it did or why it did nothing, and
/// asks what to do with a pattern whose name is taken.
class ExchangeCommands : public QObject
{
    Q_OBJECT

public:
    struct Parts {
        QWidget *window = nullptr; ///< parent of every box and dialog
        QString databasePath;
        /// The pattern whose steps the window shows; empty or "All Patterns": every pattern.
        std::function<QString()> chosenPattern;
        /// True while a pattern is being called.
        std::function<bool()> isCalling;
        /// The database changed: the window reads it again.
        std::function<void()> reload;
        /// Chooses the pattern of this name in the window's selector.
        std::function<void(const QString &)> choosePattern;
    };

    explicit ExchangeCommands(Parts parts, QObject *parent = nullptr);

    void exportPattern();
    void importPattern();
    void exportSteps();
    void importSteps();
    /// A sequence written in the letter notation pilots share, from a text
    /// or saved sequence file, or from a sequence link, becomes a pattern.
    void importSequence();
    void importSequenceLink();

private:
    enum class Kind { Pattern, Steps };
    void exportAs(Kind kind);
    void importFrom(Kind kind);
    QString startFolder() const;
    void importSequenceText(const QString &title, const QString &line, const QString &defaultName);

    Parts m_parts;
    QString m_lastFolder;
};

} // namespace vantoro
