/*
 * Drives the rescale wizard through simulated chart clicks and typed frequencies, then checks the
 * picture rectangle in the settings, the undo stack and the state of the surrounding window. Each
 * test builds its own PanelWorld, opens the wizard through the panel and walks its steps in order:
 * first point, first frequency, second point, second frequency, confirm. A chart click is needed
 * before a value can be typed, because it moves the wizard to the value step. Results are read
 * from the global settings and undo stack, so the checks assume that both start fresh with each
 * PanelWorld.
 */
#include "support/KeyboardReach.h"
#include "PanelFixture.h"

#include "ui/DialogPlacement.h"
#include "ui/RescaleWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

// Rect must be a registered metatype before addColumn<Rect> and QFETCH can carry it through the
// data table.
Q_DECLARE_METATYPE(Rect)

namespace QTest {
// Gives QCOMPARE readable text for a failed Rect comparison. Qt Test frees the returned string
// with delete[], and the temporary byte array dies at the end of the statement, hence the qstrdup
// copy.
template <>
char* toString(const Rect& r)
{
    return qstrdup(QString("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom).toUtf8());
}
} // namespace QTest

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first, to supply the rows for the slot of the same name.
class RescaleTest : public QObject {
    Q_OBJECT

private slots:
    void example_data();
    void example();
    void pointDistance_data();
    void pointDistance();
    void frequencyDistance_data();
    void frequencyDistance();
    void backAndNextReuseTheClick();
    void clickedPointTakesTypedFrequency();
    void emptyFieldBeepsAndChangesNothing();
    void cancelLeavesScaleAndUndo_data();
    void cancelLeavesScaleAndUndo();
    void undoRestoresScale();
    void missingFileIsRefused();
    void wizardLeavesTheChartFree();
    void wizardIsUsableWithTheKeyboard();
};

namespace {

// Makes the first user picture usable and visible, then starts the wizard for it. Axis 0 ends up
// picking X and axis 1 picking Y. The pointer comes from a separate query because StartRescale
// reports nothing here, and it is null when no wizard was opened, so callers can check it.
RescaleWizard* OpenWizard(PanelWorld& world, int axis)
{
    world.UseUserPicture(0, true);
    world.panel->StartRescale(UserPicture1, static_cast<CalibrationAxis>(axis));
    return world.panel->OpenWizard();
}

// Replaces the field's content through real key events. Selecting everything before Backspace
// removes the proposed estimate, which would otherwise be mixed with the new digits; Return then
// submits the value and, if it is accepted, moves the wizard on.
void Type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Clicks at chart pixel `at` along the axis; the other coordinate is the canvas middle.
void ClickAlong(PanelWorld& world, int axis, int at)
{
    if (axis == 0)
        world.ClickChart(at, PanelWorld::CanvasHeight / 2);
    else
        world.ClickChart(PanelWorld::CanvasWidth / 2, at);
}

// Runs the wizard from its first click to step 5.
void RunToStepFive(PanelWorld& world, RescaleWizard* wizard, int axis, int p1, const QString& f1, int p2,
                   const QString& f2)
{
    // The order matters: each click leads to the value step whose field is typed into next. Step 5
    // is reached only if both points and both frequencies are accepted; a refused second frequency
    // leaves the wizard at step 4.
    ClickAlong(world, axis, p1);
    Type(wizard->findChild<QLineEdit*>("firstValue"), f1);
    ClickAlong(world, axis, p2);
    Type(wizard->findChild<QLineEdit*>("secondValue"), f2);
}

} // namespace

void RescaleTest::example_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<Rect>("expected");
    // The default picture rectangle is the view area 2500, 200, 700, 750.
    QTest::newRow("horizontal, 800 px") << 0 << 100 << 700 << Rect{2200, 200, 600, 750};
    // Both rows click at 0.125 and 0.875 of the axis and type 2000 and 800. That is -1200 over
    // 0.75 of the length, or -1600 over the whole, so the start edge becomes 2000 + 0.125 * 1600 =
    // 2200 and the end edge 2200 - 1600 = 600. The other axis keeps its old edges.
    QTest::newRow("vertical, 600 px") << 1 << 75 << 525 << Rect{2500, 2200, 700, 600};
}

void RescaleTest::example()
{
    QFETCH(int, axis);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(Rect, expected);
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, axis);
    QVERIFY(wizard);
    QVERIFY(wizard->isVisible());
    // While the wizard is open the panel and most actions are locked, but exit stays available.
    // The later checks confirm that closing the wizard releases the panel, the edit menu and the
    // settings action.
    QVERIFY(!world.panel->isEnabled());
    QVERIFY(!world.edit->menuAction()->isEnabled());
    QVERIFY(!world.help->menuAction()->isEnabled());
    QVERIFY(!world.settingsAction->isEnabled());
    QVERIFY(!world.restoreAction->isEnabled());
    QVERIFY(world.exitAction->isEnabled());
    QCOMPARE(world.chart->Mode(), axis == 0 ? ChartMode::PickX : ChartMode::PickY);

