// The View menu through the real main window: ranges for the voice (presets and the fit to
// this speaker's targets, never to the voice itself), the analysis method that Woman and
// Child switch to, the hint a high voice brings up, the pictures following the ranges in
// hertz, and full screen.
#include "support/NoDevices.h"
#include "support/PrivateHome.h"
#include "app/MainWindow.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "chart/LiveOverlay.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "support/RecordingPresenter.h"
#include "support/TaskThreadLoop.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(AnalysisMethod)

namespace {

class TestWindow : public MainWindow {
protected:
    void ReopenCard() override {}
    std::unique_ptr<VoiceAnalyzer> CreateAnalyzer() override
    {
        return std::make_unique<VoiceAnalyzer>(std::make_unique<NoDevices>());
    }
};

QAction* RangesItem(MainWindow& w, const QString& text)
{
    auto* ranges = w.findChild<QMenu*>("menuRanges");
    if (!ranges)
        return nullptr;
    for (QAction* a : ranges->actions())
        if (QString(a->text()).remove('&') == text)
            return a;
    return nullptr;
}

// A frame with a marker at (F1, F2) for the chart's orientation.
VoiceResult Voiced(int f1, int f2, int confidence = 80)
{
    const bool f1Vertical = F1IsVertical(Settings().ViewArea);
    VoiceResult r{150, 80, 40, {}};
    r.candidates[0] = {f1Vertical ? HzPoint{f2, f1} : HzPoint{f1, f2}, confidence};
    return r;
}

// The view area's ranges by formant, for either orientation.
FormantRanges RangesOf(const Rect& a)
{
    const bool v = F1IsVertical(a);
    const auto lo = [](int p, int q) { return std::min(p, q); };
    const auto hi = [](int p, int q) { return std::max(p, q); };
    return v ? FormantRanges{lo(a.top, a.bottom), hi(a.top, a.bottom), lo(a.left, a.right), hi(a.left, a.right)}
             : FormantRanges{lo(a.left, a.right), hi(a.left, a.right), lo(a.top, a.bottom), hi(a.top, a.bottom)};
}

bool SameDirections(const Rect& a, const Rect& b)
{
    return F1IsVertical(a) == F1IsVertical(b) && (a.left > a.right) == (b.left > b.right)
           && (a.top > a.bottom) == (b.top > b.bottom);
}

const Rect Swapped{200, 2500, 750, 700};

} // namespace

class ViewMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateHome(privateHome); }

    void init()
    {
        // Each window saves the settings as it closes; every case starts without them.
        QDir().mkpath(QFileInfo(QString::fromStdString(SettingsFilePath())).absolutePath());
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        Settings() = AppSettings();
        Settings().Maximized = false;
        presenter = std::make_unique<RecordingPresenter>();
    }

    void cleanup()
    {
        presenter.reset();
        Settings() = AppSettings();
    }

    void presetsApplyAtOnceKeepingTheAxes_data()
    {
        QTest::addColumn<Rect>("before");
        QTest::addColumn<QString>("item");
        QTest::addColumn<Rect>("after");
        QTest::newRow("man") << DefaultViewArea << "Man" << Rect{2600, 200, 600, 800};
        QTest::newRow("child") << DefaultViewArea << "Child" << Rect{3500, 300, 800, 1250};
        QTest::newRow("woman, axes swapped") << Swapped << "Woman" << Rect{250, 3000, 1000, 700};
    }

    void presetsApplyAtOnceKeepingTheAxes()
    {
        QFETCH(Rect, before);
        QFETCH(QString, item);
        QFETCH(Rect, after);
        Settings().ViewArea = before;
        TestWindow w;
        QVERIFY(w.Start());
        QAction* action = RangesItem(w, item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(Settings().ViewArea, after);
        // The chart took them: its mapping and the rulers' titles follow the new area.
        QCOMPARE(w.Chart()->PixelToHz({0, 0}), (HzPoint{after.left, after.top}));
    }

    // The menu shows which preset the chart's ranges are, as it opens: none for the default
    // ranges or ranges typed in the settings; fitting to the speaker is no preset.
    void rangesMenuMarksTheCurrentPreset()
    {
        TestWindow w;
        QVERIFY(w.Start());
        auto* ranges = w.findChild<QMenu*>("menuRanges");
        QVERIFY(ranges);
        const auto checked = [&] {
            emit ranges->aboutToShow();
            QStringList names;
            for (QAction* a : ranges->actions())
                if (a->isChecked())
                    names << QString(a->text()).remove('&');
            return names;
        };
        QCOMPARE(checked(), QStringList());
        QVERIFY(!RangesItem(w, "Fit to this speaker")->isCheckable());
        RangesItem(w, "Woman")->trigger();
        QCOMPARE(checked(), QStringList{"Woman"});
        Settings().ViewArea = Swapped;
        QCOMPARE(checked(), QStringList());
        RangesItem(w, "Child")->trigger();   // keeping the swapped axes
        QCOMPARE(checked(), QStringList{"Child"});
        RangesItem(w, "Child")->trigger();   // again: still the current one
        QCOMPARE(checked(), QStringList{"Child"});
    }

    // Woman and Child also switch the analysis to Precise, at once, and say so in the status
    // line; Man leaves the method, and a method already precise is not announced.
    void womanAndChildSwitchToPrecise_data()
    {
        QTest::addColumn<AnalysisMethod>("before");
        QTest::addColumn<QString>("item");
        QTest::addColumn<AnalysisMethod>("after");
        const auto S = AnalysisMethod::Standard;
        const auto P = AnalysisMethod::Precise;
        QTest::newRow("woman") << S << "Woman" << P;
        QTest::newRow("child") << S << "Child" << P;
        QTest::newRow("man") << S << "Man" << S;
        QTest::newRow("man keeps precise") << P << "Man" << P;
        QTest::newRow("woman, already precise") << P << "Woman" << P;
    }

    void womanAndChildSwitchToPrecise()
    {
        QFETCH(AnalysisMethod, before);
        QFETCH(QString, item);
        QFETCH(AnalysisMethod, after);
        Settings().Method = before;
        TestWindow w;
        QVERIFY(w.Start());
        w.Analyzer()->Live().AnalyseFrame(0);
        QCOMPARE(w.Analyzer()->Live().Method(), before);
        RangesItem(w, item)->trigger();
        QCOMPARE(Settings().Method, after);
        w.Analyzer()->Live().AnalyseFrame(0);
        QCOMPARE(w.Analyzer()->Live().Method(), after);
        QCOMPARE(w.statusBar()->currentMessage(),
                 before != after ? QString("Analysis method switched to Precise, which follows women's and "
                                           "children's voices")
                                 : QString());
    }

    // A high voice with the standard method brings up one line at the chart's bottom left,
    // clear of the read-outs, naming the setting as the menu and the dialog do; Woman takes it
    // away with the method, and it does not come back.
    void highVoiceHintGoesWithThePreciseMethod()
    {
        TestWindow w;
        QVERIFY(w.Start());
        ChartView* chart = w.Chart();
        int64_t now = 0;
        chart->SetTrailClock([&now] { return now; });
        VoiceResult high = Voiced(500, 1500);
        high.pitchHz = 230;
        const auto speak = [&](int64_t ms) {
            for (const int64_t end = now + ms; now < end; now += 110)
                chart->OnVoiceResult(high);
        };
        QLabel* hint = chart->VoiceHint();
        speak(2000);
        QVERIFY(!hint->isVisible());
        speak(1500);
        QVERIFY(hint->isVisible());

        QString general = w.menuBar()->actions().at(0)->text();
        general.remove('&');
        const QString path = QString("%1 > %2 > Miscellaneous > Analysis method")
                                 .arg(general, QString(w.SettingsAction()->text()).remove('&'));
        QCOMPARE(hint->text(), QString("A high voice: Precise follows it better (%1)").arg(path));
        const QRect chartArea = chart->ChartWidget()->rect();
        QVERIFY(chartArea.contains(hint->geometry()));
        QVERIFY(hint->geometry().bottom() > chartArea.height() * 3 / 4);
        QVERIFY(!OverlayRegion(chart->CurrentOverlay()).translated(1, 1).intersects(hint->geometry()));
        QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));

        RangesItem(w, "Woman")->trigger();
        QVERIFY(!hint->isVisible());
        speak(5000);
        QVERIFY(!hint->isVisible());
        Settings().Method = AnalysisMethod::Standard;
        speak(5000);
        QVERIFY(!hint->isVisible());
        chart->SetTrailClock(nullptr);
    }

    // Only the targets count: every target's mean +- one deviation is held, the voice's frame
    // far outside them is not.
    void fitToTheTargets_data()
    {
        QTest::addColumn<Rect>("before");
        QTest::newRow("F1 vertical") << DefaultViewArea;
        QTest::newRow("axes swapped") << Swapped;
    }

    void fitToTheTargets()
    {
        QFETCH(Rect, before);
        Settings().ViewArea = before;
        TestWindow w;
        QVERIFY(w.Start());
        w.Chart()->OnVoiceResult(Voiced(1200, 3000));
        w.Chart()->Targets().Add(VowelTarget{"heed", VowelTarget::Kind::Target, 300, 2200, 20, 50, 0, 9});
        w.Chart()->Targets().Add(VowelTarget{"hard", VowelTarget::Kind::Attempt, 700, 1100, 30, 60, 0, 9});
        RangesItem(w, "Fit to this speaker")->trigger();
        const Rect area = Settings().ViewArea;
        QVERIFY(SameDirections(area, before));
        const FormantRanges r = RangesOf(area);
        QVERIFY2(r.f1Low <= 280 && r.f1High >= 730 && r.f1High < 1000,
                 qPrintable(QString("F1 %1-%2").arg(r.f1Low).arg(r.f1High)));
        QVERIFY2(r.f2Low <= 1040 && r.f2High >= 2250 && r.f2High < 2600,
                 qPrintable(QString("F2 %1-%2").arg(r.f2Low).arg(r.f2High)));
        QVERIFY(!presenter->Saw("Fit to this speaker"));
    }

    // A minute of voice, stray frames and all, but no targets: its consonants would stretch the
    // ranges past its vowels, so there is nothing to fit; that is said, and the ranges stay.
    void aMinuteOfVoiceWithoutTargetsFitsNothing()
    {
        TestWindow w;
        QVERIFY(w.Start());
        ChartView* chart = w.Chart();
        for (int i = 0; i < 540; ++i) {
            chart->OnVoiceResult(Voiced(350 + (i * 7) % 301, 1000 + (i * 13) % 1001));
            if (i % 100 == 0)
                chart->OnVoiceResult(Voiced(1400, 3500));   // stray
        }
        RangesItem(w, "Fit to this speaker")->trigger();
        QCOMPARE(Settings().ViewArea, DefaultViewArea);
        QCOMPARE(presenter->TextOf("Fit to this speaker"), QString("Nothing to fit yet: capture a few vowels as targets."));
    }

    // The built-in picture is calibrated in hertz: inside a window of frequencies shown both
    // before and after a preset, its ink lies at the same hertz.
    void picturesMoveWithTheRanges()
    {
        Settings().ShowPicture.fill(false);
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        TestWindow w;
        QVERIFY(w.Start());
        ChartView* chart = w.Chart();
        const auto centre = [&] {
            const QImage& image = chart->Canvas().FrontBitmap();
            double f1 = 0, f2 = 0;
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) > 200)
                        continue;
                    const HzPoint hz = chart->PixelToHz({x, y});
                    if (hz.y < 300 || hz.y > 700 || hz.x < 900 || hz.x > 2200)
                        continue;
                    f1 += hz.y;
                    f2 += hz.x;
                    ++n;
                }
            }
            return std::array<double, 3>{f1 / std::max(n, 1), f2 / std::max(n, 1), double(n)};
        };
        const auto before = centre();
        QVERIFY(before[2] > 200);
        RangesItem(w, "Woman")->trigger();
        QCOMPARE(Settings().ViewArea, (Rect{3000, 250, 700, 1000}));
        const auto after = centre();
        QVERIFY2(std::abs(after[0] - before[0]) < 15 && std::abs(after[1] - before[1]) < 30,
                 qPrintable(QString("(%1, %2) Hz before, (%3, %4) Hz after")
                                .arg(before[0]).arg(before[1]).arg(after[0]).arg(after[1])));
    }

    // F11 toggles full screen and the chart is laid out for it; Esc does not leave it; the
    // state is not stored.
    void fullScreen()
    {
        TestWindow w;
        QVERIFY(w.Start());
        QVERIFY(!w.isMaximized());
        QAction* action = w.FullScreenAction();
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F11));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QSize normal = w.size();

        QTest::keyClick(&w, Qt::Key_F11);
        QTRY_VERIFY(w.isFullScreen());
        QVERIFY(action->isChecked());
        const QRect screen = w.screen()->geometry();
        QTRY_COMPARE(w.geometry(), screen);
        QTRY_COMPARE(w.Chart()->geometry(), w.ChartRectangle());
        QVERIFY(w.Chart()->geometry().width() > normal.width() - 400);
        QVERIFY(!Settings().Maximized);

        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isFullScreen());

        QTest::keyClick(&w, Qt::Key_F11);
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(!action->isChecked());
        QVERIFY(!w.isMaximized());
        QTRY_COMPARE(w.size(), normal);
        QTRY_COMPARE(w.Chart()->geometry(), w.ChartRectangle());
        QVERIFY(!Settings().Maximized);
    }

private:
    QTemporaryDir privateHome;
    std::unique_ptr<RecordingPresenter> presenter;
};

QTEST_MAIN(ViewMenuTest)
#include "view_menu_test.moc"
