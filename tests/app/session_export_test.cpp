// The chart's export and its sessions through the real main window: files written and read
// back, the chart the same after a session is opened again, refused files, and the question at
// exit.
#include "support/ChartMouse.h"
#include "support/FileDialogs.h"
#include "support/TinyFileLimit.h"
#include "support/NoDevices.h"
#include "support/PrivateHome.h"
#include "support/RecordingPresenter.h"
#include "support/TaskThreadLoop.h"
#include "annotations/SessionDrawings.h"
#include "annotations/UndoStack.h"
#include "app/MainWindow.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartExport.h"
#include "chart/TargetPainter.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "settings/SessionFile.h"
#include "settings/SettingsPersistence.h"
#include "ui/ChartExportDialog.h"
#include "ui/FileChooser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Drives a real main window through chart export and through saving, opening and closing sessions,
// then checks the files written, the repainted chart and the messages the presenter recorded.
// init() builds a fresh window on default settings for each test and cleanup() destroys it, while
// the temporary directories live through the whole run. Tests that need content call Annotate()
// first. Modal dialogs are answered by timers, which must be armed before the call that opens the
// dialog. Settings() and AppUndoStack() outlive the window, so they are reset by hand.
class TestWindow : public MainWindow {
public:
    using MainWindow::MainWindow;

protected:
    void ReopenCard() override {}
    // The analyzer is a real one with NoDevices beneath it. The voice drawn in these tests comes
    // from Annotate(), which hands results straight to the chart.
    std::unique_ptr<VoiceAnalyzer> CreateAnalyzer() override
    {
        return std::make_unique<VoiceAnalyzer>(std::make_unique<NoDevices>());
    }
};

// Runs action on the next modal dialog of type D once it is up.
template <class D>
std::unique_ptr<QTimer> OnModal(std::function<void(D*)> action)
{
    // The caller must hold the returned timer until the dialog has been answered. Destroying it
    // ends the polling, and the dialog would then wait for an answer that never comes.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, action] {
        // A modal dialog of another type fails the cast and the polling goes on, so timers for two
        // dialog types can be armed together and each waits for its own.
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopped before the action, which may run an event loop of its own; a timer still
            // running could then act on the same dialog twice. It also limits each timer to one
            // dialog.
            t->stop();
            action(dialog);
        }
    });
    timer->start();
    return timer;
}

std::unique_ptr<QTimer> ChooseFile(const QString& path)
{
    // The path is captured by value because the lambda runs later, from the event loop, when the
    // caller's argument may be gone.
    return OnModal<FileNameDialog>([path](FileNameDialog* dialog) {
        SelectFileIn(dialog, path);
        dialog->accept();
    });
}

// A target and an attempt, so that the bitmap test finds both colours. Their names are among the
// texts the vector test looks for, and both lie inside the view area Annotate() sets.
const VowelTarget Heed{"heed", VowelTarget::Kind::Target, 300, 2300, 40, 120, 0.25, 12};
const VowelTarget Hard{"hard", VowelTarget::Kind::Attempt, 700, 1200, 60, 90, -0.5, 9};