    auto* first = wizard->findChild<QLineEdit*>("firstValue");
    ClickAlong(world, axis, p1);
    QCOMPARE(wizard->Step(), 2);
    // The chart is frozen while a frequency is typed and runs again once the next point is to be
    // picked.
    QVERIFY(world.chart->Frozen());
    // 0.125 of the way from 2500 to 700 (horizontal) or from 200 to 750 (vertical).
    QCOMPARE(first->text(), axis == 0 ? QString("2275") : QString("268"));
    // The vertical estimate is 200 + 0.125 * 550 = 268.75, shown as 268, so the fraction is
    // dropped rather than rounded.
    Type(first, "2000");
    QCOMPARE(wizard->Step(), 3);
    QVERIFY(!world.chart->Frozen());
    ClickAlong(world, axis, p2);
    QCOMPARE(wizard->Step(), 4);
    Type(wizard->findChild<QLineEdit*>("secondValue"), "800");
    QCOMPARE(wizard->Step(), 5);

    QTest::mouseClick(wizard->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(Settings().PicScale[0], expected);
    QVERIFY(!world.panel->OpenWizard());
    QVERIFY(world.panel->isEnabled());
    QVERIFY(world.edit->menuAction()->isEnabled());
    QVERIFY(world.settingsAction->isEnabled());
    QCOMPARE(world.chart->Mode(), ChartMode::Normal);
    QVERIFY(!world.chart->Frozen());
    // One confirmed rescale makes exactly one undo entry, whatever number of steps led to it.
    QCOMPARE(AppUndoStack().Count(), 1);
    QVERIFY(world.presenter.boxes.empty());
}

void RescaleTest::pointDistance_data()
{
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("accepted");
    // The distance counts in both directions, so 90 is refused just like 110 when the first point
    // is at 100.
    QTest::newRow("10 px apart") << 110 << false;
    QTest::newRow("10 px to the left") << 90 << false;
    QTest::newRow("20 px apart") << 120 << true;
}

void RescaleTest::pointDistance()
{
    QFETCH(int, second);
    QFETCH(bool, accepted);
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    world.ClickChart(100, 300);
    Type(wizard->findChild<QLineEdit*>("firstValue"), "2000");
    world.ClickChart(second, 300);
    // An accepted click moves on to the second value step; a refused one shows the message and
    // stays at step 3.
    QCOMPARE(wizard->Step(), accepted ? 4 : 3);
    QCOMPARE(world.presenter.SawText("Selected points are too close to each other"), !accepted);
    if (!accepted) {
        // The refused click is not taken: another one still can be.
        world.ClickChart(700, 300);
        QCOMPARE(wizard->Step(), 4);
    }
}

void RescaleTest::frequencyDistance_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1000 and 1005") << "1005" << false;
    // Differences of 5 are refused on either side of 1000, while exactly 10 is accepted, so the
    // limit itself is allowed.
    QTest::newRow("1000 and 995") << "995" << false;
    QTest::newRow("1000 and 1010") << "1010" << true;
}

void RescaleTest::frequencyDistance()
{
    QFETCH(QString, second);
    QFETCH(bool, accepted);
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    RunToStepFive(world, wizard, 0, 100, "1000", 700, second);
    QCOMPARE(wizard->Step(), accepted ? 5 : 4);
    QCOMPARE(world.presenter.SawText("Frequencies must differ by at least 10Hz"), !accepted);
    // The OK button follows the step: it stays disabled while the second frequency is refused.
    QCOMPARE(wizard->findChild<QPushButton*>("okButton")->isEnabled(), accepted);
}

