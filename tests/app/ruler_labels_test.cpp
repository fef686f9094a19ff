// The rulers' labels as the main window shows them, at the window sizes a user meets, in
// English and in French (whose wider control panel leaves the chart less room). Run once per
// screen scale (QT_SCALE_FACTOR 1, 1.5 and 2): every label stands whole inside its ruler and
// apart from its neighbours and the title, and no ink lies outside the boxes the texts were
// given, so a text drawn wider than it was measured shows too.
#include "support/NoDevices.h"
#include "support/PrivateHome.h"
#include "support/RecordingPresenter.h"
#include "app/MainWindow.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "chart/LiveOverlay.h"
#include "chart/Ruler.h"
#include "settings/AppSettings.h"
#include "settings/SettingsPersistence.h"

#include <QFile>
#include <QFontMetrics>
#include <QTranslator>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

class TestWindow final : public MainWindow {
public:
    using MainWindow::MainWindow;

protected:
    void ReopenCard() override {}
    std::unique_ptr<VoiceAnalyzer> CreateAnalyzer() override
    {
        return std::make_unique<VoiceAnalyzer>(std::make_unique<NoDevices>());
    }
};

enum class WindowSize { Default, Minimum, Maximised };

// What is wrong with the texts of one ruler bitmap, or empty. `ink` is what the bitmap shows,
// `drawn` where its texts were put; `textArea` the logical part of the ruler that only texts
// may mark (the ticks keep out of it).
QString RulerProblem(const QImage& ink, const RulerTexts& drawn, bool horizontal, const QRect& textArea,
                     const QColor& face)
{
    const double ratio = ink.devicePixelRatio();
    const QRect client(QPoint(0, 0), ink.deviceIndependentSize().toSize());
    const int space = QFontMetrics(ChartFont()).horizontalAdvance(QLatin1Char(' '));
    const auto name = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (drawn.labels.empty())
        return QStringLiteral("no label at all");

    std::vector<QRect> texts = drawn.labels;
    if (!drawn.title.isNull())
        texts.push_back(drawn.title);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!client.contains(texts[i]))
            return QStringLiteral("%1 is cut by the ruler's edge %2").arg(name(texts[i]), name(client));
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // Less than a space apart, two numbers read as one.
            if (texts[i].adjusted(-space, -space, space, space).intersects(texts[j]))
                return QStringLiteral("%1 and %2 are less than a space apart").arg(name(texts[i]), name(texts[j]));
        }
    }

    // Device pixels whose centre lies in a logical box.
    const auto inBox = [ratio](const QRect& box, int x, int y) {
        return QRectF(box).contains(QPointF((x + 0.5) / ratio, (y + 0.5) / ratio));
    };
    const QRgb background = face.rgb();
    std::vector<int> firstInk(drawn.labels.size(), INT_MAX);
    std::vector<int> lastInk(drawn.labels.size(), -1);
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            if (ink.pixel(x, y) == background || !inBox(textArea, x, y))
                continue;
            bool inside = inBox(drawn.title, x, y);
            for (size_t i = 0; i < drawn.labels.size(); ++i) {
                if (!inBox(drawn.labels[i], x, y))
                    continue;
                inside = true;
                const int at = horizontal ? x : y;
                firstInk[i] = std::min(firstInk[i], at);
                lastInk[i] = std::max(lastInk[i], at);
            }
            if (!inside)
                return QStringLiteral("ink outside every text at device pixel %1,%2").arg(x).arg(y);
        }
    }
    // A label that another covered in part, or whose digits were left out, is narrower than
    // its box along the ruler; on the left ruler the digits fill about two thirds of the line.
    for (size_t i = 0; i < drawn.labels.size(); ++i) {
        const QRect& box = drawn.labels[i];
        const double inked = (lastInk[i] - firstInk[i] + 1) / ratio;
        const int wanted = horizontal ? box.width() - 3 : box.height() / 2;
        if (lastInk[i] < 0 || inked < wanted)
            return QStringLiteral("label %1 shows %2 of its %3 pixels")
                .arg(name(box))
                .arg(lastInk[i] < 0 ? 0.0 : inked)
                .arg(horizontal ? box.width() : box.height());
    }
    return {};
}

} // namespace

class RulerLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UsePrivateHome(home);
        // Each run is at one scale; the test names it.
        scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    }

    void init()
    {
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        Settings() = AppSettings();
        presenter = std::make_unique<RecordingPresenter>();
    }

    void cleanup()
    {
        presenter.reset();
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        Settings() = AppSettings();
    }

    void labelsStandWholeAndApart_data()
    {
        QTest::addColumn<WindowSize>("size");
        QTest::addColumn<QString>("language");
        const std::pair<WindowSize, const char*> sizes[] = {
            {WindowSize::Default, "default size"},
            {WindowSize::Minimum, "minimum size"},
            {WindowSize::Maximised, "maximised"},
        };
        for (const auto& [size, sizeName] : sizes) {
            for (const char* language : {"en", "fr"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(sizeName), QLatin1String(language))))
                    << size << QString::fromLatin1(language);
        }
    }

    void labelsStandWholeAndApart()
    {
        QFETCH(WindowSize, size);
        QFETCH(QString, language);
        QTranslator translator;
        if (language != QLatin1String("en")) {
            QVERIFY(translator.load(QStringLiteral(":/i18n/sonagrove_%1.qm").arg(language)));
            QCoreApplication::installTranslator(&translator);
        }
        Settings().Maximized = size == WindowSize::Maximised;
        Settings().ShowPitch = false;

        TestWindow w;
        QVERIFY(w.Start());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.devicePixelRatioF(), scale);
        if (size == WindowSize::Minimum)
            w.resize(1, 1);   // held at the minimum
        ChartView* view = w.Chart();
        QVERIFY(view);
        // Laid out again once the resizing pauses.
        QTRY_VERIFY(view->BottomRuler()->Bitmap().deviceIndependentSize().toSize() == view->BottomRuler()->ClientSize()
                    && view->BottomRuler()->width() == view->Canvas().Width()
                    && view->LeftRuler()->Bitmap().deviceIndependentSize().toSize() == view->LeftRuler()->ClientSize()
                    && view->LeftRuler()->height() == view->Canvas().Height());
        QTest::qWait(300);

        const Rect& va = Settings().ViewArea;
        for (const bool horizontal : {true, false}) {
            const RulerWidget* ruler = horizontal ? view->BottomRuler() : view->LeftRuler();
            const QSize client = ruler->ClientSize();
            const int extent = horizontal ? view->Canvas().Width() : view->Canvas().Height();
            RulerTexts drawn;
            const QImage again = DrawRulerBitmap(
                client, horizontal, extent, horizontal ? va.left : va.top, horizontal ? va.right : va.bottom,
                horizontal ? MakeXScale(va, extent) : MakeYScale(va, extent), false, ruler->palette(),
                ruler->devicePixelRatioF(), horizontal ? HorizontalAxisTitle(va) : VerticalAxisTitle(va), &drawn);
            // The same drawing as the window's, so that its boxes are the shown ones.
            QCOMPARE(again, ruler->Bitmap());
            // Below the bottom ruler's ticks; left of the left ruler's, which are at most 12 long.
            const QRect textArea = horizontal ? QRect(0, 13, client.width(), client.height() - 13)
                                              : QRect(0, 0, client.width() - 13, client.height());
            const QString problem = RulerProblem(ruler->Bitmap(), drawn, horizontal, textArea,
                                                 ruler->palette().color(QPalette::Button));
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1 ruler, %2 pixels long: %3")
                                                       .arg(horizontal ? "bottom" : "left")
                                                       .arg(horizontal ? client.width() : client.height())
                                                       .arg(problem)));
        }
        QCoreApplication::removeTranslator(&translator);
    }

private:
    QTemporaryDir home;
    std::unique_ptr<RecordingPresenter> presenter;
    double scale = 1;
};

QTEST_MAIN(RulerLabelsTest)
#include "ruler_labels_test.moc"
