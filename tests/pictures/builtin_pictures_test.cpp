#include "VowelPicture.h"
#include "pictures/ChartCanvas.h"

#include <QDir>
#include <QImageReader>
#include <QtTest>

// The committed reference pictures must be exactly what the generator draws from the tables
// now: a changed table or drawing without regenerating the pictures fails here. The font is
// loaded from its file and drawn unhinted, so the pixels are the same on every run; if this
// fails after a system font update, regenerate with picturegen and review the difference.
class BuiltinPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void committedPicturesMatchTheGenerator_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scale");
        QTest::newRow("Austral. english (speak)") << 0 << "australian-english-speak.tsv" << QSize(562, 721) << 1;
        QTest::newRow("French (speak)") << 1 << "french-speak.tsv" << QSize(312, 452) << 1;
        QTest::newRow("French (hear)") << 2 << "french-hear.tsv" << QSize(310, 451) << 1;
        // Twice the size, for scaled screens.
        QTest::newRow("Austral. english (speak) x2") << 0 << "australian-english-speak.tsv" << QSize(562, 721) << 2;
        QTest::newRow("French (speak) x2") << 1 << "french-speak.tsv" << QSize(312, 452) << 2;
        QTest::newRow("French (hear) x2") << 2 << "french-hear.tsv" << QSize(310, 451) << 2;
    }
    void committedPicturesMatchTheGenerator()
    {
        QFETCH(int, layer);
        QFETCH(QString, table);
        QFETCH(QSize, size);
        QFETCH(int, scale);
        QString error;
        const QString family = LoadPictureFont(error);
        QVERIFY2(!family.isEmpty(), qPrintable(error));

        const QDir data(qEnvironmentVariable("SONAGROVE_SOURCE_DIR") + QStringLiteral("/data"));
        VowelTable vowels;
        QVERIFY2(LoadVowelTable(data.filePath(table), vowels, error), qPrintable(error));
        QCOMPARE(vowels.size, size);
        const QImage drawn = DrawVowelPicture(vowels, family, scale);

        // The resource the canvas decodes is the committed file of that name.
        const QString resource = ChartCanvas::BuiltinPicturePath(layer, scale);
        QCOMPARE(resource, QStringLiteral(":/pictures/") + ScaledPictureName(vowels.output, scale));
        QImageReader reader(resource);
        const QImage committed = reader.read();
        QVERIFY2(!committed.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(committed.size(), size * scale);

        const QImage a = committed.convertToFormat(QImage::Format_Grayscale8);
        const QImage b = drawn.convertToFormat(QImage::Format_Grayscale8);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        QCOMPARE(differing, 0);
    }

    // The pictures are shown over one another and over the chart's own rulers and grids, so
    // they draw no frame, ticks, frequency labels or caption: the bands along their top and
    // bottom edges, where ticks and F2 labels stood, and the place of the caption near 705 Hz
    // at the left hold no ink.
    void picturesCarryNoAxesOrCaption()
    {
        for (int layer = 0; layer < 3; ++layer) {
            QImageReader reader(ChartCanvas::BuiltinPicturePath(layer));
            const QImage image = reader.read().convertToFormat(QImage::Format_Grayscale8);
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            const int w = image.width(), h = image.height();
            const int caption = (705 - 100) * h / 900;
            const QRect blank[] = {QRect(0, 0, w, 12), QRect(0, h - 12, w, 12), QRect(0, caption - 16, 120, 22)};
            for (const QRect& area : blank) {
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        QVERIFY2(qGray(image.pixel(x, y)) > 200,
                                 qPrintable(QStringLiteral("picture %1 has ink at %2, %3").arg(layer).arg(x).arg(y)));
            }
        }
    }

    // The symbol's ink is centred on the calibrated point of its mean: 2300 Hz at the left edge,
    // 700 Hz at the right, 100 Hz at the top, 1000 Hz at the bottom; at twice the size too.
    void symbolSitsAtItsMean_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("own size") << 1;
        QTest::newRow("twice") << 2;
    }
    void symbolSitsAtItsMean()
    {
        QFETCH(int, scale);
        QString error;
        const QString family = LoadPictureFont(error);
        QVERIFY2(!family.isEmpty(), qPrintable(error));
        VowelTable table;
        table.output = QStringLiteral("x.png");
        table.size = QSize(400, 450);
        table.vowels = {{QStringLiteral("o"), 550, 1500}};   // x 200, y 225
        const QImage image = DrawVowelPicture(table, family, scale);
        QCOMPARE(image.size(), table.size * scale);
        double sx = 0, sy = 0, weight = 0;
        for (int y = 185 * scale; y < 265 * scale; ++y) {
            for (int x = 160 * scale; x < 240 * scale; ++x) {
                const double ink = 255 - qGray(image.pixel(x, y));
                sx += ink * x;
                sy += ink * y;
                weight += ink;
            }
        }
        QVERIFY(weight > 0);
        QVERIFY2(std::abs(sx / weight / scale - 200) < 1.5, qPrintable(QString::number(sx / weight)));
        QVERIFY2(std::abs(sy / weight / scale - 225) < 1.5, qPrintable(QString::number(sy / weight)));
    }

    // Two means closer than a symbol's size (French schwa and the open-mid front rounded vowel):
    // the second symbol moves aside, and its mean becomes a dot joined to it by a leader, clear
    // of the first symbol's ink. Followed over dark pixels, the dot and its leader touch nothing
    // of the other symbol, and the leader ends within 3 pixels of the moved symbol's ink.
    void displacedSymbolIsJoinedToItsMeanAndToNothingElse()
    {
        QString error;
        const QString family = LoadPictureFont(error);
        QVERIFY2(!family.isEmpty(), qPrintable(error));
        VowelTable table;
        table.output = QStringLiteral("x.png");
        table.size = QSize(312, 452);
        const VowelTable::Vowel stays{QStringLiteral("œ"), 490, 1380}, moves{QStringLiteral("ə"), 480, 1400};
        table.vowels = {stays, moves};
        const QImage both = DrawVowelPicture(table, family);
        table.vowels = {stays};
        const QImage alone = DrawVowelPicture(table, family);
        const QPoint mean((2300 - 1400) * 312 / 1600, (480 - 100) * 452 / 900);
        const auto dark = [](const QImage& image, QPoint at) { return qGray(image.pixel(at)) < 100; };
        QVERIFY(dark(both, mean));

        QImage seen(both.size(), QImage::Format_Grayscale8);
        seen.fill(0);
        std::vector<QPoint> todo{mean};
        seen.setPixel(mean, 255);
        int otherInk = 0;
        std::vector<QPoint> leader;
        while (!todo.empty()) {
            const QPoint at = todo.back();
            todo.pop_back();
            if (QLineF(at, mean).length() > 3.5) {
                otherInk += dark(alone, at);
                leader.push_back(at);
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint next = at + QPoint(dx, dy);
                    if (both.rect().contains(next) && qGray(seen.pixel(next)) == 0 && dark(both, next)) {
                        seen.setPixel(next, 255);
                        todo.push_back(next);
                    }
                }
        }
        QCOMPARE(otherInk, 0);
        int movedInk = 0;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x) {
                const QPoint at(x, y);
                if (qGray(seen.pixel(at)) || !dark(both, at) || dark(alone, at))
                    continue;
                movedInk += std::any_of(leader.begin(), leader.end(),
                                        [&](QPoint l) { return QLineF(l, at).length() <= 3; });
            }
        QVERIFY2(movedInk >= 1, "the dot has no leader to its symbol");
    }

    void loadVowelTableRejectsBadTables_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray head = "@output x.png\n@size 10 10\n";
        QTest::newRow("no header") << head + "i\t250\t2300\n";
        QTest::newRow("missing column") << head + "symbol\tF1\ni\t250\n";
        QTest::newRow("not a number") << head + "symbol\tF1\tF2\ni\tlow\t2300\n";
        QTest::newRow("short row") << head + "symbol\tF1\tF2\ni\t250\n";
        QTest::newRow("no vowels") << head + "symbol\tF1\tF2\n";
        QTest::newRow("bad size") << QByteArray("@output x.png\n@size 0 10\nsymbol\tF1\tF2\ni\t1\t1\n");
        QTest::newRow("unknown key") << head + "@colour red\nsymbol\tF1\tF2\ni\t1\t1\n";
    }
    void loadVowelTableRejectsBadTables()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("t.tsv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        VowelTable table;
        QString error;
        QVERIFY(!LoadVowelTable(f.fileName(), table, error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(BuiltinPicturesTest)
#include "builtin_pictures_test.moc"