void RescaleTest::backAndNextReuseTheClick()
{
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    auto* back = wizard->findChild<QPushButton*>("backButton");
    auto* next = wizard->findChild<QPushButton*>("nextButton");
    auto* first = wizard->findChild<QLineEdit*>("firstValue");
    QVERIFY(!next->isEnabled());

    world.ClickChart(100, 300);
    const QString estimate = first->text();
    // Going back keeps the clicked point, which is why Next is enabled at step 1 without a new
    // click; before the first click it was disabled.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(wizard->Step(), 1);
    QVERIFY(!world.chart->Frozen());
    QVERIFY(next->isEnabled());
    QVERIFY(!first->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->Step(), 2);
    QCOMPARE(first->text(), estimate);
    // 100 of 800 pixels is 0.125, which a float holds exactly, so comparing without a tolerance
    // works.
    QCOMPARE(wizard->Request().r1, 0.125f);

    // Next at a value step takes the value like Enter.
    first->setText("2000");
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->Step(), 3);
    QCOMPARE(wizard->Request().f1, 2000);
    QVERIFY(!next->isEnabled());   // no second point yet

    world.ClickChart(700, 300);
    // The same holds for the second point: after going back to step 3, Next reuses the click at
    // 700. The final rectangle matches the one from the uninterrupted run.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(wizard->Step(), 3);
    QVERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->Step(), 4);
    Type(wizard->findChild<QLineEdit*>("secondValue"), "800");
    QTest::mouseClick(wizard->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(Settings().PicScale[0].left, 2200);
    QCOMPARE(Settings().PicScale[0].right, 600);
}

// The point is clicked in the main window; the frequency typed straight afterwards must land
// in the wizard's field and replace the proposed estimate.
void RescaleTest::clickedPointTakesTypedFrequency()
{
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    auto* first = wizard->findChild<QLineEdit*>("firstValue");
    auto* second = wizard->findChild<QLineEdit*>("secondValue");
    // The keys are sent directly instead of through Type, which sets the focus and selects the
    // text itself and would hide a wizard that fails to do so.
    for (auto [point, field, typed] : {std::tuple{100, first, "2000"}, std::tuple{700, second, "800"}}) {
        if (wizard->isWindow()) {
            // A wizard in its own window holds the activation, so the main window is activated
            // first, as it would be by a user's click. The test then shows that the keyboard
            // returns to the wizard.
            world.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&world.window));
        }
        world.ClickChart(point, 300);
        // The keys go to the window that holds the wizard, and there to the field.
        if (wizard->isWindow())
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(wizard));
        QTRY_COMPARE(wizard->window()->focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), QString(typed));
        QTest::keyClick(field, Qt::Key_Return);
    }
    QCOMPARE(wizard->Step(), 5);
    QCOMPARE(wizard->Request().f1, 2000);
    QCOMPARE(wizard->Request().f2, 800);
}

void RescaleTest::emptyFieldBeepsAndChangesNothing()
{
    PanelWorld world;
    int beeps = 0;
    // The beeper is shared by all wizards and the lambda refers to a local counter. It is reset
    // before the checks, since a failing check returns early and would leave a dangling reference
    // behind.
    RescaleWizard::SetBeeper([&beeps] { ++beeps; });
    RescaleWizard* wizard = OpenWizard(world, 0);
    world.ClickChart(100, 300);
    auto* first = wizard->findChild<QLineEdit*>("firstValue");
    first->clear();
    QTest::keyClick(first, Qt::Key_Return);
    QTest::mouseClick(wizard->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    RescaleWizard::SetBeeper(nullptr);
    // One beep comes from Return and one from Next; both refuse the empty field and stay at step
    // 2.
    QCOMPARE(beeps, 2);
    QCOMPARE(wizard->Step(), 2);
    QVERIFY(wizard->isVisible());
    QVERIFY(world.presenter.boxes.empty());
}

void RescaleTest::cancelLeavesScaleAndUndo_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel at step 5") << 0;
    QTest::newRow("Esc at step 5") << 1;
    QTest::newRow("close box at step 2") << 2;
}

