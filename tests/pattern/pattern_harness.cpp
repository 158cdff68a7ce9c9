// A small program that opens the pattern caller window over a fixture
// database, for looking at it by hand and for screenshots.
//   pattern_harness [--missing-db] [--tab N] [--call] [--locked] [--folder DIR] [--print-boxes]
// --locked: another program locks the database, then the speed is set to -100 % and calling starts.
#include "fakewindows.h"
#include "pattern/patternwindow.h"
#include "pattern/tabcontrol.h"
#include "patterncore/callingcommands.h"
#include "patterncore/callingengine.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternselection.h"
#include "patternfixture.h"
#include "winsvc/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vantoro;
using namespace vantoro::core;
using namespace vantoro::pattern;
using namespace vantoro::patterncore;
using namespace vantoro::winsvc;
using namespace vantoro::test;

namespace {
// The base class still keeps its own record of what was said. This class adds a copy on standard
// error, so calling can be followed in a terminal.
class PrintingVoice : public FakeVoice
{
public:
    PrintingVoice() : FakeVoice({"English (America)", "English (Great Britain)", "German", "French"}) {}
    void speak(const QString &text, unsigned flags) override
    {
        FakeVoice::speak(text, flags);
        std::fprintf(stderr, "speak: %s\n", qPrintable(text));
    }
};

void fillDatabase(const QString &path)
{
    PatternDb db(path);
    db.addSteps(warmUpSteps());
    const QStringList sportsman{
        "Takeoff",        "Straight Flight Out", "Half Reverse Cuban Eight", "Straight Flight Back",
        "Immelmann Turn", "45 Degree Down Line", "Box Exit and Re-entry"};
    QList<StepRow> rows;
    // Step numbers start at 1 and picture numbers at 21, so "Takeoff" is step 1 with picture 21
    // and the seventh step has picture 27. The picture loop at the end must use the same offset.
    for (int i = 0; i < sportsman.size(); ++i)
        rows.append({"AMA Sportsman", i + 1, 10.0, sportsman.at(i), 21 + i});
    db.addSteps(rows);
    const QStringList names{"Loop", "Roll", "Stall turn", "Landing"};
    for (int i = 0; i < 4; ++i)
        db.addPicture(11 + i, names.at(i), diagramBytes(names.at(i), i));
    // Where i % 3 is 2, at i = 2 and 5, pictures 23 and 26 are stored without image bytes, so the
    // window can also be looked at with a diagram that has no image.
    for (int i = 0; i < sportsman.size(); ++i)
        db.addPicture(21 + i, sportsman.at(i),
                      i % 3 == 2 ? QByteArray() : diagramBytes(sportsman.at(i), i, QSize(160, 120)));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temp;
    QString folder = temp.path();
    // The test i > 0 covers an absent option, for which indexOf gives -1. An option without a
    // value after it is ignored, and the temporary folder stays in use.
    if (const int i = int(args.indexOf("--folder")); i > 0 && i + 1 < args.size())
        folder = args.at(i + 1);
    qputenv("VANTORO_HOME", folder.toLocal8Bit());
    const QString dbPath = QDir(folder).filePath(queries::DatabaseFileName);
    // A database already in the folder is left as it is, so edits made in an earlier run with the
    // same --folder are still there.
    if (!args.contains("--missing-db") && !QFileInfo::exists(dbPath))
        fillDatabase(dbPath);

    // The handler must be in place before load(), which can already report failures. It answers Ok
    // at once, so no box waits for a click.
    if (args.contains("--print-boxes")) {
        msgbox::setHandler([](const msgbox::Request &r) {
            std::fprintf(stderr, "box [%s]: %s\n", qPrintable(r.title), qPrintable(r.text));
            return msgbox::Answer::Ok;
        });
    }
    AppState state;
    state.patternWindowOpen = true;
    FakeWindows windows;
    auto *w = new PatternWindow(state, windows, [] { return std::make_unique<PrintingVoice>(); });
    windows.pattern = w;
    w->load();
    w->show();
    if (const int i = int(args.indexOf("--tab")); i > 0 && i + 1 < args.size())
        w->findChild<TabControl *>("SSTab1")->setCurrentIndex(args.at(i + 1).toInt());
    if (args.contains("--call")) {
        auto *combo = w->findChild<QComboBox *>("Combo1");
        const int index = combo->findText("Pilot's Warm-up");
        combo->setCurrentIndex(index);
        // Setting the index from code emits no activated signal as a user's choice does, so the
        // pattern is chosen here explicitly.
        w->caller().choosePattern(combo->currentText());
        w->findChild<QCheckBox *>("chkShowArestiDiagram")->setChecked(true);
        w->findChild<QCheckBox *>("chkFollowedBy")->setChecked(true);
        w->caller().commands().startStop(combo->currentText(), 0);
        // At speed 0 the first warm-up step is due at second 1, so this one tick puts a call and
        // its diagrams on show at once.
        w->caller().commands().tick();
    }
    // Declared outside the block so that the lock lasts until the event loop ends.
    std::unique_ptr<OtherProgramLock> lock;
    if (args.contains("--locked")) {
        auto *combo = w->findChild<QComboBox *>("Combo1");
        combo->setCurrentIndex(combo->findText("Pilot's Warm-up"));
        w->caller().choosePattern(combo->currentText());
        // Taken after the pattern was chosen, because the steps could not be read from a locked
        // file.
        lock = std::make_unique<OtherProgramLock>(dbPath, OtherProgramLock::Exclusive);
        w->findChild<QScrollBar *>("HScroll1")->setValue(-100);
        w->caller().commands().startStop(combo->currentText(), -100);
    }
    return app.exec();
}
