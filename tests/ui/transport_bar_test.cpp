// The transport bar on its own: what it shows in each state and what it asks for.
#include "ui/RecordControl.h"
#include "ui/TransportBar.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

class TransportBarTest : public QObject {
    Q_OBJECT

private slots:
    void formatsTimes_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("cut down, not rounded") << qint64(12999) << "0:12";
        QTest::newRow("minute") << qint64(65000) << "1:05";
        QTest::newRow("ten minutes") << qint64(600000) << "10:00";
        QTest::newRow("an hour") << qint64(3723000) << "1:02:03";
        QTest::newRow("negative") << qint64(-5) << "0:00";
    }
    void formatsTimes()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(TransportBar::FormatTime(ms), text);
    }

    void showsNameAndTimesOfAnOpenRecording()
    {
        TransportBar bar(nullptr);
        bar.Open(QStringLiteral("teacher.wav"), 65400);
        QCOMPARE(bar.findChild<QLabel*>("transportName")->text(), QStringLiteral("teacher.wav"));
        QCOMPARE(bar.findChild<QLabel*>("transportTime")->text(), QStringLiteral("0:00 / 1:05"));
        bar.SetPosition(12300);
        QCOMPARE(bar.findChild<QLabel*>("transportTime")->text(), QStringLiteral("0:12 / 1:05"));
        QCOMPARE(bar.findChild<QSlider*>("transportPosition")->value(), 12300);
        // Reports beyond the ends are held to them.
        bar.SetPosition(99999);
        QCOMPARE(bar.Position(), qint64(65400));
    }

    // The play button's face in each state: what it shows and what a press asks for.
    void playButtonFollowsTheState()
    {
        TransportBar bar(nullptr);
        bar.Open(QStringLiteral("a.wav"), 3000);
        QSignalSpy play(&bar, &TransportBar::playRequested);
        QSignalSpy pause(&bar, &TransportBar::pauseRequested);
        QSignalSpy seek(&bar, &TransportBar::seekRequested);
        auto* button = bar.findChild<QToolButton*>("transportPlay");
        QCOMPARE(button->accessibleName(), QStringLiteral("Play"));
        QVERIFY(!button->toolTip().isEmpty());

        button->click();
        QCOMPARE(play.count(), 1);
        QVERIFY(bar.Playing());
        QCOMPARE(button->accessibleName(), QStringLiteral("Pause"));

        button->click();
        QCOMPARE(pause.count(), 1);
        QVERIFY(!bar.Playing());

        // At the end the last position stays and the button plays again from the start.
        bar.SetPlaying(true);
        bar.SetEnded();
        QVERIFY(!bar.Playing());
        QVERIFY(bar.Ended());
        QCOMPARE(bar.TimeText(), QStringLiteral("0:03 / 0:03"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Play again"));
        seek.clear();
        button->click();
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.at(0).at(0).value<int64_t>(), int64_t(0));
        QCOMPARE(play.count(), 2);
        QCOMPARE(bar.Position(), qint64(0));
        QVERIFY(bar.Playing());
    }

    void sliderSeeksAndIsNotUndoneWhileHeld()
    {
        TransportBar bar(nullptr);
        bar.Open(QStringLiteral("a.wav"), 10000);
        QSignalSpy seek(&bar, &TransportBar::seekRequested);
        auto* slider = bar.findChild<QSlider*>("transportPosition");
        // A report moves the slider without asking for a seek.
        bar.SetPosition(2000);
        QCOMPARE(seek.count(), 0);
        // The user's move asks for one at once.
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.at(0).at(0).value<int64_t>(), int64_t(7000));
        QCOMPARE(bar.TimeText(), QStringLiteral("0:07 / 0:10"));
        // While the slider is held, reports do not pull it back.
        slider->setSliderDown(true);
        bar.SetPosition(2500);
        QCOMPARE(slider->value(), 7000);
        slider->setSliderDown(false);
        bar.SetPosition(2500);
        QCOMPARE(slider->value(), 2500);
    }

    void reopeningStartsAfresh()
    {
        TransportBar bar(nullptr);
        bar.Open(QStringLiteral("a.wav"), 3000);
        bar.SetNote(QStringLiteral("Silent: no output device"));
        bar.SetEnded();
        bar.Open(QStringLiteral("b.flac"), 5000);
        QVERIFY(!bar.Ended());
        QVERIFY(!bar.Playing());
        QCOMPARE(bar.TimeText(), QStringLiteral("0:00 / 0:05"));
        QVERIFY(bar.findChild<QLabel*>("transportNote")->isHidden());
    }

    void halfSpeedAsksOnlyWhenTheUserToggles()
    {
        TransportBar bar(nullptr);
        bar.Open(QStringLiteral("a.wav"), 3000);
        QSignalSpy speed(&bar, &TransportBar::speedChanged);
        bar.SetHalfSpeed(true);
        QCOMPARE(speed.count(), 0);
        QVERIFY(bar.HalfSpeed());
        bar.findChild<QToolButton*>("transportHalfSpeed")->click();
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.at(0).at(0).toDouble(), 1.0);
    }

    void recordControlShowsElapsedOnlyWhileRecording()
    {
        RecordControl control(nullptr);
        control.show();
        QCOMPARE(control.Button()->accessibleName(), QStringLiteral("Record"));
        QVERIFY(control.ElapsedLabel()->isHidden());
        control.SetRecording(true);
        control.SetElapsed(61500);
        QCOMPARE(control.ElapsedLabel()->text(), QStringLiteral("1:01"));
        QVERIFY(!control.ElapsedLabel()->isHidden());
        QCOMPARE(control.Button()->accessibleName(), QStringLiteral("Stop recording"));
        QSignalSpy toggled(&control, &RecordControl::toggled);
        control.Button()->click();
        QCOMPARE(toggled.count(), 1);
        control.SetRecording(false);
        QVERIFY(control.ElapsedLabel()->isHidden());
    }
};

QTEST_MAIN(TransportBarTest)
#include "transport_bar_test.moc"
