// Vowel targets in the main window, offscreen, with scripted results given to the chart as
// the analyzer gives them: capturing a steady vowel (its end, a second press, too few frames),
// naming it as a target or an attempt, the chart's drawing of it, undo, and the targets table
// with its CSV export and load.
#include "support/NoDevices.h"
#include "app/MainWindow.h"
#include "app/TargetCommands.h"
#include "annotations/UndoStack.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "analysis/VoiceConsumer.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "chart/TargetPainter.h"
#include "messages/Messages.h"
#include "settings/AppSettings.h"
#include "settings/SettingsPersistence.h"
#include "ui/ControlPanel.h"
#include "support/KeyboardReach.h"
#include "support/PrivateHome.h"
#include "support/RecordingPresenter.h"
#include "support/TaskThreadLoop.h"
#include "support/TinyFileLimit.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

class TestWindow final : public MainWindow {
protected:
    void ReopenCard() override {}
    std::unique_ptr<VoiceAnalyzer> CreateAnalyzer() override
    {
        return std::make_unique<VoiceAnalyzer>(std::make_unique<NoDevices>());
    }
};

// A result of the default view area (F2 across, F1 down) with the marker at (f1, f2), or
// without a marker.
VoiceResult Voiced(int f1, int f2)
{
    VoiceResult r;
    r.pitchHz = 120;
    r.pitchScore = 80;
    r.level = 60;
    r.candidates[0] = {HzPoint{f2, f1}, 70};
    return r;
}

VoiceResult Unvoiced()
{
    VoiceResult r;
    r.level = 5;
    r.candidates[0] = {HzPoint{1500, 500}, 0};
    return r;
}

// "Bed"'s vowel: eight frames around (700, 1200), F1 700 +- 10, F2 1200 +- 20, not
// correlated, between a frame at its onset and one at its offset that the capture leaves out.
// The live analysis whose listeners hear the scripted results: the chart, then the targets.
LiveAnalysis* live = nullptr;

void Hear(const VoiceResult& result)
{
    const std::vector<VoiceConsumer*> listeners = live->Listeners();
    for (VoiceConsumer* listener : listeners)
        listener->OnVoiceResult(result);
}

void SayEh(int repeats = 2)
{
    Hear(Voiced(450, 1900));
    for (int k = 0; k < repeats; ++k) {
        for (const auto& [f1, f2] : {std::pair{690, 1180}, {710, 1180}, {690, 1220}, {710, 1220}})
            Hear(Voiced(f1, f2));
    }
    Hear(Voiced(1600, 1700));
}

// Pixels of `colour` within a few pixels of the chart's point for (f1, f2).
int ColourNear(ChartView* chart, double f1, double f2, const QColor& colour)
{
    VowelTarget t;
    t.f1 = f1;
    t.f2 = f2;
    const HzPoint px = chart->HzToPixel(TargetPoint(t, Settings().ViewArea));
    const QImage image = chart->ChartWidget()->grab().toImage();
    int found = 0;
    for (int y = px.y - 3; y <= px.y + 5; ++y) {
        for (int x = px.x - 3; x <= px.x + 5; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
                std::abs(c.blue() - colour.blue()) < 12)
                ++found;
        }
    }
    return found;
}

VowelTarget MakeTarget(const char* label, VowelTarget::Kind kind, double f1, double f2)
{
    VowelTarget t;
    t.label = label;
    t.kind = kind;
    t.f1 = f1;
    t.f2 = f2;
    t.sdF1 = 12.5;
    t.sdF2 = 30;
    t.correlation = -0.25;
    t.count = 9;
    t.leftOut = 3;
    return t;
}

} // namespace

class TargetsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateHome(home); }

    void init()
    {
        // Each case starts from the defaults, not from what the one before saved at its end.
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        Settings() = AppSettings();
        AppUndoStack().Clear();
        presenter = std::make_unique<RecordingPresenter>();
        window = std::make_unique<TestWindow>();
        QVERIFY(window->Start());
        chart = window->Chart();
        commands = window->Targets();
        live = &window->Analyzer()->Live();
        // Only the chart draws here: no pictures, no keyboard, no grid over the target.
        for (bool& shown : Settings().ShowPicture)
            shown = false;
        Settings().ShowPitch = false;
        chart->RecomposePictures();
        chart->PlaceKeyboard();
    }

    void cleanup()
    {
        window.reset();
        presenter.reset();
        Settings() = AppSettings();
    }

    // The panel's button starts it; the vowel's end (eight frames without a marker after
    // enough with one) stops it; the steady frames' mean and spread become a target, drawn,
    // listed with the frames it kept, and undone with the Edit menu.
    void steadyVowelBecomesATarget()
    {
        auto* button = window->Panel()->findChild<QPushButton*>("captureVowel");
        QVERIFY(button);
        QVERIFY(!button->toolTip().isEmpty());
        button->click();
        QVERIFY(commands->Capturing());
        QVERIFY(button->isChecked());
        QVERIFY(commands->CaptureNotice() && commands->CaptureNotice()->isVisible());

        Hear(Unvoiced());   // before the vowel: waits for it
        SayEh();
        for (int k = 0; k < VowelCapture::EndSilence - 1; ++k)
            Hear(Unvoiced());
        QVERIFY(commands->Capturing());
        Hear(Unvoiced());
        QVERIFY(!commands->Capturing());
        QVERIFY(!button->isChecked());
        QVERIFY(!commands->CaptureNotice()->isVisible());

        TargetLabelDialog* dialog = commands->LabelDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->LabelField()->text(), QStringLiteral("Vowel 1"));
        QVERIFY(dialog->TargetButton()->isChecked());
        dialog->LabelField()->setText(QStringLiteral("bed"));
        dialog->accept();

        QCOMPARE(chart->Targets().Count(), 1);
        const VowelTarget& t = chart->Targets().Targets()[0];
        QCOMPARE(t.label, std::string("bed"));
        QCOMPARE(t.kind, VowelTarget::Kind::Target);
        QCOMPARE(t.count, 8);
        QCOMPARE(t.Captured(), 10);
        QCOMPARE(t.f1, 700.0);
        QCOMPARE(t.f2, 1200.0);
        QCOMPARE(t.sdF1, 10.0);
        QCOMPARE(t.sdF2, 20.0);
        QCOMPARE(t.correlation, 0.0);
        QVERIFY(ColourNear(chart, 700, 1200, TargetColour(VowelTarget::Kind::Target)) > 4);

        commands->ShowTable();
        QTableWidget* table = commands->Table()->Table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("bed"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("700"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("1200"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("±10 / ±20 Hz"));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("8 of 10"));
        QVERIFY(table->item(0, 5)->toolTip().startsWith(QStringLiteral("Frames averaged: 8 of the 10 captured.")));

        QVERIFY(window->UndoAction()->isEnabled());
        window->UndoAction()->trigger();
        QCOMPARE(chart->Targets().Count(), 0);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(ColourNear(chart, 700, 1200, TargetColour(VowelTarget::Kind::Target)), 0);
    }

    // Ctrl+T's command stops it too; a student's attempt takes the second colour, and the
    // choice is offered again for the next vowel. Cancel adds nothing.
    void secondPressStopsAndAttemptsTakeTheirColour()
    {
        QAction* capture = commands->CaptureAction();
        QCOMPARE(capture->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        capture->trigger();
        QVERIFY(commands->Capturing());
        QVERIFY(capture->isChecked());
        SayEh(1);
        capture->trigger();
        QVERIFY(!commands->Capturing());
        QVERIFY(!capture->isChecked());
        QVERIFY(commands->LabelDialog());
        commands->LabelDialog()->AttemptButton()->setChecked(true);
        commands->LabelDialog()->accept();
        QCOMPARE(chart->Targets().Count(), 1);
        QCOMPARE(chart->Targets().Targets()[0].kind, VowelTarget::Kind::Attempt);
        QCOMPARE(chart->Targets().Targets()[0].count, 4);
        QCOMPARE(chart->Targets().Targets()[0].Captured(), 6);
        QVERIFY(ColourNear(chart, 700, 1200, TargetColour(VowelTarget::Kind::Attempt)) > 4);
        QCOMPARE(ColourNear(chart, 700, 1200, TargetColour(VowelTarget::Kind::Target)), 0);

        capture->trigger();
        SayEh(1);
        capture->trigger();
        QTRY_VERIFY(commands->LabelDialog());
        QCOMPARE(commands->LabelDialog()->LabelField()->text(), QStringLiteral("Vowel 2"));
        QVERIFY(commands->LabelDialog()->AttemptButton()->isChecked());
        commands->LabelDialog()->reject();
        QCOMPARE(chart->Targets().Count(), 1);
    }

    void tooFewFramesAddNothing()
    {
        commands->CaptureAction()->trigger();
        Hear(Voiced(700, 1200));
        Hear(Voiced(710, 1210));
        commands->CaptureAction()->trigger();
        QVERIFY(presenter->Saw(QStringLiteral("Capture vowel")));
        QVERIFY(presenter->boxes.back().text.startsWith(QStringLiteral("Too few voiced frames to capture a vowel: 2")));
        QVERIFY(!commands->LabelDialog());
        QCOMPARE(chart->Targets().Count(), 0);
        QVERIFY(!window->UndoAction()->isEnabled());
    }

    // A target follows the chart when the view area swaps which axis carries F1.
    void targetsFollowTheViewArea()
    {
        chart->Targets().Add(MakeTarget("a", VowelTarget::Kind::Target, 700, 1200));
        Settings().ViewArea = Rect{200, 2500, 750, 700};   // F1 across, F2 down
        chart->ApplyViewArea();
        QVERIFY(ColourNear(chart, 700, 1200, TargetColour(VowelTarget::Kind::Target)) > 4);
    }

    // Exported, loaded into an empty list, added to it and replacing it: the same targets;
    // a damaged file is refused naming the file and its line, and the list stays.
    void csvExportAndLoad()
    {
        const std::vector<VowelTarget> original{MakeTarget("heed", VowelTarget::Kind::Target, 280.5, 2250),
                                                MakeTarget("a, \"ha\"", VowelTarget::Kind::Attempt, 750, 1300.5)};
        chart->Targets().Replace(original);
        commands->ShowTable();
        TargetsWindow* table = commands->Table();
        QCOMPARE(table->Table()->rowCount(), 2);
        const QString path = dir.filePath("targets.csv");
        QVERIFY(table->ExportTo(path));

        commands->ClearTargets();
        QCOMPARE(chart->Targets().Count(), 0);
        table->LoadFrom(path);   // nothing to replace: no question
        QVERIFY(!table->LoadQuestion());
        QCOMPARE(chart->Targets().Targets(), original);

        const struct {
            const char* button;
            int count;
        } answers[] = {{"addTargets", 4}, {"replaceTargets", 2}};
        for (const auto& a : answers) {
            table->LoadFrom(path);
            QMessageBox* question = table->LoadQuestion();
            QVERIFY(question);
            question->findChild<QPushButton*>(a.button)->click();
            QCOMPARE(chart->Targets().Count(), a.count);
            QCOMPARE(std::vector<VowelTarget>(chart->Targets().Targets().end() - 2, chart->Targets().Targets().end()),
                     original);
        }
        // The add is undone with the replace before it.
        window->UndoAction()->trigger();
        QCOMPARE(chart->Targets().Count(), 4);

        QFile damaged(dir.filePath("damaged.csv"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count\n"
                      "u,target,3OO,800,1,1,0,3\n");
        damaged.close();
        table->LoadFrom(damaged.fileName());
        QVERIFY(!table->LoadQuestion());
        const QString text = presenter->boxes.back().text;
        QVERIFY2(text.contains(QStringLiteral("damaged.csv")) && text.contains(QStringLiteral("line 2")) &&
                     text.contains(QStringLiteral("3OO")),
                 qPrintable(text));
        QCOMPARE(chart->Targets().Count(), 4);

        // A write that fails names the file and keeps the list.
        const QString nowhere = dir.filePath("missing/targets.csv");
        QVERIFY(!table->ExportTo(nowhere));
        QVERIFY(presenter->boxes.back().text.contains(QStringLiteral("missing/targets.csv")));
    }

    // Only targets within the limits a session keeps come in, and no more than a chart keeps;
    // each row left out is told by its line.
    void csvLoadSkipsRowsOutsideTheLimits()
    {
        const QByteArray head = "label,kind,F1 (Hz),F2 (Hz),SD F1 (Hz),SD F2 (Hz),correlation,count\n";
        const QByteArray row = "i,target,300,2200,1,1,0,3\n";
        const auto file = [this](const char* name, const QByteArray& text) {
            const QString path = dir.filePath(QLatin1String(name));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(text);
            return path;
        };
        commands->ShowTable();
        TargetsWindow* table = commands->Table();

        table->LoadFrom(file("low.csv", head + row + "low,target,0.5,2200,1,1,0,3\n" + row));
        QCOMPARE(chart->Targets().Count(), 2);
        QString text = presenter->TextOf("Load targets");
        QVERIFY2(text.contains("low.csv") && text.contains("line 3: a formant lies outside 1 to 9999 Hz"),
                 qPrintable(text));

        const QByteArray many = head + row.repeated(MaxTargets + 1);
        table->LoadFrom(file("many.csv", many));
        QVERIFY(table->LoadQuestion());
        QVERIFY(table->LoadQuestion()->text().contains("line 10002"));
        table->LoadQuestion()->findChild<QPushButton*>("replaceTargets")->click();
        QCOMPARE(chart->Targets().Count(), MaxTargets);

        // Added, the list keeps what it holds and takes what fits.
        chart->Targets().Replace({MakeTarget("a", VowelTarget::Kind::Target, 300, 2200)});
        presenter->boxes.clear();
        table->LoadFrom(file("many.csv", many));
        table->LoadQuestion()->findChild<QPushButton*>("addTargets")->click();
        QCOMPARE(chart->Targets().Count(), MaxTargets);
        QCOMPARE(chart->Targets().Targets().front().label, std::string("a"));
        text = presenter->TextOf("Load targets");
        QVERIFY2(text.contains("Only 9999 of the 10000"), qPrintable(text));

        // A full list takes no capture.
        presenter->boxes.clear();
        commands->ToggleCapture();
        SayEh();
        commands->ToggleCapture();
        QVERIFY(!commands->Capturing());
        QVERIFY(!commands->LabelDialog());
        QCOMPARE(chart->Targets().Count(), MaxTargets);
        QVERIFY(presenter->TextOf("Capture vowel").contains("10000"));
    }

    // An export that cannot be written whole says so and leaves the old file (a full disk),
    // or whatever stands there in its place (a named pipe), as it was.
    void failedExportKeepsWhatWasThere()
    {
        chart->Targets().Replace({MakeTarget("heed", VowelTarget::Kind::Target, 280.5, 2250),
                                  MakeTarget("hard", VowelTarget::Kind::Attempt, 750, 1300.5)});
        commands->ShowTable();
        TargetsWindow* table = commands->Table();
        const QString path = dir.filePath("old.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old list");
        old.close();
        bool written = true;
        WithTinyFileLimit([&] { written = table->ExportTo(path); });
        QVERIFY(!written);
        QString text = presenter->TextOf("Export targets");
        QVERIFY2(text.contains("old.csv") && text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(text));
        QCOMPARE(Contents(path), QByteArray("the old list"));

        const QString pipe = dir.filePath("pipe.csv");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QVERIFY(!table->ExportTo(pipe));
        QVERIFY(presenter->TextOf("Export targets").contains("pipe.csv"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    void tableRemovesTheSelectedRows()
    {
        chart->Targets().Replace({MakeTarget("a", VowelTarget::Kind::Target, 300, 2200),
                                  MakeTarget("b", VowelTarget::Kind::Target, 400, 2000),
                                  MakeTarget("c", VowelTarget::Kind::Attempt, 500, 1800)});
        commands->ShowTable();
        TargetsWindow* table = commands->Table();
        QVERIFY(!table->RemoveButton()->isEnabled());
        table->Table()->selectRow(0);
        table->Table()->selectionModel()->select(table->Table()->model()->index(2, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(table->RemoveButton()->isEnabled());
        table->RemoveButton()->click();
        QCOMPARE(chart->Targets().Count(), 1);
        QCOMPARE(chart->Targets().Targets()[0].label, std::string("b"));
        window->UndoAction()->trigger();
        QCOMPARE(chart->Targets().Count(), 3);
    }

    void tableIsReachedWithTab()
    {
        chart->Targets().Add(MakeTarget("a", VowelTarget::Kind::Target, 300, 2200));
        commands->ShowTable();
        TargetsWindow* table = commands->Table();
        table->Table()->selectRow(0);
        QVERIFY(QTest::qWaitForWindowActive(table));
        const QStringList unreached = UnreachedByTab(table, table->Table());
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u", ")));
    }

private:
    QTemporaryDir home;
    QTemporaryDir dir;
    std::unique_ptr<RecordingPresenter> presenter;
    std::unique_ptr<TestWindow> window;
    ChartView* chart = nullptr;
    TargetCommands* commands = nullptr;
};

QTEST_MAIN(TargetsTest)
#include "targets_test.moc"
