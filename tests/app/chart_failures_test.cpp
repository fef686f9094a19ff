#include "annotations/ChartFailure.h"
#include "app/ChartFailures.h"
#include "messages/Messages.h"
#include "support/RecordingPresenter.h"

#include <QtTest>

// The boxes the shell shows for the chart's failures: the user sees the same caption, text,
// icon and owner as when the chart showed them itself.
class ChartFailuresTest : public QObject {
    Q_OBJECT

private slots:
    void eachFailureHasItsBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("ownedByMainWindow");
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");

        using K = ChartFailure::Kind;
        const QString internal = QStringLiteral("Internal error #%1 occurred.\nThe application may be unstable.");
        QTest::newRow("graphics") << int(K::Graphics) << QString() << true << unsigned(MsgIconError)
                                  << "Error" << "Graphical operation failed";
        QTest::newRow("graphics without owner") << int(K::GraphicsUnowned) << QString() << false
                                                << unsigned(MsgIconError) << "Error" << "Graphical operation failed";
        QTest::newRow("save") << int(K::SaveImage) << QStringLiteral("/tmp/élan/chart.bmp") << true
                              << unsigned(MsgIconError) << "Error"
                              << "Failed to save bitmap image to file\n/tmp/élan/chart.bmp";
        QTest::newRow("load") << int(K::LoadImage) << QStringLiteral("/média/vowels 100%.png") << true
                              << unsigned(MsgOk | MsgIconError) << "Image Load Error"
                              << "Failed to load image /média/vowels 100%.png";
        QTest::newRow("mark with text") << int(K::MarkWithText) << QString() << true << unsigned(MsgIconError)
                                        << "Error" << internal.arg(QStringLiteral("03"));
        QTest::newRow("placement clash") << int(K::PlacementClash) << QString() << true << unsigned(MsgIconError)
                                         << "Error" << internal.arg(QStringLiteral("04"));
    }

    void eachFailureHasItsBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, argument);
        QFETCH(bool, ownedByMainWindow);
        QFETCH(unsigned, style);
        QFETCH(QString, caption);
        QFETCH(QString, text);

        RecordingPresenter boxes;
        QWidget mainWindow;
        SetMessageMainWindow(&mainWindow);
        ShowChartFailure(ChartFailure{static_cast<ChartFailure::Kind>(kind), argument.toStdString()});
        SetMessageMainWindow(nullptr);

        QCOMPARE(boxes.boxes.size(), size_t(1));
        const RecordingPresenter::Box& box = boxes.boxes[0];
        QCOMPARE(box.ownerAtShow, ownedByMainWindow ? &mainWindow : nullptr);
        QCOMPARE(box.style, style);
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.text, text);
    }
};

QTEST_MAIN(ChartFailuresTest)
#include "chart_failures_test.moc"
