#include "support/KeyboardReach.h"
#include "PanelFixture.h"

#include "ui/DialogPlacement.h"
#include "ui/PutTextDialog.h"
#include "ui/TextEntryDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

class TextTest : public QObject {
    Q_OBJECT

private slots:
    void position_data();
    void position();
    void entryBoxPlacement_data();
    void entryBoxPlacement();
    void textInDrawingColourIsUndoable();
    void putTextCancels_data();
    void putTextCancels();
    void nothingAdded_data();
    void nothingAdded();
    void fieldTakesOnlyWhatFits();
    void inputElsewhereWhileEntering_data();
    void inputElsewhereWhileEntering();
    void putTextLeavesTheChartFree();
    void putTextIsUsableWithTheKeyboard();
};

void TextTest::position_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("expected");
    // A 100 x 40 box on an 800 x 600 canvas.
    QTest::newRow("centred") << QPoint(400, 300) << QPoint(350, 280);
    QTest::newRow("near the right edge") << QPoint(790, 300) << QPoint(699, 280);
    QTest::newRow("right edge exactly reached") << QPoint(750, 300) << QPoint(699, 280);
    QTest::newRow("one pixel short of the edge") << QPoint(749, 300) << QPoint(699, 280);
    QTest::newRow("one more pixel left") << QPoint(748, 300) << QPoint(698, 280);
    QTest::newRow("near the bottom edge") << QPoint(400, 590) << QPoint(350, 559);
    QTest::newRow("top-left corner") << QPoint(3, 4) << QPoint(0, 0);
    QTest::newRow("bottom-right corner") << QPoint(799, 599) << QPoint(699, 559);
}

void TextTest::position()
{
    QFETCH(QPoint, click);
    QFETCH(QPoint, expected);
    QCOMPARE(TextEntryPosition(click.x(), click.y(), 100, 40, 800, 600), expected);
}

namespace {

void StartPutText(PanelWorld& world)
{
    QTest::mouseClick(world.Find<QPushButton>("drawText"), Qt::LeftButton);
}

// The entry box once a click on the chart has placed the text; null when none opens.
TextEntryDialog* EntryBoxAfterClick(PanelWorld& world, QPoint click)
{
    world.ClickChart(click.x(), click.y());
    TextEntryDialog* box = nullptr;
    const bool opened =
        QTest::qWaitFor([&] { return (box = world.window.findChild<TextEntryDialog*>()) && box->isVisible(); }, 2000);
    return opened ? box : nullptr;
}

// Counts pixels close to colour inside box.
int PixelsOf(const QImage& image, QRect box, QColor colour)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

} // namespace

void TextTest::entryBoxPlacement_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("where");   // 0 centred, 1 right edge, 2 bottom edge, 3 top-left
    QTest::newRow("middle") << QPoint(400, 300) << 0;
    QTest::newRow("near the right edge") << QPoint(796, 300) << 1;
    QTest::newRow("near the bottom edge") << QPoint(400, 597) << 2;
    QTest::newRow("top-left corner") << QPoint(2, 1) << 3;
}

void TextTest::entryBoxPlacement()
{
    QFETCH(QPoint, click);
    QFETCH(int, where);
    PanelWorld world;
    StartPutText(world);
    PutTextDialog* putText = world.panel->OpenPutText();
    QVERIFY(putText);
    QCOMPARE(putText->windowTitle(), QString("Put Text"));
    QVERIFY(world.chart->PlacingText());
    QVERIFY(!world.panel->isEnabled());
    QVERIFY(!world.edit->menuAction()->isEnabled());
    QVERIFY(!world.restoreAction->isEnabled());

    TextEntryDialog* box = EntryBoxAfterClick(world, click);
    QVERIFY(box);
    // Inside the chart window, whole: no edge of the chart cuts it off.
    QCOMPARE(box->parentWidget(), world.chart->ChartWidget());
    QVERIFY(world.chart->ChartWidget()->rect().contains(box->geometry()));
    const QPoint at = box->pos() - QPoint(1, 1);
    const QSize size = box->size();
    QVERIFY(!world.chart->PlacingText());   // the chart is back to normal before the box opens
    QVERIFY(world.panel->isEnabled());
    QCOMPARE(box->window()->focusWidget(), box->Field());
    QTest::keyClicks(box->Field(), "ai");
    QTest::keyClick(box->Field(), Qt::Key_Return);
    QTRY_VERIFY(!world.window.findChild<TextEntryDialog*>());

    const int w = PanelWorld::CanvasWidth;
    const int h = PanelWorld::CanvasHeight;
    switch (where) {
    case 0:
        QCOMPARE(at, QPoint(click.x() - size.width() / 2, click.y() - size.height() / 2));
        break;
    case 1:
        QCOMPARE(at.x() + size.width(), w - 1);
        QCOMPARE(at.y(), click.y() - size.height() / 2);
        break;
    case 2:
        QCOMPARE(at.y() + size.height(), h - 1);
        QCOMPARE(at.x(), click.x() - size.width() / 2);
        break;
    default:
        QCOMPARE(at, QPoint(0, 0));
        break;
    }
    QCOMPARE(AppUndoStack().Count(), 1);
    QVERIFY(!world.panel->OpenPutText());
    QVERIFY(world.panel->isEnabled());
    QVERIFY(world.help->menuAction()->isEnabled());
    QVERIFY(world.settingsAction->isEnabled());
}

