#include "callerrig.h"
#include "core/monotonicticker.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patternfixture.h"
#include "pictures/filechooser.h"
#include "pictures/picturelibrary.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace vantoro;
using namespace vantoro::test;

/// The picture library in the caller window, wired as the program wires it:
/// storing or deleting a picture stops calling, and calling starts again.
class TestPictureCalling : public QObject
{
    Q_OBJECT

private slots:
    void callingAfterAPictureWasStored_data();
    void callingAfterAPictureWasStored();
};

void TestPictureCalling::callingAfterAPictureWasStored_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("picture stored") << true;
    QTest::newRow("delete question answered") << false;
}

void TestPictureCalling::callingAfterAPictureWasStored()
{
    QFETCH(bool, store);
    CallerRig rig;
    rig.makeDatabase().addPicture(11, QStringLiteral("Loop"), imageBytes("PNG"));
    rig.open([](PatternWindow &window) {
        PictureLibrary::Parts parts;
        parts.window = &window;
        parts.pictureList = &window.caller().pictureList();
        parts.commitGridEdit = [&window] { window.commitPictureGridEdit(); };
        parts.stopCalling = [&window] { window.caller().commands().reset(); };
        auto *library = new PictureLibrary(parts, &window);
        QObject::connect(window.loadPictureButton(), &QAbstractButton::clicked, library,
                         &PictureLibrary::loadPictureClicked);
    });
    rig.show();
    rig.choosePattern(QStringLiteral("Pilot's Warm-up"));
    PatternCaller &caller = rig.w->caller();
    // The calling tick runs as in the program.
    caller.tickTimer()->start();
    rig.triggerMenu("mnuStartStop");
    QVERIFY(caller.engine().isCalling());

    // A picture file chosen in the dialog, or the dialog cancelled on a row
    // with a picture and the delete question answered No.
    const QString file = rig.dir.file(QStringLiteral("loop.png"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(imageBytes("PNG"));
    }
    filechooser::setHandler(
        [&](const filechooser::Request &r) { return store ? QDir::toNativeSeparators(file) : r.fileName; });
    rig.boxes.answers << msgbox::Answer::Yes << msgbox::Answer::No;
    if (!store)
        QVERIFY(caller.pictureList().moveTo(0)); // a row with a picture
    rig.w->loadPictureButton()->click();
    filechooser::setHandler({});
    QVERIFY(!caller.engine().isCalling());

    // Start/Stop is heard calling from the first figure, at its second.
    const int heardBefore = int(rig.voiceLog->spoken.size());
    rig.triggerMenu("mnuStartStop");
    QVERIFY(caller.engine().isCalling());
    QTRY_COMPARE(rig.voiceLog->spoken.mid(heardBefore), QStringList{QStringLiteral("Loop")});
    QCOMPARE(caller.commands().state().lastCalledRow, 0);
}

QTEST_MAIN(TestPictureCalling)
#include "tst_picturecalling.moc"
