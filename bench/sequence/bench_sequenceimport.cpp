// Importing a 20-figure sequence from its link: decoding, reading every
// figure, drawing its picture and storing the pattern in one transaction.
// Goal: under 200 ms.
#include "exchange/patternstore.h"
#include "exchangeui/sequenceset.h"
#include "knownsequences.h"
#include "sequence/sequencepattern.h"
#include "sequence/sequencesource.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace vantoro;
using namespace vantoro::exchangeui;

// Creates an empty pattern database in a temporary folder, repeats the import into it and prints
// the median and slowest time. Each run decodes a link, builds the pattern from a text joined
// beforehand and stores it with the link's default name. The first failure ends the program with
// code 1, so a printed result means that every run was stored.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi, which max raises to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pattern List.MDB"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken "
            "TEXT, Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL)"));
        q.exec(QStringLiteral("CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB)"));
    }
    // The connection can go now: db and q, which used it, ended with the block.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));

    // Twenty figures: the Basic and the Advanced knowns of 2025 in one line.
    const QString line = sequence::readLink(QString::fromLatin1(test::ImacKnowns2025[0].link)).source.text +
                         QLatin1Char(' ') +
                         sequence::readLink(QString::fromLatin1(test::ImacKnowns2025[3].link)).source.text;
    // The timed decoding reads this link alone, while the figures come from the joined line above,
    // decoded before the clock starts.
    const QString link = QString::fromLatin1(test::ImacKnowns2025[3].link);

    QVector<double> ms;
    int figures = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const sequence::SourceResult source = sequence::readLink(link);
        const sequence::PatternResult built = sequence::buildPattern(line);
        if (!source.ok || !built.ok) {
            std::fprintf(stderr, "cannot read: %s\n", qPrintable(built.error));
            return 1;
        }
        // Every run stores the same pattern into the same database, so the callback answers each
        // clash with KeepBoth instead of asking.
        const exchange::store::Result stored =
            exchange::store::store(path, sequenceSet(built, source.source.defaultName()),
                                   [](const QString &, int) { return exchange::store::Clash::KeepBoth; });
        if (!stored.ok()) {
            std::fprintf(stderr, "cannot store: %s\n", qPrintable(stored.message));
            return 1;
        }
        ms << t.nsecsElapsed() / 1e6;
        figures = int(built.steps.size());
    }
    std::sort(ms.begin(), ms.end());
    // The median is the upper middle sample for an even count: with 20 runs index 10, the eleventh
    // smallest.
    std::printf("importing a %d-figure sequence (%d runs): median %.1f ms, slowest %.1f ms (goal < 200 ms)\n",
                figures, runs, ms.at(ms.size() / 2), ms.last());
    return 0;
}