void TextTest::textInDrawingColourIsUndoable()
{
    PanelWorld world;
    const QColor green(0, 200, 0);
    Settings().DrawColour = MakeColour(0, 200, 0);
    const QRect around(300, 270, 200, 40);
    QCOMPARE(PixelsOf(world.ChartImage(), around, green), 0);

    StartPutText(world);
    TextEntryDialog* box = EntryBoxAfterClick(world, QPoint(400, 300));
    QVERIFY(box);
    QTest::keyClicks(box->Field(), "Test");
    QTest::keyClick(box->Field(), Qt::Key_Return);
    const QImage with = world.ChartImage();
    QVERIFY(PixelsOf(with, around, green) > 10);
    // Its baseline is at the click: the text lies above row 300, not below it.
    QCOMPARE(PixelsOf(with, QRect(300, 304, 200, 10), green), 0);

    AppUndoStack().UndoLast();
    QCOMPARE(PixelsOf(world.ChartImage(), around, green), 0);
}

void TextTest::putTextCancels_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Enter") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("Cancel button") << 2;
}

void TextTest::putTextCancels()
{
    QFETCH(int, how);
    PanelWorld world;
    StartPutText(world);
    QPointer<PutTextDialog> putText = world.panel->OpenPutText();
    QVERIFY(putText);
    if (how == 0)
        QTest::keyClick(putText, Qt::Key_Return);
    else if (how == 1)
        QTest::keyClick(putText, Qt::Key_Escape);
    else
        QTest::mouseClick(putText->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!putText);
    QTRY_VERIFY(world.panel->isEnabled());
    QTest::qWait(50);
    QVERIFY(!world.window.findChild<TextEntryDialog*>());
    QVERIFY(!world.chart->PlacingText());
    QVERIFY(world.edit->menuAction()->isEnabled());
    QVERIFY(AppUndoStack().IsEmpty());
    // The chart's clicks draw again.
    QVERIFY(!world.chart->ClickTarget());
}

void TextTest::nothingAdded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::newRow("empty field, Enter") << "" << int(Qt::Key_Return);
    QTest::newRow("text abandoned with Esc") << "ai" << int(Qt::Key_Escape);
}

void TextTest::nothingAdded()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    PanelWorld world;
    StartPutText(world);
    TextEntryDialog* box = EntryBoxAfterClick(world, QPoint(400, 300));
    QVERIFY(box);
    QTest::keyClicks(box->Field(), text);
    QTest::keyClick(box->Field(), Qt::Key(key));
    QTRY_VERIFY(!world.window.findChild<TextEntryDialog*>());
    QVERIFY(AppUndoStack().IsEmpty());
    QVERIFY(world.panel->isEnabled());
}

void TextTest::fieldTakesOnlyWhatFits()
{
    TextEntryDialog box(nullptr, QPoint(10, 10));
    box.show();
    QLineEdit* field = box.Field();
    QTest::keyClicks(field, QString(80, 'W'));
    QVERIFY(!field->text().isEmpty());
    QVERIFY(field->text().size() < 80);
    QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) < field->width());
}

void TextTest::inputElsewhereWhileEntering_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("cancels");
    // Shortcuts and the menu bar's keys act only in a window that holds the keyboard.
    QTest::addColumn<bool>("needsKeyboard");
    QTest::newRow("click elsewhere on the chart") << 0 << true << false;
    QTest::newRow("click on a panel button") << 1 << true << false;
    QTest::newRow("key sent to a panel button") << 2 << false << false;
    QTest::newRow("window shortcut") << 3 << false << true;
    QTest::newRow("Tab") << 4 << false << false;
    QTest::newRow("Alt, then a menu's letter") << 5 << false << true;
}

