// The Jet 4 test writer, checked by two readers that share no code with it:
// mdbtools' mdb-export and the JavaScript package mdb-reader.
#include "accessfixture.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using vantoro::test::AccessFixture;

namespace {

QByteArray run(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QString need(const QString &program)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        qWarning("%s is not installed (scripts/install-deps.sh --test installs it)", qPrintable(program));
    return path;
}

} // namespace

class TestJet4Readers : public QObject
{
    Q_OBJECT

private slots:
    void mdbExport();
    void mdbReader();
};

void TestJet4Readers::mdbExport()
{
    const QString exporter = need(QStringLiteral("mdb-export"));
    QVERIFY(!exporter.isEmpty());
    const AccessFixture fixture;
    vantoro::test::TempProgramFolder dir;
    dir.write(QStringLiteral("fixture.mdb"), fixture.file);
    const QString file = dir.file(QStringLiteral("fixture.mdb"));
    QCOMPARE(QString::fromUtf8(run(exporter, {file, QStringLiteral("Pattern_List")})),
             QStringLiteral("Pattern,Step,Duration,Text_Spoken,Picture_Num,Start_Sec,Var_Start_Sec\n"
                            "\"Sunday's Warm-up\",1,5.5,\"Loop\",1,,\n"
                            "\"Sunday's Warm-up\",2,,\"Roll\",2,6,6\n"
                            "\"Sunday's Warm-up\",3,2.75,,3,,\n"
                            "\"Club Pattern\",1,0.1,\"Take-off, then \u201Cclimb\u201D \u00E9\",4,,\n"
                            "\"Club Pattern\",2,12,,,,\n"));
    const QStringList pictures = QString::fromUtf8(run(exporter, {QStringLiteral("-b"), QStringLiteral("hex"),
                                                                  file, QStringLiteral("Picture_List")}))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(pictures.size(), 5);
    QCOMPARE(
        pictures.at(1),
        QStringLiteral("1,\"Loop\",\"%1\"").arg(QString::fromLatin1(fixture.rawBitmap.toHex().toUpper())));
    QVERIFY(pictures.at(2).startsWith(QStringLiteral("2,\"Roll\",\"151C")));
    QVERIFY(pictures.at(2).contains(QString::fromLatin1(fixture.wrappedBitmap.toHex().toUpper())));
    QCOMPARE(pictures.at(3), QStringLiteral("3,\"No picture yet\","));
    QCOMPARE(pictures.at(4),
             QStringLiteral("4,\"Tiny\",\"%1\"")
                 .arg(QString::fromLatin1(fixture.pictures.at(3).at(2).toByteArray().toHex().toUpper())));
}

void TestJet4Readers::mdbReader()
{
    const QString node = need(QStringLiteral("node"));
    const QString npm = need(QStringLiteral("npm"));
    QVERIFY(!node.isEmpty() && !npm.isEmpty());
    // The package and its locked dependencies, installed once into a scratch folder of the build.
    const QString scratch = QStringLiteral(VANTORO_MDBREADER_SCRATCH);
    QVERIFY(QDir().mkpath(scratch));
    for (const char *name : {"package.json", "package-lock.json", "dump.mjs"}) {
        const QString from = QStringLiteral(VANTORO_MDBREADER_SOURCE "/") + QLatin1String(name);
        const QString to = scratch + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(to);
        QVERIFY(QFile::copy(from, to));
    }
    if (!QFile::exists(scratch + QStringLiteral("/node_modules/mdb-reader/package.json")))
        QVERIFY(!run(npm, {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund")},
                     scratch)
                     .isNull());

    const AccessFixture fixture;
    vantoro::test::TempProgramFolder dir;
    dir.write(QStringLiteral("fixture.mdb"), fixture.file);
    const QByteArray out =
        run(node, {scratch + QStringLiteral("/dump.mjs"), dir.file(QStringLiteral("fixture.mdb"))});
    QJsonParseError error;
    const QJsonObject tables = QJsonDocument::fromJson(out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(tables.keys(), (QStringList{"Pattern_List", "Picture_List"}));

    const QStringList stepColumns = {"Pattern",     "Step",      "Duration",     "Text_Spoken",
                                     "Picture_Num", "Start_Sec", "Var_Start_Sec"};
    const QJsonArray steps = tables.value(QStringLiteral("Pattern_List")).toArray();
    QCOMPARE(steps.size(), fixture.steps.size());
    for (int i = 0; i < steps.size(); ++i) {
        for (int c = 0; c < stepColumns.size(); ++c) {
            const QJsonValue got = steps.at(i).toObject().value(stepColumns.at(c));
            const QVariant want = fixture.steps.at(i).at(c);
            if (want.isNull())
                QVERIFY2(got.isNull(), qPrintable(stepColumns.at(c)));
            else if (want.typeId() == QMetaType::QString)
                QCOMPARE(got.toString(), want.toString());
            else
                QCOMPARE(got.toDouble(), want.toDouble());
        }
    }
    const QJsonArray pictures = tables.value(QStringLiteral("Picture_List")).toArray();
    QCOMPARE(pictures.size(), 4);
    const QList<QByteArray> stored = {fixture.rawBitmap, QByteArray(), QByteArray(),
                                      fixture.pictures.at(3).at(2).toByteArray()};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject row = pictures.at(i).toObject();
        QCOMPARE(row.value(QStringLiteral("ID")).toInt(), i + 1);
        QCOMPARE(row.value(QStringLiteral("Description")).toString(),
                 fixture.pictures.at(i).at(1).toString());
        const QByteArray bytes = QByteArray::fromBase64(row.value(QStringLiteral("Picture"))
                                                            .toObject()
                                                            .value(QStringLiteral("base64"))
                                                            .toString()
                                                            .toLatin1());
        if (i == 1)
            QVERIFY(bytes.startsWith("\x15\x1C") && bytes.contains(fixture.wrappedBitmap));
        else if (i == 2)
            QVERIFY(row.value(QStringLiteral("Picture")).isNull());
        else
            QCOMPARE(bytes, stored.at(i));
    }
}

QTEST_GUILESS_MAIN(TestJet4Readers)
#include "tst_jet4readers.moc"
