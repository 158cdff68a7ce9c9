#include "manualviewer/manualviewer.h"
#include "manualviewer/textsearch.h"
#include "samplepdf.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfView>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::manualviewer;

Q_DECLARE_METATYPE(QList<vantoro::manualviewer::TextMatch>)

namespace {
const QStringList SamplePages = {
    QStringLiteral("Timer window\nThe timer counts up or down."),
    QStringLiteral("Pattern caller\nEach manoeuvre, such as a Stall\nturn, is called aloud."),
    QStringLiteral("Speed slider\nA loop or a stall turn takes longer when slower."),
};
} // namespace

class TestManualViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_manual = m_dir.filePath(QStringLiteral("manual.pdf"));
        QVERIFY(test::writeSamplePdf(m_manual, SamplePages));
    }

    void findInPages_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<TextMatch>>("matches");
        const QStringList pages = {"Loop and loop", "Stall\nturn", "LOOP"};
        QTest::newRow("any letter case, in page order")
            << pages << "loop" << QList<TextMatch>{{0, 0, 4}, {0, 9, 4}, {2, 0, 4}};
        QTest::newRow("phrase across a line end") << pages << "stall turn" << QList<TextMatch>{{1, 0, 10}};
        QTest::newRow("blanks in the needle loosened")
            << pages << "  Stall   turn " << QList<TextMatch>{{1, 0, 10}};
        QTest::newRow("nothing found") << pages << "spin" << QList<TextMatch>{};
        QTest::newRow("blank needle") << pages << "  " << QList<TextMatch>{};
        QTest::newRow("no overlaps") << QStringList{"aaaa"} << "aa" << QList<TextMatch>{{0, 0, 2}, {0, 2, 2}};
        QTest::newRow("pattern characters taken literally")
            << QStringList{"1+1 = 2, 11 = 11"} << "1+1" << QList<TextMatch>{{0, 0, 3}};
    }
    void findInPages()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, needle);
        QFETCH(QList<TextMatch>, matches);
        QCOMPARE(vantoro::manualviewer::findInPages(pages, needle), matches);
    }

    void load_refusesWhatIsNoPdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("header only") << QByteArray("%PDF-1.4\n") << true;
        QTest::newRow("text file") << QByteArray("Vantoro manual\n") << true;
    }
    void load_refusesWhatIsNoPdf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        const QString path = m_dir.filePath(QStringLiteral("bad.pdf"));
        QFile::remove(path);
        if (present) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        ManualViewer viewer;
        QString error;
        QVERIFY(!viewer.load(path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(viewer.pageCount(), 0);
    }

    void pages_navigate()
    {
        ManualViewer viewer;
        QVERIFY(viewer.load(m_manual));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Vantoro User Manual"));
        QCOMPARE(viewer.pageCount(), 3);
        QCOMPARE(viewer.currentPage(), 0);
        auto *next = viewer.findChild<QToolButton *>("nextPage");
        auto *previous = viewer.findChild<QToolButton *>("previousPage");
        auto *number = viewer.findChild<QSpinBox *>("pageNumber");
        QVERIFY(next && previous && number);
        QCOMPARE(viewer.findChild<QLabel *>("pageTotal")->text().trimmed(), QStringLiteral("of 3"));
        QVERIFY(!previous->isEnabled());
        QScrollBar *scroll = viewer.findChild<QPdfView *>("pages")->verticalScrollBar();
        QCOMPARE(scroll->value(), 0);

        next->click();
        QCOMPARE(viewer.currentPage(), 1);
        QCOMPARE(number->value(), 2);
        QVERIFY(scroll->value() > 0); // the view moved to the page
        number->setValue(3);
        QCOMPARE(viewer.currentPage(), 2);
        QVERIFY(!next->isEnabled());
        next->click(); // nothing beyond the last page
        QCOMPARE(viewer.currentPage(), 2);
        previous->click();
        QCOMPARE(viewer.currentPage(), 1);
        viewer.goToPage(99);
        QCOMPARE(viewer.currentPage(), 2);
        viewer.goToPage(-5);
        QCOMPARE(viewer.currentPage(), 0);

        // Scrolling to the end shows the last page's number.
        scroll->setValue(scroll->maximum());
        QTRY_COMPARE(number->value(), 3);
        QVERIFY(next->isEnabled() == false);
    }

    void zoom_stepsAndFits()
    {
        ManualViewer viewer;
        QVERIFY(viewer.load(m_manual));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        auto *choice = viewer.findChild<QComboBox *>("zoomChoice");
        QCOMPARE(viewer.zoom(), 0.0); // fits the width at first
        QCOMPARE(choice->currentText(), QStringLiteral("Fit width"));

        viewer.setZoom(1.0);
        viewer.zoomIn();
        QCOMPARE(viewer.zoom(), 1.25);
        QCOMPARE(choice->currentText(), QStringLiteral("125%"));
        viewer.zoomOut();
        viewer.zoomOut();
        QCOMPARE(viewer.zoom(), 0.75);
        for (int i = 0; i < 10; ++i)
            viewer.zoomOut();
        QCOMPARE(viewer.zoom(), 0.5); // the smallest step
        for (int i = 0; i < 10; ++i)
            viewer.zoomIn();
        QCOMPARE(viewer.zoom(), 4.0); // the largest
        viewer.goToPage(2);
        viewer.fitToWidth();
        QCOMPARE(viewer.zoom(), 0.0);
        QCOMPARE(viewer.currentPage(), 2); // zooming keeps the page
    }

    void find_goesToEachMatch()
    {
        ManualViewer viewer;
        QVERIFY(viewer.load(m_manual));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        auto *result = viewer.findChild<QLabel *>("findResult");

        QCOMPARE(viewer.find(QStringLiteral("stall turn")), 2);
        QCOMPARE(viewer.currentPage(), 1);
        QCOMPARE(result->text(), QStringLiteral("1 of 2 (page 2)"));
        viewer.findNext();
        QCOMPARE(viewer.currentPage(), 2);
        QCOMPARE(result->text(), QStringLiteral("2 of 2 (page 3)"));
        viewer.findNext(); // round to the first again
        QCOMPARE(viewer.currentMatch(), 0);
        QCOMPARE(viewer.currentPage(), 1);
        viewer.findPrevious();
        QCOMPARE(viewer.currentMatch(), 1);

        // Typed into the find field, Return searches.
        auto *field = viewer.findChild<QLineEdit *>("findText");
        field->setText(QStringLiteral("TIMER"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(viewer.matches().size(), 2);
        QCOMPARE(viewer.currentPage(), 0);

        QCOMPARE(viewer.find(QStringLiteral("aileron")), 0);
        QCOMPARE(result->text(), QStringLiteral("Not found"));
        QCOMPARE(viewer.currentMatch(), -1);
    }

    void showManual_oneWindow()
    {
        QVERIFY(ManualViewer::showManual(m_manual));
        QPointer<ManualViewer> first = ManualViewer::openViewer();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(ManualViewer::showManual(m_manual)); // brought up again, not opened twice
        QCOMPARE(ManualViewer::openViewer(), first.data());
        QVERIFY(!ManualViewer::showManual(m_dir.filePath(QStringLiteral("none.pdf"))));
        QCOMPARE(ManualViewer::openViewer(), first.data()); // a failed attempt leaves it open
        first->close();
        QTRY_VERIFY(!first); // it deletes itself when closed
        QVERIFY(!ManualViewer::openViewer());
    }

private:
    QTemporaryDir m_dir;
    QString m_manual;
};

QTEST_MAIN(TestManualViewer)
#include "tst_manualviewer.moc"