// While the box is open the rest of the window takes no input, as behind a modal box; a
// click elsewhere only closes the box.
void TextTest::inputElsewhereWhileEntering()
{
    QFETCH(int, what);
    QFETCH(bool, cancels);
    QFETCH(bool, needsKeyboard);
    PanelWorld world;
    int shortcuts = 0;
    QAction* shortcut = world.window.addAction("probe");
    shortcut->setShortcut(Qt::Key_F5);
    QObject::connect(shortcut, &QAction::triggered, [&shortcuts] { ++shortcuts; });
    auto* textButton = world.Find<QPushButton>("drawText");
    StartPutText(world);
    QPointer<TextEntryDialog> box = EntryBoxAfterClick(world, QPoint(400, 300));
    QVERIFY(box);
    QTest::keyClicks(box->Field(), "ai");
    if (needsKeyboard) {
        world.window.activateWindow();
        if (!QTest::qWaitFor([&] { return world.window.isActiveWindow(); }, 1000))
            QSKIP("no window gets the keyboard here (a compositor without a keyboard)");
    }

    switch (what) {
    case 0:
        world.ClickChart(100, 100);
        break;
    case 1:
        QTest::mouseClick(textButton, Qt::LeftButton);
        break;
    case 2:
        QTest::keyClick(textButton, Qt::Key_Space);
        break;
    case 3:
        QTest::keyClick(box->Field(), Qt::Key_F5);
        break;
    case 4:
        QTest::keyClick(box->Field(), Qt::Key_Tab);
        break;
    default:
        QTest::keyClick(box->Field(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(box->window()->focusWidget(), Qt::Key_G);
        break;
    }
    QCOMPARE(shortcuts, 0);
    QVERIFY(!world.panel->OpenPutText());
    if (cancels) {
        QTRY_VERIFY(!box);
        QVERIFY(AppUndoStack().IsEmpty());   // neither the text nor a drawing from the click
        return;
    }
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->window()->focusWidget(), box->Field());
    QTest::keyClick(box->Field(), Qt::Key_Return);
    QCOMPARE(AppUndoStack().Count(), 1);
    QTRY_VERIFY(!box);
    // Once it is closed the window's input works again.
    if (needsKeyboard) {
        QTest::keyClick(&world.window, Qt::Key_F5);
        QCOMPARE(shortcuts, 1);
    }
    QTest::mouseClick(textButton, Qt::LeftButton);
    QVERIFY(world.panel->OpenPutText());
}

// The user clicks on the chart while Put Text is open: where a window can place itself it
// goes to the middle of the screen, elsewhere it is a panel beside the chart.
void TextTest::putTextLeavesTheChartFree()
{
    PanelWorld world;
    StartPutText(world);
    PutTextDialog* putText = world.panel->OpenPutText();
    QVERIFY(putText);
    QTRY_VERIFY(putText->isVisible());
    if (WindowsPlaceThemselves()) {
        QVERIFY(putText->isWindow());
        const QPoint centre = putText->screen()->availableGeometry().center();
        QVERIFY((putText->frameGeometry().center() - centre).manhattanLength() <= 2);
    } else {
        QVERIFY(!putText->isWindow());
        QCOMPARE(putText->parentWidget(), &world.window);
        const QRect chart(world.chart->mapTo(&world.window, QPoint(0, 0)), world.chart->size());
        QVERIFY(world.window.rect().contains(putText->geometry()));
        QVERIFY(!putText->geometry().intersects(chart));
        QVERIFY(putText->isAncestorOf(world.window.focusWidget()));
    }
    // Its keys still cancel it.
    QPointer<PutTextDialog> guard = putText;
    QTest::keyClick(putText, Qt::Key_Escape);
    QTRY_VERIFY(!guard);
}

// Every control of Put Text is reached with Tab from wherever it opens.
void TextTest::putTextIsUsableWithTheKeyboard()
{
    PanelWorld world;
    StartPutText(world);
    PutTextDialog* putText = world.panel->OpenPutText();
    QVERIFY(putText);
    QTRY_VERIFY(putText->isVisible());
    QWidget* holder = putText->window();
    holder->activateWindow();
    if (!QTest::qWaitFor([&] { return holder->isActiveWindow(); }, 1000))
        QSKIP("no window gets the keyboard here (a compositor without a keyboard)");
    QWidget* first = putText->focusWidget() ? putText->focusWidget() : putText->nextInFocusChain();
    const QStringList unreached = UnreachedByTab(putText, first);
    QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u", ")));
}

QTEST_MAIN(TextTest)
#include "text_test.moc"