// How many pixels two images of one size differ in; every pixel when the sizes differ.
int PixelsApart(const QImage& a, const QImage& b)
{
    // The sum of both areas exceeds any small tolerance: 700x500 against 700x501 gives 350000 +
    // 350700 = 700700.
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int apart = 0;
    // The comparison adds 0 or 1, so a pixel one shade off counts as much as one of another
    // colour.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

// Renders the export in memory, without a file. The image starts with undefined pixels, so
// comparing two of them relies on PaintChartExport() covering the whole size.
QImage Exported(ChartView& chart, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintChartExport(painter, chart, size);
    return image;
}

// The characters a PDF's pages show, through its fonts' character maps (the writer compresses
// the pages and writes glyph numbers, one glyph at a time), without white space.
QString PdfText(const QByteArray& pdf)
{
    // Latin-1 maps each byte to one character and back, so binary data survives the regular
    // expression. The streams are collected first because a character map may stand after the page
    // that uses it.
    std::vector<QString> streams;
    // Compressed data can contain newline bytes, so the dot must match them too; the lazy group
    // stops at the first endstream.
    static const QRegularExpression stream(QStringLiteral("stream\\r?\\n(.*?)\\r?\\nendstream"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = stream.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QByteArray raw = it.next().captured(1).toLatin1();
        // qUncompress() expects four bytes of big-endian length before the zlib data, which a PDF
        // stream lacks. These give 0x01000000, 16 MiB, as the expected size. The explicit 4 is
        // needed because the literal contains zero bytes.
        const QByteArray inflated = qUncompress(QByteArray("\x01\x00\x00\x00", 4) + raw);
        // An empty result means the stream was not compressed, so its bytes are read as they are.
        streams.push_back(QString::fromLatin1(inflated.isEmpty() ? raw : inflated));
    }
    const auto number = [](const QString& hex) { return hex.toUInt(nullptr, 16); };
    std::map<unsigned, QChar> glyphs;
    // The third part of a range is either a list with one character per glyph or a single first
    // character.
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (const QString& text : streams) {
        // The piece before the first marker holds no ranges and is dropped, so a stream without
        // the marker adds nothing.
        for (QString section : text.split(QStringLiteral("beginbfrange")).mid(1)) {
            section = section.section(QStringLiteral("endbfrange"), 0, 0);
            for (auto it = range.globalMatch(section); it.hasNext();) {
                const auto m = it.next();
                unsigned g = number(m.captured(1));
                if (m.captured(3).startsWith(QLatin1Char('['))) {
                    // A list gives each glyph its own character: <0003> <0005> [<0048> <0065>
                    // <0079>] maps 3 to H, 4 to e and 5 to y.
                    for (auto h = hex.globalMatch(m.captured(3)); h.hasNext();)
                        glyphs[g++] = QChar(number(h.next().captured(1)));
                } else {
                    // A single start counts up with the glyph, the end included: <0010> <0012>
                    // <0061> maps 0x10 to a, 0x11 to b and 0x12 to c.
                    for (unsigned to = number(m.captured(3)); g <= number(m.captured(2)); ++g, ++to)
                        glyphs[g] = QChar(to);
                }
            }
        }
        for (QString section : text.split(QStringLiteral("beginbfchar")).mid(1)) {
            section = section.section(QStringLiteral("endbfchar"), 0, 0);
            for (auto it = pair.globalMatch(section); it.hasNext();) {
                const auto m = it.next();
                glyphs[number(m.captured(1))] = QChar(number(m.captured(2)));
            }
        }
    }
    QString shown;
    static const QRegularExpression shownText(QStringLiteral("<([0-9A-Fa-f]+)>\\s*Tj"));
    for (const QString& text : streams) {
        for (auto it = shownText.globalMatch(text); it.hasNext();) {
            const QString code = it.next().captured(1);
            // Four hex digits make one glyph number, so 00030004 is read as glyphs 3 and 4. An
            // incomplete group at the end is left out.
            for (int k = 0; k + 4 <= code.size(); k += 4) {
                // Looked up with find() so that an unmapped glyph is skipped and not added to the
                // map as a null character.
                const auto g = glyphs.find(number(code.mid(k, 4)));
                if (g != glyphs.end() && !g->second.isSpace())
                    shown += g->second;
            }
        }
    }
    return shown;
}

// Applied to the expected texts as well as the exported ones, so that "F1 (Hz)" is sought as
// "F1(Hz)" however the writer spaced or split it.
QString WithoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test, and around each
// row of a test that has a _data() slot.
class SessionExportTest : public QObject {
    Q_OBJECT

private slots:
    // Has to come before the first init(), which deletes the file at SettingsFilePath().
    void initTestCase() { UsePrivateHome(privateHome); }

    void init()
    {
        QVERIFY(dir.isValid());
        // What an earlier test's window saved at its exit does not come back.
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        // Reset before the window is made, so that it starts from the defaults. Not maximised, so
        // that the size set below can take effect.
        Settings() = AppSettings();
        Settings().Maximized = false;
        AppUndoStack().Clear();
        presenter = std::make_unique<RecordingPresenter>();
        window = std::make_unique<TestWindow>();
        QVERIFY(window->Start());
        window->resize(1000, 700);
        // Annotate() draws up to x = 260 in widget pixels, so the canvas must be wider than that.
        // The layout must also have settled, or a later resize would change the pictures being
        // compared.
        QTRY_VERIFY(window->Chart() && window->Chart()->CanvasSize().width() > 300);
        QTRY_VERIFY(!window->RelayoutPending());
        QTRY_COMPARE(window->Chart()->geometry(), window->ChartRectangle());
        // Messages from the start do not count; some tests require that no box at all was shown.
        presenter->boxes.clear();
    }

    void cleanup()
    {
        // A test may have left Cancel as the answer, which must not stand in the way of the
        // window's end.
        presenter->saveAnswer = AnswerNo;
        // The window goes before the presenter, so that anything it reports while closing still
        // has somewhere to go.
        window.reset();
        presenter.reset();
        Settings() = AppSettings();
    }

    void exportedVectorsNameTheAxesAndTargets()
    {
        Annotate();
        for (ExportFormat format : {ExportFormat::Svg, ExportFormat::Pdf}) {
            const QString path = dir.filePath(format == ExportFormat::Svg ? "chart.svg" : "chart.pdf");
            QString reason;
            QVERIFY2(WriteChartExport(*window->Chart(), path, format, QSize(640, 480), &reason), qPrintable(reason));
            const QByteArray bytes = Contents(path);
            const QString text = WithoutSpaces(format == ExportFormat::Svg ? QString::fromUtf8(bytes) : PdfText(bytes));
            if (format == ExportFormat::Pdf) {
                QVERIFY(bytes.startsWith("%PDF"));
                // The page measures as many points as the export has pixels. The pattern accepts
                // 640 as well as 640.0.
                QVERIFY(QString::fromLatin1(bytes).contains(QRegularExpression("/MediaBox \\[0 0 640(\\.0*)? 480")));
            } else {
                QVERIFY(text.contains(QLatin1String("<image")));   // the pictures, embedded
            }
            for (const char* expected : {"F1 (Hz)", "F2 (Hz)", "heed", "hard", "bird", "Target", "French (speak)"})
                QVERIFY2(text.contains(WithoutSpaces(QLatin1String(expected))), expected);
        }
    }

    void exportedBitmapHasItsSizeAndTheChart()
    {
        const QString path = dir.filePath("chart.png");
        QString reason;
        QVERIFY(WriteChartExport(*window->Chart(), path, ExportFormat::Png, QSize(900, 650), &reason));
        // Loaded into memory here because the export of the annotated chart overwrites the same
        // file.
        const QImage bare(path);
        Annotate();
        QVERIFY(WriteChartExport(*window->Chart(), path, ExportFormat::Png, QSize(900, 650), &reason));
        const QImage image(path);
        QCOMPARE(image.size(), QSize(900, 650));
        // A loaded PNG may have another pixel format, and that alone can make two images unequal.
        QCOMPARE(image, Exported(*window->Chart(), QSize(900, 650)).convertToFormat(image.format()));
        // The picture (tinted green), the stroke and both targets show where the bare chart had
        // none of them.
        const auto count = [](const QImage& im, const std::function<bool(QColor)>& like) {
            int n = 0;
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x)
                    n += like(QColor(im.pixel(x, y)));
            return n;
        };
        const auto exactly = [](QColor c) { return [c](QColor p) { return p == c; }; };
        // The picture's tint is matched loosely, since blending can pale it: the pure 0x00A000 has
        // green 160 against 0 and passes the margin of 60. The other three colours must match
        // exactly.
        const std::function<bool(QColor)> looks[] = {
            [](QColor p) { return p.green() > p.red() + 60 && p.green() > p.blue() + 60; },
            exactly(ToQColor(Settings().DrawColour)),
            exactly(TargetColour(VowelTarget::Kind::Target)),
            exactly(TargetColour(VowelTarget::Kind::Attempt)),
        };
        // The bare chart is the baseline, so a colour it already shows does not count: with 5 such
        // pixels there, the annotated one needs at least 16.
        for (size_t i = 0; i < std::size(looks); ++i)
            QVERIFY2(count(image, looks[i]) > count(bare, looks[i]) + 10, qPrintable(QStringLiteral("%1: %2 %3").arg(i).arg(count(image, looks[i])).arg(count(bare, looks[i]))));
    }

    // Through the menu and both dialogs; the extension of the name chosen decides the format.
    void exportThroughTheMenu()
    {
        const QString path = dir.filePath("from menu.svg");
        const auto chooser = ChooseFile(path);
        // Checks that the dialog proposes the chart's present width before replacing it with a
        // size the file can be recognised by.
        const auto dialog = OnModal<ChartExportDialog>([](ChartExportDialog* d) {
            QCOMPARE(d->findChild<QSpinBox*>("exportWidth")->value(), d->parentWidget()->findChild<ChartView*>()->width());
            d->findChild<QSpinBox*>("exportWidth")->setValue(500);
            d->findChild<QSpinBox*>("exportHeight")->setValue(300);
            d->accept();
        });
        window->findChild<QAction*>("actionExportChart")->trigger();
        QVERIFY(Contents(path).contains("width=\"500"));
        QVERIFY(presenter->boxes.empty());
    }

    void failedExportNamesTheFileAndChangesNothing()
    {
        const QString path = dir.filePath("kept.png");
        QVERIFY(QImage(10, 10, QImage::Format_RGB32).save(path));
        const QByteArray kept = Contents(path);
        const auto chooser = ChooseFile(path);
        presenter->yesNoAnswer = AnswerYes;   // replace it
        const auto dialog = OnModal<ChartExportDialog>([](ChartExportDialog* d) { d->accept(); });
        // The limit covers the whole command, dialogs included, so that the write itself is what
        // fails.
        WithTinyFileLimit([&] { window->ExportChart(); });
        const QString text = presenter->TextOf("Export chart");
        QVERIFY2(text.contains(path) && text.contains(':'), qPrintable(presenter->Listing()));
        // Byte for byte the old image: a failed export must not have truncated or replaced it.
        QCOMPARE(Contents(path), kept);
    }

    void sessionOpenedAgainGivesTheSameChart()
    {
        Annotate();
        ChartView& chart = *window->Chart();
        const QImage pictures = chart.Canvas().PictureBitmap();
        const QImage combined = chart.Canvas().Drawings().RenderCombinedPicture();
        const QImage exported = Exported(chart, QSize(700, 500));
        const auto targets = chart.Targets().Targets();
        const auto drawings = SessionDrawings(chart.Canvas().Drawings());
        // Makes sure the glide really became a voice stroke; otherwise the comparisons below could
        // pass without one.
        QVERIFY(std::any_of(drawings.begin(), drawings.end(),
                            [](const SessionDrawing& d) { return d.kind == SessionDrawing::Kind::VoiceStroke; }));
        const QString path = dir.filePath("lesson.sonagrove-session");
        QVERIFY(window->SaveSessionTo(path));
        QVERIFY(!window->UnsavedAnnotations());

        // Wipes the drawings, targets and settings, so that whatever matches afterwards came from
        // the file. The check on the picture below proves that the wipe showed.
        chart.ClearAllDrawings();
        chart.Targets().Clear();
        Settings() = AppSettings();
        chart.ApplyViewArea();
        QVERIFY(chart.Canvas().PictureBitmap() != pictures);

        // Opening finishes later, in the event loop, so the results are looked at once
        // SessionOpening() is false.
        window->OpenSession(path);
        QTRY_VERIFY(!window->SessionOpening());
        QVERIFY2(presenter->boxes.empty(), qPrintable(presenter->Listing()));
        QCOMPARE(chart.Canvas().PictureBitmap(), pictures);
        QCOMPARE(chart.Canvas().Drawings().RenderCombinedPicture(), combined);
        // The export draws its texts afresh: after other exports in the same process (SVG, PDF)
        // the font's glyph cache can shade a few edge pixels of a label apart, so the rendering
        // is held to a handful of pixels; the canvas and the combined picture above are exact.
        QVERIFY(PixelsApart(Exported(chart, QSize(700, 500)), exported) <= 16);
        QCOMPARE(chart.Targets().Targets(), targets);
        QCOMPARE(SessionDrawings(chart.Canvas().Drawings()), drawings);
        // An opened session starts with nothing to undo and counts as saved.
        QVERIFY(AppUndoStack().IsEmpty());
        QVERIFY(!window->UnsavedAnnotations());
    }

    void refusedSessionChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        const QByteArray good = SessionToJson(SessionRecord{});
        QTest::newRow("damaged") << good.left(good.size() / 2) << "damaged";
        QByteArray later = good;
        // Depends on the writer's exact spacing. If the text were not found, this row would hold a
        // good session and the refusal would not come.
        later.replace("\"version\": 1", "\"version\": 2");
        QTest::newRow("later version") << later << "later version";
        // Empty contents stand for the pipe; the test makes one in place of a file.
        QTest::newRow("a named pipe") << QByteArray() << "not a regular file";
    }

    void refusedSessionChangesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        Annotate();
        const QString path = dir.filePath("refused.sonagrove-session");
        // The rows share one path, and mkfifo() fails if something already stands there.
        QFile::remove(path);
        if (contents.isEmpty()) {
            // An ordinary open for reading would block here, as no one ever writes to the pipe, so
            // the refusal must come without waiting for data.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The file object ends with this block, which flushes and closes it before the window
            // reads the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size());
        }
        ChartView& chart = *window->Chart();
        const auto drawings = SessionDrawings(chart.Canvas().Drawings());
        const Rect area = Settings().ViewArea;
        // Any question about the unsaved annotations is answered No, so that opening goes on to
        // the file.
        presenter->saveAnswer = AnswerNo;
        window->OpenSession(path);
        QTRY_VERIFY(!window->SessionOpening());
        const QString text = presenter->TextOf("Open session");
        QVERIFY2(text.contains(path) && text.contains(reason), qPrintable(presenter->Listing()));
        QVERIFY(SessionDrawings(chart.Canvas().Drawings()) == drawings);
        QCOMPARE(chart.Targets().Count(), 2);
        QCOMPARE(Settings().ViewArea, area);
        QVERIFY(window->UnsavedAnnotations());
        QFile::remove(path);
    }

    void exitAsksAboutUnsavedAnnotations_data()
    {
        QTest::addColumn<bool>("annotate");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("save") << true << int(AnswerYes) << true << true;
        QTest::newRow("don't save") << true << int(AnswerNo) << true << true;
        QTest::newRow("cancel") << true << int(AnswerCancel) << true << false;
        // Cancel would keep the window open if the question came, so closing proves that it did
        // not.
        QTest::newRow("nothing drawn") << false << int(AnswerCancel) << false << true;
    }

    void exitAsksAboutUnsavedAnnotations()
    {
        QFETCH(bool, annotate);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        if (annotate)
            Annotate();
        presenter->saveAnswer = answer;
        const QString path = dir.filePath("at exit.sonagrove-session");
        // The directory outlives the rows: a file left by the "save" row would make "don't save"
        // look as if it had written one.
        QFile::remove(path);
        // Armed for each row, though just the "save" row is expected to open a file dialog;
        // otherwise the timer ends unused with the test.
        const auto chooser = ChooseFile(path);
        QCOMPARE(window->close(), closed);
        QCOMPARE(presenter->Saw("Sonagrove"), asked);
        if (asked) {
            QCOMPARE(presenter->TextOf("Sonagrove"),
                     QString("Save the drawings, texts and targets of this chart as a session before closing?"));
        }
        QCOMPARE(window->IsShutDown(), closed);
        QCOMPARE(QFile::exists(path), answer == AnswerYes);
        if (answer == AnswerYes) {
            QString error;
            // Read back through the parser, so that the file is known to be a whole session with
            // both targets and not merely present.
            const auto session = SessionFromJson(Contents(path), &error);
            QVERIFY2(session, qPrintable(error));
            QCOMPARE(session->targets.size(), size_t(2));
        }
    }

    void savedOrOpenedAnnotationsCloseWithoutAQuestion()
    {
        Annotate();
        QVERIFY(window->SaveSessionTo(dir.filePath("saved.sonagrove-session")));
        QVERIFY(window->close());
        QVERIFY(!presenter->Saw("Sonagrove"));
    }

    void changeAfterSavingAsksAgain()
    {
        Annotate();
        QVERIFY(window->SaveSessionTo(dir.filePath("saved.sonagrove-session")));
        // Removes the first target added, Heed, so the chart no longer matches the saved file.
        window->Chart()->Targets().Remove(0);
        presenter->saveAnswer = AnswerCancel;
        QVERIFY(!window->close());
        QVERIFY(presenter->Saw("Sonagrove"));
    }

    void signalClosesWithoutAsking()
    {
        Annotate();
        // Cancel would hold the window open if it asked, so the shutdown below shows that the
        // signal path skips the question.
        presenter->saveAnswer = AnswerCancel;
        window->CloseForSignal();
        QVERIFY(window->IsShutDown());
        QVERIFY(!presenter->Saw("Sonagrove"));
    }

    void failedSessionSaveNamesTheFileAndKeepsTheOld()
    {
        Annotate();
        const QString path = dir.filePath("old.sonagrove-session");
        QVERIFY(window->SaveSessionTo(path));
        const QByteArray old = Contents(path);
        // Makes the new session differ from the one on disk, so that equal bytes afterwards mean
        // the old file was kept.
        window->Chart()->Targets().Clear();
        // Starts as true, so that the false checked below can come just from the failed save.
        bool saved = true;
        WithTinyFileLimit([&] { saved = window->SaveSessionTo(path); });
        QVERIFY(!saved);
        QVERIFY2(presenter->TextOf("Save session").contains(path), qPrintable(presenter->Listing()));
        QCOMPARE(Contents(path), old);
        // A failed save must leave the annotations marked as unsaved, or the window could close
        // without asking and lose them.
        QVERIFY(window->UnsavedAnnotations());
    }