void RescaleTest::cancelLeavesScaleAndUndo()
{
    QFETCH(int, how);
    PanelWorld world;
    // The wizard shows a hidden picture, and it stays shown after a cancel.
    world.UseUserPicture(0, false);
    // The rectangle is saved before the wizard opens, so a change made on opening would be noticed
    // too.
    const Rect before = Settings().PicScale[0];
    world.panel->StartRescale(UserPicture1, CalibrationAxis::Horizontal);
    // The QPointer turns null when the wizard is destroyed. The last check waits for that, because
    // the deletion may happen only after control returns to the event loop.
    QPointer<RescaleWizard> wizard = world.panel->OpenWizard();
    QVERIFY(wizard);
    QVERIFY(Settings().ShowPicture[UserPicture1]);
    if (how == 2) {
        // Closing at step 2 covers the case where the chart is frozen, which the cancel must also
        // release.
        world.ClickChart(100, 300);
        wizard->close();
    } else {
        RunToStepFive(world, wizard, 0, 100, "2000", 700, "800");
        QCOMPARE(wizard->Step(), 5);
        if (how == 0)
            QTest::mouseClick(wizard->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        else
            QTest::keyClick(wizard, Qt::Key_Escape);
    }
    QCOMPARE(Settings().PicScale[0], before);
    QVERIFY(AppUndoStack().IsEmpty());
    QVERIFY(!world.panel->OpenWizard());
    QVERIFY(world.panel->isEnabled());
    QVERIFY(world.help->menuAction()->isEnabled());
    QCOMPARE(world.chart->Mode(), ChartMode::Normal);
    QVERIFY(!world.chart->Frozen());
    QVERIFY(Settings().ShowPicture[UserPicture1]);
    QVERIFY(world.Find<QCheckBox>("showPicture3")->isChecked());
    QTRY_VERIFY(!wizard);
}

void RescaleTest::undoRestoresScale()
{
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    const Rect before = Settings().PicScale[0];
    RunToStepFive(world, wizard, 0, 100, "2000", 700, "800");
    QTest::mouseClick(wizard->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    // Makes sure the rescale changed something; otherwise the comparison after the undo would
    // prove nothing.
    QVERIFY(Settings().PicScale[0] != before);
    AppUndoStack().UndoLast();
    QCOMPARE(Settings().PicScale[0], before);
}

void RescaleTest::missingFileIsRefused()
{
    PanelWorld world;
    // The second user picture was not set up in this world, so the start is refused with a
    // message, and the panel stays enabled.
    world.panel->StartRescale(UserPicture2, CalibrationAxis::Horizontal);
    QVERIFY(!world.panel->OpenWizard());
    QVERIFY(world.presenter.SawText("Internal error #02 occurred.\nThe application may be unstable."));
    QVERIFY(world.panel->isEnabled());
    QVERIFY(AppUndoStack().IsEmpty());
}

// The points are clicked on the chart while the wizard is open: it stands over the control
// panel, in a window of its own where windows place themselves, as a panel elsewhere.
void RescaleTest::wizardLeavesTheChartFree()
{
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    QVERIFY(wizard);
    QTRY_VERIFY(wizard->isVisible());
    // The chart and the wizard are both expressed in main window coordinates, so their rectangles
    // can be compared in either placement. For a separate window the frame is used, so its title
    // bar counts as well.
    const QRect chart(world.chart->mapTo(&world.window, QPoint(0, 0)), world.chart->size());
    QRect inWindow;
    if (WindowsPlaceThemselves()) {
        QVERIFY(wizard->isWindow());
        QCOMPARE(wizard->pos(), world.window.mapToGlobal(QPoint(105, 162)));
        inWindow = QRect(world.window.mapFromGlobal(wizard->frameGeometry().topLeft()), wizard->frameGeometry().size());
    } else {
        QVERIFY(!wizard->isWindow());
        QCOMPARE(wizard->parentWidget(), &world.window);
        QCOMPARE(wizard->pos(), QPoint(105, 162));
        QVERIFY(world.window.rect().contains(wizard->geometry()));
        QVERIFY(wizard->isAncestorOf(world.window.focusWidget()));
        inWindow = wizard->geometry();
    }
    QVERIFY(!inWindow.intersects(chart));
}

// Each step's controls are reached with Tab.
void RescaleTest::wizardIsUsableWithTheKeyboard()
{
    PanelWorld world;
    RescaleWizard* wizard = OpenWizard(world, 0);
    QVERIFY(wizard);
    QTRY_VERIFY(wizard->isVisible());
    // This is the wizard itself when it has its own window, otherwise the main window that
    // contains it.
    QWidget* holder = wizard->window();
    holder->activateWindow();
    if (!QTest::qWaitFor([&] { return holder->isActiveWindow(); }, 1000))
        QSKIP("no window gets the keyboard here (a compositor without a keyboard)");
    // The first round checks step 1; the click then moves the wizard to step 2 for the second
    // round. Without a focused widget, the Tab walk starts at the next one in the focus chain.
    for (int step = 0; step < 2; ++step) {
        QWidget* first = wizard->focusWidget() ? wizard->focusWidget() : wizard->nextInFocusChain();
        const QStringList unreached = UnreachedByTab(wizard, first);
        QVERIFY2(unreached.isEmpty(), qPrintable(QStringLiteral("step %1: ").arg(step) + unreached.join(u", ")));
        ClickAlong(world, 0, 100);
    }
}

QTEST_MAIN(RescaleTest)
#include "rescale_test.moc"
