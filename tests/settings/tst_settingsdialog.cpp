/*
 * Drives the settings dialog as a user would, with clicks, keys and focus changes, and checks what
 * it writes to AppState and does to the timer window. Each test makes its own AppState and a plain
 * QWidget standing in for the timer, then builds the dialog on both. The state has to be filled
 * first, because the dialog loads its controls from it while being built. After that, changes in
 * the controls go straight into the state and the window, with no separate apply step.
 */
#include "core/twips.h"
#include "settings/settingsdialog.h"
#include "settings/settingslayout.h"
#include "testsupport.h"
#include "winsvc/windoweffects.h"
#include "winsvc/windoweffectsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace vantoro;

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    // Compares the finished dialog with the layout table, which is in twips; sizes are converted
    // to pixels first.
    void layout_everyControlWhereTheTableSays()
    {
        AppState s;
        QWidget timer;
        SettingsDialog d(s, &timer);
        QCOMPARE(d.size(), QSize(twips::toPixels(settingslayout::DialogWidth),
                                 twips::toPixels(settingslayout::DialogHeight)));
        for (const layout::Control &row : settingslayout::Table) {
            // Controls are found by object name, so each name in the table must match the one set
            // in the dialog; a missing one is reported by that name.
            const auto *control = d.findChild<QWidget *>(QLatin1String(row.name));
            QVERIFY2(control, row.name);
            QCOMPARE(control->geometry(), row.pixels());
        }
    }

    // Follows the alpha value through a first use: the slider rests at 50, ticking the option
    // starts at 100, and from then on the last value set while the option was ticked is the one
    // kept.
    void firstRun_translucencyStartsAt100()
    {
        AppState s;
        s.countUpMode = true;
        QWidget timer;
        SettingsDialog d(s, &timer);
        QCOMPARE(d.opacitySlider->value(), 50);
        QVERIFY(d.countUpOption->isChecked());
        d.translucentOption->click();
        QCOMPARE(d.opacitySlider->value(), 100);
        QCOMPARE(s.timerAlpha, qint16(100));
        QCOMPARE(windowAlpha(&timer), 100);

        d.opacitySlider->setValue(180);
        QCOMPARE(s.timerAlpha, qint16(180));
        QCOMPARE(windowAlpha(&timer), 180);

        // Clearing makes the window opaque and keeps the alpha for next time.
        d.translucentOption->click();
        QCOMPARE(windowAlpha(&timer), 255);
        QCOMPARE(s.timerAlpha, qint16(180));
        // With the option cleared the slider changes neither state nor window, so ticking it again
        // brings back 180 and not 70.
        d.opacitySlider->setValue(70);
        QCOMPARE(s.timerAlpha, qint16(180));
        QCOMPARE(windowAlpha(&timer), 255);
        d.translucentOption->click();
        QCOMPARE(windowAlpha(&timer), 180);
    }

    // Loading has to cope with a state that contradicts itself or is out of range.
    void loadShowsState_andFirstTrueModeWins()
    {
        AppState s;
        s.countUpMode = true;
        s.showClockMode = true;
        s.beepEveryMinute = true;
        s.startMinutes = -3;
        s.startSeconds = 9;
        s.timerAlpha = 300; // refused by the slider
        QWidget timer;
        SettingsDialog d(s, &timer);
        QVERIFY(d.countUpOption->isChecked());
        QVERIFY(!d.clockOption->isChecked());
        // Loading also tidies the state: the mode that lost is cleared there, so that the state
        // and the radio buttons agree.
        QCOMPARE(s.showClockMode, false);
        QVERIFY(d.beepOption->isChecked());
        // 300 does not fit, so the slider stays at its resting value and is not pushed to its
        // upper end.
        QCOMPARE(d.opacitySlider->value(), 50);
        QCOMPARE(d.startMinutes->text(), QStringLiteral("-3"));
        QCOMPARE(d.startSeconds->text(), QStringLiteral("9"));
    }

    // Changing the mode swaps the flags only. The running count stays at 42 and is not reset to
    // the start time.
    void modeButtons_keepRunningValue()
    {
        AppState s;
        s.countUpMode = true;
        s.timerSeconds = 42;
        QWidget timer;
        SettingsDialog d(s, &timer);
        d.countDownOption->click();
        QCOMPARE(s.countUpMode, false);
        QCOMPARE(s.countDownMode, true);
        QCOMPARE(s.timerSeconds, 42);
        d.clockOption->click();
        QCOMPARE(s.showClockMode, true);
        QCOMPARE(s.countDownMode, false);
    }

    // Text is read as a leading number, rounded, then checked. Minutes above 999 are cut to 999,
    // while seconds outside 0 to 59 become 0 and are not cut to the nearest limit.
    void startTime_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("startMins");
        QTest::addColumn<int>("startSecs");
        QTest::newRow("1500 limited to 999") << "1500"
                                             << "0" << 999 << 0;
        QTest::newRow("negative minutes kept") << "-3"
                                               << "10" << -3 << 10;
        QTest::newRow("seconds 75 give 0") << "1"
                                           << "75" << 1 << 0;
        QTest::newRow("seconds -5 give 0") << "1"
                                           << "-5" << 1 << 0;
        // The range check comes after rounding: 59.5 becomes 60, which is outside the range.
        QTest::newRow("59.5 rounds to 60, gives 0") << "1"
                                                    << "59.5" << 1 << 0;
        QTest::newRow("59.4 gives 59") << "1"
                                       << "59.4" << 1 << 59;
        // Halves round to the even neighbour, so 12.5 goes down to 12 and 13.5 in the next row
        // goes up to 14.
        QTest::newRow("12.5 gives 12") << "12.5"
                                       << "0" << 12 << 0;
        QTest::newRow("13.5 gives 14") << "13.5"
                                       << "0" << 14 << 0;
        QTest::newRow("letters read 0") << "abc"
                                        << "x" << 0 << 0;
        QTest::newRow("12 then letters") << "12min"
                                         << "30s" << 12 << 30;
        // A number too large to hold is not limited to 999: the box is ignored and the 7 set
        // before the test stays. The seconds box still commits its 5.
        QTest::newRow("too big keeps old") << "99999999999"
                                           << "5" << 7 << 5;
    }
    void startTime()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(int, startMins);
        QFETCH(int, startSecs);
        AppState s;
        // A value that no other row expects, so that "kept the old one" can be told from "read as
        // 0".
        s.startMinutes = 7;
        QWidget timer;
        SettingsDialog d(s, &timer);
        // Selecting first makes the typed text replace what the box showed, not add to it.
        d.startMinutes->selectAll();
        QTest::keyClicks(d.startMinutes, minutes);
        QTest::keyClick(d.startMinutes, Qt::Key_Return);
        d.startSeconds->selectAll();
        QTest::keyClicks(d.startSeconds, seconds);
        QTest::keyClick(d.startSeconds, Qt::Key_Return);
        QCOMPARE(s.startMinutes, startMins);
        QCOMPARE(s.startSeconds, startSecs);
        // A commit also restarts the count from the new start time; -3 minutes and 10 seconds give
        // -170.
        QCOMPARE(s.timerSeconds, startMins * 60 + startSecs);
        QCOMPARE(d.startMinutes->text(), minutes); // the box is not rewritten
    }

    // A start-time box commits when the user leaves it for another control
    // or presses Enter, and only after an edit: closing the dialog, or
    // another program taking the focus, leaves a running count alone.
    void leavingTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("startMins");
        QTest::newRow("typed, Tab") << "4"
                                    << "tab" << 4;
        QTest::newRow("typed, click into seconds") << "4"
                                                   << "click" << 4;
        QTest::newRow("typed, Enter") << "4"
                                      << "enter" << 4;
        QTest::newRow("typed, dialog closed") << "4"
                                              << "close" << 5;
        QTest::newRow("typed, other window active") << "4"
                                                    << "deactivate" << 5;
        QTest::newRow("untouched, Tab") << ""
                                        << "tab" << 5;
        QTest::newRow("untouched, Enter") << ""
                                          << "enter" << 5;
        QTest::newRow("untouched, dialog closed") << ""
                                                  << "close" << 5;
    }
    void leavingTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(int, startMins);
        AppState s;
        s.countUpMode = true;
        s.startMinutes = 5;
        s.timerSeconds = 7; // a count running at 0:07
        QWidget timer;
        QWidget other;
        // Created on the heap so that it can be destroyed in the middle of the test, before the
        // state is checked.
        auto *d = new SettingsDialog(s, &timer);
        d->show();
        // Focus changes reach the box only while the dialog is the active window, so the test
        // waits for that before it clicks.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::mouseClick(d->startMinutes, Qt::LeftButton);
        QVERIFY(d->startMinutes->hasFocus());
        if (!typed.isEmpty()) {
            d->startMinutes->selectAll();
            QTest::keyClicks(d->startMinutes, typed);
        }
        if (how == "tab")
            QTest::keyClick(d->startMinutes, Qt::Key_Tab);
        else if (how == "click")
            QTest::mouseClick(d->startSeconds, Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(d->startMinutes, Qt::Key_Return);
        else if (how == "deactivate") {
            // Moves the activation to a second window, which takes the focus from the box without
            // any other control of the dialog receiving it.
            other.show();
            other.activateWindow();
            // The window system hands over activation in its own time, so this polls until it has
            // happened.
            QTRY_VERIFY(!d->isActiveWindow());
        }
        // Closing and destroying both happen before the checks, so a commit made during either
        // would be caught.
        if (how == "close" || how == "deactivate") {
            d->close();
            delete d;
            d = nullptr;
        }
        QCOMPARE(s.startMinutes, startMins);
        // An uncommitted box leaves the count at 7; committing 4 minutes sets it to 240 seconds.
        QCOMPARE(s.timerSeconds, startMins == 5 ? 7 : startMins * 60);
        delete d;
    }

    // The flag has to change on the timer window, not on the dialog, and must come off again on
    // the second click.
    void alwaysOnTop_appliesToTimerWindow()
    {
        AppState s;
        QWidget timer;
        SettingsDialog d(s, &timer);
        d.onTopOption->click();
        QCOMPARE(s.timerOnTop, true);
        QVERIFY(timer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        d.onTopOption->click();
        QCOMPARE(s.timerOnTop, false);
        QVERIFY(!timer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // What the desktop cannot carry out is unticked and greyed with a line
    // that says why; the stored choice stays for a desktop that can.
    void effectsTheDesktopLacks_greyedWithWhy_data()
    {
        QTest::addColumn<bool>("asked"); // false: the platform's own answer (off-screen: both work)
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("translucency");
        QTest::newRow("both work") << false << true << true;
        QTest::newRow("no keep above") << true << false << true;
        QTest::newRow("no compositing manager") << true << true << false;
        QTest::newRow("neither") << true << false << false;
    }
    void effectsTheDesktopLacks_greyedWithWhy()
    {
        QFETCH(bool, asked);
        QFETCH(bool, onTop);
        QFETCH(bool, translucency);
        const QString why = QStringLiteral("why it is greyed");
        // Must come before the dialog is built, so that the dialog already finds the override when
        // it sets up its options.
        if (asked)
            setWindowEffectSupportForTesting(WindowEffectSupport{onTop, translucency, why});
        // A failed check returns early, so the override is lifted by a guard; otherwise it would
        // carry over into the following rows.
        const auto restore = qScopeGuard([] { setWindowEffectSupportForTesting(std::nullopt); });
        AppState s;
        // The state asks for both effects in every row, so an unticked box can only come from the
        // missing support.
        s.timerOnTop = true;
        s.timerTranslucent = true;
        s.timerAlpha = 120;
        QWidget timer;
        SettingsDialog d(s, &timer);
        // isVisible() is false for any child of a hidden window, so the note can only be checked
        // once the dialog is shown.
        d.show();
        QCOMPARE(d.onTopOption->isEnabled(), onTop);
        QCOMPARE(d.onTopOption->isChecked(), onTop);
        QCOMPARE(d.translucentOption->isEnabled(), translucency);
        QCOMPARE(d.translucentOption->isChecked(), translucency);
        QCOMPARE(d.opacitySlider->isEnabled(), translucency);
        const bool told = !onTop || !translucency;
        QCOMPARE(d.effectsNote->isVisible(), told);
        QCOMPARE(d.effectsNote->text(), told ? why : QString());
        // Plain text keeps the reason exactly as given, even if it contains characters that look
        // like markup.
        QCOMPARE(d.effectsNote->textFormat(), Qt::PlainText);
        // The line has room of its own below the options.
        QCOMPARE(d.height(),
                 twips::toPixels(settingslayout::DialogHeight + (told ? settingslayout::NoteHeight : 0)));
        if (told)
            QVERIFY(d.effectsNote->geometry().bottom() < d.height());
        // Unticking a greyed option must not be taken for a choice by the user, so all three
        // stored values survive.
        QCOMPARE(s.timerOnTop, true);
        QCOMPARE(s.timerTranslucent, true);
        QCOMPARE(s.timerAlpha, qint16(120));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