private:
    // The chart with something of everything: a picture beside the default one, a stroke, a
    // glide drawn with the voice, a text, a target and an attempt.
    void Annotate()
    {
        Settings().ShowPicture[BuiltinFrenchSpeak] = true;
        Settings().PicColour[BuiltinFrenchSpeak] = 0x00A000;
        // Wide enough for what follows: the glide runs through 2000, 1850, 1700 and 1550 Hz one
        // way and 350, 410, 470 and 530 Hz the other. Changed settings reach the chart through
        // ApplyViewArea().
        Settings().ViewArea = Rect{2500, 200, 700, 900};
        window->Chart()->ApplyViewArea();
        DrawStroke(window->Chart()->ChartWidget(), QPoint(60, 60), QPoint(260, 140));
        Settings().VoiceDraw = true;
        Settings().VoiceDrawAs = VoiceDrawing::Line;
        for (int k = 0; k < 4; ++k) {
            VoiceResult voiced;
            voiced.candidates[0] = {HzPoint{2000 - 150 * k, 350 + 60 * k}, 80};
            window->Chart()->OnVoiceResult(voiced);
        }
        // A result with no voice set in it follows the four points to end the glide before voice
        // drawing is switched off.
        window->Chart()->OnVoiceResult(VoiceResult{});
        Settings().VoiceDraw = false;
        // A failure here returns from Annotate() alone: the test is marked as failed but runs on,
        // without the targets below.
        QVERIFY(window->Chart()->AddTextItem(QStringLiteral("bird"), 300, 200));
        window->Chart()->Targets().Add(Heed);
        window->Chart()->Targets().Add(Hard);
    }

    QTemporaryDir privateHome;
    QTemporaryDir dir;
    std::unique_ptr<RecordingPresenter> presenter;
    // Declared after the presenter, so that it is destroyed first even if cleanup() has not run.
    std::unique_ptr<TestWindow> window;
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_MAIN(SessionExportTest)
#include "session_export_test.moc"
