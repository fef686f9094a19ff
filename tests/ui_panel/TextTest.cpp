/*
 * Checks how text is put on the chart, from the computed position of the entry box to the drawn
 * pixels and their undo. The "drawText" button opens the Put Text window and makes the chart wait
 * for a click; that click ends the waiting and opens a modal TextEntryDialog, where Enter adds the
 * text and Esc drops it. Because the entry box is modal, a test must install its OnModal watcher
 * before clicking the chart, and the watcher then types into the box. Afterwards the tests wait
 * for the box to close before they look at the undo stack or the picture.
 */
#include "PanelFixture.h"

#include "ui/PutTextDialog.h"
#include "ui/TextEntryDialog.h"

#include <QLineEdit>
#include <QPushButton>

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
};

void TextTest::position_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("expected");
    // A 100 x 40 box on an 800 x 600 canvas.
    QTest::newRow("centred") << QPoint(400, 300) << QPoint(350, 280);
    // The box is centred on the click and then kept inside the canvas with one pixel to spare: x
    // is at most 800 - 1 - 100 = 699 and y at most 600 - 1 - 40 = 559. Here 790 - 50 = 740 becomes
    // 699.
    QTest::newRow("near the right edge") << QPoint(790, 300) << QPoint(699, 280);
    QTest::newRow("right edge exactly reached") << QPoint(750, 300) << QPoint(699, 280);
    // 749 - 50 = 699 is the largest position that needs no correction. One pixel further right
    // gives 700 and is pulled back to 699, and one pixel further left gives 698 and stays.
    QTest::newRow("one pixel short of the edge") << QPoint(749, 300) << QPoint(699, 280);
    QTest::newRow("one more pixel left") << QPoint(748, 300) << QPoint(698, 280);
    QTest::newRow("near the bottom edge") << QPoint(400, 590) << QPoint(350, 559);
    // 3 - 50 and 4 - 20 are both negative, so both coordinates are raised to 0.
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

// Where the entry box sits, in chart client pixels.
QPoint ClientPosition(const PanelWorld& world, const QWidget* box)
{
    // pos() of a top-level window includes its frame, so it has to be combined with
    // frameGeometry() and not with size(). The subtracted pixel means that a box at widget pixel
    // (1, 1) counts as being at (0, 0).
    return world.chart->ChartWidget()->mapFromGlobal(box->pos()) - QPoint(1, 1);
}

void StartPutText(PanelWorld& world)
{
    QTest::mouseClick(world.Find<QPushButton>("drawText"), Qt::LeftButton);
}

// Counts pixels close to colour inside box.
int PixelsOf(const QImage& image, QRect box, QColor colour)
{
    // QRect's bottom() and right() are the last pixels inside the box, so the loops include them.
    // The box must lie within the image.
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The tolerance lets slightly blended edge pixels of the letters count. For the green
            // (0, 200, 0) it accepts red and blue below 40 and green from 161 to 239.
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

    QPoint at;
    QSize size;
    // Both flags start with the opposite of what is expected, so they pass only if the watcher has
    // really read them.
    bool placingDuringEntry = true;
    bool panelEnabledDuringEntry = false;
    bool seen = false;
    const auto watch = OnModal::Of<TextEntryDialog>([&](TextEntryDialog* box) {
        seen = true;
        at = ClientPosition(world, box);
        size = box->frameGeometry().size();
        placingDuringEntry = world.chart->PlacingText();
        panelEnabledDuringEntry = world.panel->isEnabled();
        // The focus is demanded just when the box is the active window, since a window system may
        // refuse to activate it.
        QVERIFY(box->Field()->hasFocus() || QApplication::focusWidget() == box->Field() || !box->isActiveWindow());
        QTest::keyClicks(box->Field(), "ai");
        QTest::keyClick(box->Field(), Qt::Key_Return);
    });
    world.ClickChart(click.x(), click.y());
    QTRY_VERIFY(seen);
    // The watcher sets its flag before it types, so the box is still open at that moment. The undo
    // count is final only after the box has closed.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    const int w = PanelWorld::CanvasWidth;
    const int h = PanelWorld::CanvasHeight;
    switch (where) {
    case 0:
        // The real frame size is used because it depends on the style and font. Halves are cut to
        // whole pixels, as in the position calculation.
        QCOMPARE(at, QPoint(click.x() - size.width() / 2, click.y() - size.height() / 2));
        break;
    case 1:
        // The same spare pixel as in position(): the box ends at 799 on a canvas 800 wide.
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
    QVERIFY(!placingDuringEntry);   // the chart is back to normal before the box opens
    QVERIFY(panelEnabledDuringEntry);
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
    Settings().DrawColor = MakeColour(0, 200, 0);
    const QRect around(300, 270, 200, 40);
    // No such green may be there beforehand, otherwise the later counts would say nothing about
    // the text.
    QCOMPARE(PixelsOf(world.ChartImage(), around, green), 0);

    StartPutText(world);
    bool seen = false;
    const auto watch = OnModal::Of<TextEntryDialog>([&](TextEntryDialog* box) {
        seen = true;
        QTest::keyClicks(box->Field(), "Test");
        QTest::keyClick(box->Field(), Qt::Key_Return);
    });
    world.ClickChart(400, 300);
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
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
    // Enter cancels here as well: the Put Text window waits for a click on the chart and has
    // nothing to confirm.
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
    bool entryShown = false;
    // Not expected to run. If an entry box did open, rejecting it keeps its modal loop from
    // blocking the test, and the flag makes the test fail.
    const auto watch = OnModal::Of<TextEntryDialog>([&](TextEntryDialog* box) {
        entryShown = true;
        box->reject();
    });
    if (how == 0)
        QTest::keyClick(putText, Qt::Key_Return);
    else if (how == 1)
        QTest::keyClick(putText, Qt::Key_Escape);
    else
        QTest::mouseClick(putText->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!putText);
    QTRY_VERIFY(world.panel->isEnabled());
    // Gives an entry box that was queued to open the time to appear; without the wait the next
    // check could pass too early.
    QTest::qWait(50);
    QVERIFY(!entryShown);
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
    // The key is stored as an int and turned back into Qt::Key in the test.
    QTest::newRow("empty field, Enter") << "" << int(Qt::Key_Return);
    QTest::newRow("text abandoned with Esc") << "ai" << int(Qt::Key_Escape);
}

void TextTest::nothingAdded()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    PanelWorld world;
    StartPutText(world);
    bool seen = false;
    const auto watch = OnModal::Of<TextEntryDialog>([&](TextEntryDialog* box) {
        seen = true;
        QTest::keyClicks(box->Field(), text);
        QTest::keyClick(box->Field(), Qt::Key(key));
    });
    world.ClickChart(400, 300);
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(AppUndoStack().IsEmpty());
    QVERIFY(world.panel->isEnabled());
}

void TextTest::fieldTakesOnlyWhatFits()
{
    TextEntryDialog box(nullptr, nullptr, QPoint(10, 10));
    box.show();
    QLineEdit* field = box.Field();
    // The characters arrive one by one, so the field can refuse each key that no longer fits. W is
    // a wide letter, so 80 of them are more than the field takes.
    QTest::keyClicks(field, QString(80, 'W'));
    QVERIFY(!field->text().isEmpty());
    QVERIFY(field->text().size() < 80);
    QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) < field->width());
}

QTEST_MAIN(TextTest)
#include "TextTest.moc"
