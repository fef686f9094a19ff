/*
 * Drives the panel as a user would, with mouse clicks and keys, and checks the outcome in three
 * places: the widgets, the global Settings() and the undo stack. Each panel test builds a
 * PanelWorld, which supplies the window, panel, chart, temporary folder and recorded message
 * boxes, and finds widgets by object name. Clicks that open a dialog block until it closes, so an
 * OnModal watch is set up beforehand and kept in scope to operate it. Settings may be written
 * before the world's panel exists, to imitate a start-up, or afterwards, followed by a call that
 * makes the panel read them.
 */
#include "PanelFixture.h"

#include "support/FileDialogs.h"
#include "ui/ColourChooser.h"
#include "ui/ColourSwatch.h"
#include "ui/FileChooser.h"
#include "ui/PictureName.h"
#include "support/FifoWatch.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <set>

#include <sys/stat.h>

// Holds no state between tests. The exact undo counts below rely on a new PanelWorld starting with
// an empty undo stack.
class PanelTest : public QObject {
    Q_OBJECT

private slots:
    void initialState();
    void swatch();
    void pictureName_data();
    void pictureName();
    void pictureNameLimit();
    void fileNamePart_data();
    void fileNamePart();
    void hidingDrawingsReleasesVoiceButtons();
    void voxWhileVoiceDrawingSwitchesItOff();
    void voxWhileOffMarksTheVoice();
    void colourChange_data();
    void colourChange();
    void loadUserPicture();
    void failedPictureResetsItsRow();
    void missingPictureAtStartUpKeepsItsRow_data();
    void missingPictureAtStartUpKeepsItsRow();
    void loadYourOwnRefusesWhatIsNoRegularFile_data();
    void loadYourOwnRefusesWhatIsNoRegularFile();
    void saveCommands_data();
    void saveCommands();
    void tabReachesEveryControl();
    void showBoxDrawsItsFocusFrame();
};

void PanelTest::initialState()
{
    PanelWorld world;
    QCOMPARE(world.panel->pos(), QPoint(8, 8));
    QCOMPARE(world.Find<QLineEdit>("pictureName0")->text(), QString("Austral. english (speak)"));
    QVERIFY(world.Find<QLineEdit>("pictureName2")->isReadOnly());
    QVERIFY(world.Find<QCheckBox>("showPicture0")->isChecked());
    QVERIFY(!world.Find<QCheckBox>("showPicture1")->isChecked());
    QVERIFY(world.Find<QCheckBox>("showPicture6")->isChecked());
    // User pictures have two numberings. Load and rescale buttons count from 0, while the check
    // boxes and colour buttons count all layers, with user pictures starting at 3. For k = 1 the
    // row is loadPicture1, rescaleX1 and showPicture4.
    for (int k = 0; k < UserPictureCount; ++k) {
        QCOMPARE(world.Find<QPushButton>(qPrintable(QString("loadPicture%1").arg(k)))->text(), QString("Load your own"));
        QVERIFY(!world.Find<QCheckBox>(qPrintable(QString("showPicture%1").arg(3 + k)))->isEnabled());
        QVERIFY(!world.Find<QPushButton>(qPrintable(QString("rescaleX%1").arg(k)))->isEnabled());
    }
    QCOMPARE(world.Find<QPushButton>("pictureColour0")->toolTip(),
             QString("Used only if multiple pictures active; \"O\" - use original colors"));
    QVERIFY(world.Find<QPushButton>("pictureColour6")->toolTip().isEmpty());
    QCOMPARE(world.Find<QPushButton>("rescaleY1")->toolTip(), QString("Set vertical scale"));
    QCOMPARE(world.Find<QPushButton>("voiceDraw")->toolTip(), QString("Draw with voice (Ctrl+D)"));
    // The accessible name is the tooltip without the shortcut in brackets.
    QCOMPARE(world.Find<QPushButton>("voiceDraw")->accessibleName(), QString("Draw with voice"));
    // The icons replace the captions; screen readers name the buttons as their tooltips do.
    QVERIFY(!world.Find<QPushButton>("drawText")->icon().isNull());
    QCOMPARE(world.Find<QPushButton>("drawText")->accessibleName(), QString("Place text"));
    QVERIFY(world.Find<QPushButton>("drawShow")->isChecked());
    QVERIFY(world.Find<QPushButton>("drawEnable")->isChecked());
    QVERIFY(!world.Find<QPushButton>("voiceMark")->isChecked());
}

void PanelTest::swatch()
{
    // Fixed colours keep the pixel checks independent of the desktop's theme.
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::ButtonText, QColor(10, 20, 30));
    const QImage original = ColourSwatchImage(QSize(16, 16), ORIGINAL_COLOURS, palette);
    // The "O" from (5, 3) to (11, 12): ring on its left and top, face inside and outside.
    QCOMPARE(QColor(original.pixel(5, 7)), QColor(10, 20, 30));
    QCOMPARE(QColor(original.pixel(8, 3)), QColor(10, 20, 30));
    // The right and bottom bounds are exclusive: with 11 as the bound, column 10 is the last one
    // of the ring, and column 12 already shows the face again.
    QCOMPARE(QColor(original.pixel(10, 7)), QColor(10, 20, 30));
    QCOMPARE(QColor(original.pixel(8, 7)), QColor(200, 200, 200));
    QCOMPARE(QColor(original.pixel(1, 1)), QColor(200, 200, 200));
    QCOMPARE(QColor(original.pixel(12, 7)), QColor(200, 200, 200));

    const QImage red = ColourSwatchImage(QSize(16, 16), MakeColour(255, 0, 0), palette);
    // A real colour fills the whole image. The corners show there is no border, and (5, 7), on the
    // ring in the other image, shows no "O" is drawn.
    for (QPoint p : {QPoint(0, 0), QPoint(5, 7), QPoint(8, 7), QPoint(15, 15)})
        QCOMPARE(QColor(red.pixel(p)), QColor(255, 0, 0));
}

// A width of 4000 pixels takes the button's size out of play and leaves the limit on characters.
// 49 characters are shown whole; 50 are cut to 46 plus three dots, which is 49 again. The
// ampersand is doubled because a button would otherwise take it as the mark of a shortcut key.
void PanelTest::pictureName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");   // 0: the panel's own
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("enabled");
    const QString long60 = QString("abcdefghij").repeated(6);
    QTest::newRow("short name without its folder") << "/home/me/pictures/vowels.png" << 0 << "vowels.png" << true;
    QTest::newRow("60 characters, wide button") << "/tmp/" + long60 << 4000 << long60.left(46) + "..." << true;
    QTest::newRow("49 characters, wide button") << "/tmp/" + long60.left(49) << 4000 << long60.left(49) << true;
    QTest::newRow("50 characters, wide button") << "/tmp/" + long60.left(50) << 4000 << long60.left(46) + "..." << true;
    QTest::newRow("ampersand is text") << "/tmp/a&b.png" << 0 << "a&&b.png" << true;
    QTest::newRow("no file") << "" << 0 << "Load your own" << false;
}

void PanelTest::pictureName()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QFETCH(bool, enabled);
    PanelWorld world;
    auto* name = world.Find<QPushButton>("loadPicture1");
    // The width has to be set before ShowPictureName(), which fits the text to the button.
    if (width > 0)
        name->setFixedWidth(width);
    // The row is filled from the setting alone. No load is asked for, so the path need not lead to
    // a file.
    Settings().UserPicFile[1] = path.toStdString();
    world.panel->ShowPictureName(1);
    QCOMPARE(name->text(), expected);
    // File 1 belongs to layer 4, hence the different numbers in these names.
    QCOMPARE(world.Find<QCheckBox>("showPicture4")->isEnabled(), enabled);
    QCOMPARE(world.Find<QPushButton>("pictureColour4")->isEnabled(), enabled);
    QCOMPARE(world.Find<QPushButton>("rescaleX1")->isEnabled(), enabled);
    QCOMPARE(world.Find<QPushButton>("rescaleY1")->isEnabled(), enabled);
}

void PanelTest::pictureNameLimit()
{
    // At the panel's own width a long name is cut where it still fits beside the dots.
    PanelWorld world;
    auto* name = world.Find<QPushButton>("loadPicture0");
    const QString long60 = QString("abcdefghij").repeated(6);
    Settings().UserPicFile[0] = ("/tmp/" + long60).toStdString();
    world.panel->ShowPictureName(0);
    const QString label = name->text();
    QVERIFY(label.endsWith("..."));
    // Without its three dots the label must be an unaltered beginning of the name.
    QVERIFY(long60.startsWith(label.chopped(3)));
    QVERIFY(label.size() - 3 <= 46);
    QVERIFY(name->fontMetrics().horizontalAdvance(label) <= name->width() - 12);
    // One more character would not have fitted, so the cut is no shorter than needed. A label of
    // 23 characters keeps 20 of the name; size - 2 gives 21, and those 21 with dots must exceed
    // the width less the 12 pixels of margin.
    QVERIFY(name->fontMetrics().horizontalAdvance(long60.left(label.size() - 2) + "...") > name->width() - 12);
}

// Both kinds of separator are recognised whatever the platform, so a path with backslashes also
// yields its last part.
void PanelTest::fileNamePart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slashes") << "/home/me/a.png" << "a.png";
    QTest::newRow("backslashes") << "C:\\pictures\\b.bmp" << "b.bmp";
    QTest::newRow("no folder") << "plain.gif" << "plain.gif";
}

void PanelTest::fileNamePart()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(PictureFileNamePart(path), expected);
}

void PanelTest::hidingDrawingsReleasesVoiceButtons()
{
    PanelWorld world;
    auto* show = world.Find<QPushButton>("drawShow");
    auto* vox = world.Find<QPushButton>("voiceMark");
    auto* plus = world.Find<QPushButton>("voiceDraw");
    // Switching voice drawing on also latches the voiceMark button, so both have to be released
    // when the drawings are hidden.
    QTest::mouseClick(plus, Qt::LeftButton);
    QVERIFY(Settings().VoiceDraw);
    QVERIFY(vox->isChecked());

    QTest::mouseClick(show, Qt::LeftButton);
    QVERIFY(!Settings().DrawShow);
    QVERIFY(!Settings().VoiceDraw);
    QVERIFY(!vox->isChecked());
    QVERIFY(!plus->isChecked());
    // Everything that works on drawings is disabled. The show button itself must stay usable, or
    // the drawings could not be brought back.
    for (const char* name : {"drawEnable", "drawColour", "drawText", "drawSave", "voiceMark", "voiceDraw",
                             "clearColour", "clearAll"})
        QVERIFY2(!world.Find<QPushButton>(name)->isEnabled(), name);
    QVERIFY(show->isEnabled());

    // Showing the drawings again enables the buttons but does not resume voice drawing: the user
    // has to switch it on anew.
    QTest::mouseClick(show, Qt::LeftButton);
    QVERIFY(Settings().DrawShow);
    QVERIFY(plus->isEnabled());
    QVERIFY(!plus->isChecked());
    QVERIFY(!vox->isChecked());
}

namespace {

// Hands the chart a finished voice result, so the tests need no sound input. One candidate is
// filled in, with the given confidence; the others keep their default values.
void GiveVoice(ChartView* chart, int confidence)
{
    VoiceResult result;
    result.pitchHz = 120;
    result.level = 50;
    result.candidates[0] = {{1500, 500}, confidence};
    chart->OnVoiceResult(result);
}

} // namespace

void PanelTest::voxWhileVoiceDrawingSwitchesItOff()
{
    PanelWorld world;
    auto* vox = world.Find<QPushButton>("voiceMark");
    auto* plus = world.Find<QPushButton>("voiceDraw");
    QTest::mouseClick(plus, Qt::LeftButton);
    QVERIFY(vox->isChecked());
    GiveVoice(world.chart, 80);
    // Taken before the click, so that a mark added by the click itself would show as a difference.
    const int marks = AppUndoStack().Count();
    QCOMPARE(marks, 1);   // voice drawing marked the result

    // While voice drawing is on, this button ends it and releases both buttons. It does not place
    // a mark, as it would with voice drawing off.
    QTest::mouseClick(vox, Qt::LeftButton);
    QVERIFY(!Settings().VoiceDraw);
    QVERIFY(!vox->isChecked());
    QVERIFY(!plus->isChecked());
    QCOMPARE(AppUndoStack().Count(), marks);   // no extra mark
}

void PanelTest::voxWhileOffMarksTheVoice()
{
    PanelWorld world;
    auto* vox = world.Find<QPushButton>("voiceMark");
    // The result comes before the click because the button marks the voice the chart already has.
    // With voice drawing off the result alone leaves no mark, so the one undo step is the click's.
    GiveVoice(world.chart, 80);
    QTest::mouseClick(vox, Qt::LeftButton);
    QCOMPARE(AppUndoStack().Count(), 1);
    QVERIFY(!vox->isChecked());   // a single mark does not latch the button
    QVERIFY(!Settings().VoiceDraw);
}

// The column offered says whether the dialog should let the user choose the original colours: the
// picture layers do, the grid layer does not. A hidden picture's colour can be changed like a
// visible one's.
void PanelTest::colourChange_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("how");   // 0 pick red, 1 cancel, 2 original colours
    QTest::addColumn<bool>("offered");
    QTest::newRow("picture, red") << 0 << 0 << true;
    QTest::newRow("picture, cancelled") << 0 << 1 << true;
    QTest::newRow("picture, original colours") << 1 << 2 << true;
    QTest::newRow("hidden picture, red") << 2 << 0 << true;
    QTest::newRow("grid, red") << 7 << 0 << false;
}

void PanelTest::colourChange()
{
    QFETCH(int, layer);
    QFETCH(int, how);
    QFETCH(bool, offered);
    PanelWorld world;
    const Colour before = Settings().PicColour[layer];
    auto* button = world.Find<QPushButton>(qPrintable(QString("pictureColour%1").arg(layer)));
    // Rendered to an image, since icons have no comparison of their own.
    const QImage swatchBefore = button->icon().pixmap(button->iconSize()).toImage();
    bool wasOffered = false;
    // The watch must outlive the click below, which returns when the dialog has closed. That also
    // makes it correct to capture the locals by reference.
    const auto watch = OnModal::Of<ColourChooserDialog>([&](ColourChooserDialog* dialog) {
        wasOffered = dialog->OriginalColoursBox()->isEnabled();
        if (how == 2)
            dialog->OriginalColoursBox()->click();
        else
            dialog->setCurrentColor(QColor(255, 0, 0));
        if (how == 1)
            dialog->reject();
        else
            dialog->accept();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(wasOffered, offered);
    const Colour expected = how == 0 ? MakeColour(255, 0, 0) : how == 2 ? ORIGINAL_COLOURS : before;
    QCOMPARE(Settings().PicColour[layer], expected);
    // A confirmed change is one undo step; a cancelled one must leave nothing to undo.
    QCOMPARE(AppUndoStack().Count(), how == 1 ? 0 : 1);
    const QImage swatch = button->icon().pixmap(button->iconSize()).toImage();
    QCOMPARE(swatch == swatchBefore, how == 1);

    // Undoing has to restore the button's swatch as well as the setting.
    if (how != 1) {
        AppUndoStack().UndoLast();
        QCOMPARE(Settings().PicColour[layer], before);
        QCOMPARE(button->icon().pixmap(button->iconSize()).toImage(), swatchBefore);
    }
}

void PanelTest::loadUserPicture()
{
    PanelWorld world;
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString path = world.dir.filePath("my vowels.png");
    QVERIFY(image.save(path));
    // A freshly chosen picture is laid over the area in view, so its scale must come out equal to
    // this rectangle.
    Settings().ViewArea = Rect{2400, 250, 800, 800};
    const auto watch = OnModal::Of<FileNameDialog>([&](FileNameDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Choose a picture"));
        SelectFileIn(dialog, path);
        dialog->accept();
    });
    QTest::mouseClick(world.Find<QPushButton>("loadPicture2"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(Settings().UserPicFile[2]), path);
    // One picture, two indexes: its file and scale are at 2, its visibility at UserPicture3, shown
    // by the check box of layer 5.
    QVERIFY(Settings().ShowPicture[UserPicture3]);
    QCOMPARE(Settings().PicScale[2], (Rect{2400, 250, 800, 800}));
    QCOMPARE(world.Find<QPushButton>("loadPicture2")->text(), QString("my vowels.png"));
    QVERIFY(world.Find<QCheckBox>("showPicture5")->isChecked());
    QVERIFY(world.Find<QPushButton>("rescaleY2")->isEnabled());
    QVERIFY(AppUndoStack().IsEmpty());   // loading is not undoable
}

void PanelTest::failedPictureResetsItsRow()
{
    PanelWorld world;
    const QString path = world.dir.filePath("broken.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first eight bytes are a genuine PNG signature, so the file looks like a PNG from its
    // start but cannot be decoded.
    file.write("\x89PNG\r\n\x1a\n not really a picture");
    // Closed before the dialog opens, so that the bytes are on disk when the picture is read.
    file.close();
    const auto watch = OnModal::Of<FileNameDialog>([&](FileNameDialog* dialog) {
        SelectFileIn(dialog, path);
        dialog->accept();
    });
    QTest::mouseClick(world.Find<QPushButton>("loadPicture0"), Qt::LeftButton);
    // Runs the events already queued, so anything the load has posted is done before the row is
    // checked.
    QTest::qWait(0);
    QCOMPARE(world.Find<QPushButton>("loadPicture0")->text(), QString("Load your own"));
    // A file that is there but unreadable loses its place in the row. A file that is absent keeps
    // it, as the next test shows.
    QVERIFY(Settings().UserPicFile[0].empty());
    QVERIFY(!world.Find<QCheckBox>("showPicture3")->isChecked());
    QVERIFY(!world.Find<QCheckBox>("showPicture3")->isEnabled());
}

void PanelTest::missingPictureAtStartUpKeepsItsRow_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("back, the name clicked") << true;
    QTest::newRow("back, at the next composition") << false;
}

// A user picture whose file is not there at start-up (a drive not mounted yet) keeps its
// name, calibration and tick, silently; its row is marked and says why; it loads again, with
// its calibration, once the file is back.
void PanelTest::missingPictureAtStartUpKeepsItsRow()
{
    QFETCH(bool, byClick);
    QString path;
    const Rect calibrated{2400, 150, 600, 900};
    // This function runs before the panel is built, with the temporary folder already available.
    // The panel therefore meets the missing file as it would at program start.
    PanelWorld world([&](PanelWorld& w) {
        path = w.dir.filePath("gone.png");
        Settings().UserPicFile[1] = path.toStdString();
        Settings().ShowPicture[UserPicture2] = true;
        Settings().PicScale[1] = calibrated;
    });
    QTest::qWait(0);
    auto* name = world.Find<QPushButton>("loadPicture1");
    auto* show = world.Find<QCheckBox>("showPicture4");
    // The state that must survive every failed attempt, checked after start-up, after ticking
    // again and after a cancelled file dialog. A failing check leaves this lambda and not the
    // test, but still marks the test as failed.
    const auto kept = [&] {
        QCOMPARE(QString::fromStdString(Settings().UserPicFile[1]), path);
        QCOMPARE(Settings().PicScale[1], calibrated);
        QCOMPARE(name->text(), QString("gone.png"));
        QVERIFY(!name->icon().isNull());
        QVERIFY(name->toolTip().contains(path));
        // The reason in the tooltip is the system's own text for a file that does not exist, so
        // the expected text is taken from the same source.
        QVERIFY(name->toolTip().contains(QString::fromLocal8Bit(std::strerror(ENOENT))));
        QVERIFY(show->isEnabled());
        QVERIFY(world.Find<QPushButton>("pictureColour4")->isEnabled());
        // Rescaling needs a loaded image, so these two stay off while the name, tick and colour
        // remain usable.
        QVERIFY(!world.Find<QPushButton>("rescaleX1")->isEnabled());
        QVERIFY(!world.Find<QPushButton>("rescaleY1")->isEnabled());
    };
    kept();
    QVERIFY(world.presenter.boxes.empty());
    QVERIFY(Settings().ShowPicture[UserPicture2]);
    QVERIFY(show->isChecked());

    // Ticked again while the file is still missing: the user is told, nothing is lost.
    QTest::mouseClick(show, Qt::LeftButton);
    QVERIFY(world.presenter.boxes.empty());
    QTest::mouseClick(show, Qt::LeftButton);
    QTest::qWait(0);
    QCOMPARE(world.presenter.boxes.size(), size_t(1));
    QCOMPARE(world.presenter.boxes[0].caption, QString("Image Load Error"));
    QCOMPARE(world.presenter.boxes[0].text, "Failed to load image " + path);
    kept();
    QVERIFY(Settings().ShowPicture[UserPicture2]);
    // A rescale asked for anyway is refused the same way.
    world.panel->StartRescale(UserPicture2, CalibrationAxis::Horizontal);
    QVERIFY(!world.panel->OpenWizard());
    QCOMPARE(world.presenter.boxes.size(), size_t(2));

    // Clicking the name tries the file first; still missing, the file dialog follows.
    int asked = 0;
    {
        // Lives for this one click. A second watch is made later for the click or recomposition
        // that should open no dialog.
        const auto watch = OnModal::Of<FileNameDialog>([&](FileNameDialog* dialog) {
            ++asked;
            dialog->reject();
        });
        QTest::mouseClick(name, Qt::LeftButton);
    }
    QCOMPARE(asked, 1);
    kept();

    // The file returns under the same path, in the format its name suggests.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QVERIFY(image.save(path, "PNG"));
    {
        // Should a dialog appear after all, this closes it and raises asked to 2, so the test
        // fails instead of waiting for ever.
        const auto watch = OnModal::Of<FileNameDialog>([&](FileNameDialog* dialog) {
            ++asked;
            dialog->reject();
        });
        // Two ways back: a click on the name, or any later composition of the pictures without the
        // user doing anything.
        if (byClick)
            QTest::mouseClick(name, Qt::LeftButton);
        else
            world.chart->RecomposePictures();
        QTest::qWait(0);
    }
    QCOMPARE(asked, 1);   // no new choice
    QVERIFY(!world.chart->Canvas().UserPictureMissing(1));
    QVERIFY(name->icon().isNull());
    QCOMPARE(name->toolTip(), path);
    QVERIFY(world.Find<QPushButton>("rescaleX1")->isEnabled());
    // The old calibration is kept, unlike after a new choice, where the current view becomes the
    // scale.
    QCOMPARE(Settings().PicScale[1], calibrated);
    QVERIFY(Settings().ShowPicture[UserPicture2]);
    QVERIFY(show->isChecked());
    // The two boxes are from the tick and the rescale. Clicking the name of the missing file went
    // to the file dialog with no message, and the successful reload was silent too.
    QCOMPARE(world.presenter.boxes.size(), size_t(2));
}

void PanelTest::loadYourOwnRefusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("fifo") << true;
    QTest::newRow("device") << false;
}

// A FIFO or a device chosen as a picture is refused with the usual message before it
// replaces the row's picture, and a FIFO is never opened.
void PanelTest::loadYourOwnRefusesWhatIsNoRegularFile()
{
    QFETCH(bool, fifo);
    PanelWorld world;
    // Gives the row a working picture first, so it can be seen whether the refusal leaves it in
    // place.
    const QString before = world.UseUserPicture(0, true);
    const Rect calibrated{2400, 150, 600, 900};
    Settings().PicScale[0] = calibrated;
    const QString path = fifo ? world.dir.filePath("fifo.png") : QString("/dev/null");
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The device row watches an unused path, so the check on Opened() further down holds for both
    // rows without a special case.
    FifoWatch watch(fifo ? path : world.dir.filePath("unused"));
    const auto chooser = OnModal::Of<FileNameDialog>([&](FileNameDialog* dialog) {
        SelectFileIn(dialog, path);
        dialog->accept();
        // If the dialog refuses the file it stays open and the click would not return. Closing it
        // lets the test go on to the checks.
        if (dialog->isVisible())   // refused by the dialog itself
            dialog->reject();
    });
    QTest::mouseClick(world.Find<QPushButton>("loadPicture0"), Qt::LeftButton);
    QTest::qWait(0);
    // Opening a FIFO for reading normally blocks until something opens it for writing, so the
    // program would hang; the kind of file has to be found out without opening it.
    QVERIFY(!watch.Opened());
    QCOMPARE(world.presenter.boxes.size(), size_t(1));
    QCOMPARE(world.presenter.boxes[0].caption, QString("Image Load Error"));
    QCOMPARE(world.presenter.boxes[0].text, "Failed to load image " + path);
    // The file name, calibration, visibility and label are all those of the former picture: the
    // refusal came before any of them was touched.
    QCOMPARE(QString::fromStdString(Settings().UserPicFile[0]), before);
    QCOMPARE(Settings().PicScale[0], calibrated);
    QVERIFY(Settings().ShowPicture[UserPicture1]);
    QCOMPARE(world.Find<QPushButton>("loadPicture0")->text(), QString("user0.png"));
}

// Nothing is drawn in this test, so the drawings alone are a white image, while the combined
// picture has other colours in it.
void PanelTest::saveCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("combined picture") << "saveCombined" << true;
    QTest::newRow("drawings alone") << "drawSave" << false;
}

void PanelTest::saveCommands()
{
    QFETCH(QString, button);
    QFETCH(bool, pictures);
    PanelWorld world;
    const QString path = world.dir.filePath("saved.bmp");
    const auto watch = OnModal::Of<FileNameDialog>([&](FileNameDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Save picture as ..."));
        SelectFileIn(dialog, path);
        dialog->accept();
    });
    QTest::mouseClick(world.Find<QPushButton>(qPrintable(button)), Qt::LeftButton);
    const QImage saved(path);
    QVERIFY(!saved.isNull());
    // The saved image has the size of the canvas, whatever the window shows of it.
    QCOMPARE(saved.size(), QSize(PanelWorld::CanvasWidth, PanelWorld::CanvasHeight));
    bool allWhite = true;
    // Both loops stop at the first pixel that is not white, which settles the answer.
    for (int y = 0; y < saved.height() && allWhite; ++y)
        for (int x = 0; x < saved.width() && allWhite; ++x)
            allWhite = saved.pixel(x, y) == qRgb(255, 255, 255);
    QCOMPARE(allWhite, !pictures);
    QVERIFY(world.presenter.boxes.empty());
}

void PanelTest::tabReachesEveryControl()
{
    PanelWorld world;
    // Rows without a picture have disabled controls, which Tab skips. Giving each user row a
    // picture brings all of them into the Tab order.
    for (int k = 0; k < UserPictureCount; ++k)
        world.UseUserPicture(k, false);
    world.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&world.window));
    std::set<QWidget*> expected;
    for (QWidget* w : world.panel->findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))
            expected.insert(w);
    // The sum is 40. Without this check, a control missing from the panel would also be missing
    // from the expected set and would go unnoticed.
    QCOMPARE(expected.size(), size_t(8 + 3 + 3 + 8 + 6 + 1 + 10 + 1));

    world.Find<QCheckBox>("showPicture0")->setFocus();
    std::set<QWidget*> reached;
    // 80 steps are two rounds of the 40 controls, so the walk gets to each one wherever it starts.
    // Each key goes to the widget that has the focus at that moment.
    for (int i = 0; i < 80; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        reached.insert(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (QWidget* w : expected)
        QVERIFY2(reached.count(w), qPrintable(w->objectName()));
}

void PanelTest::showBoxDrawsItsFocusFrame()
{
    PanelWorld world;
    world.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&world.window));
    auto* box = world.Find<QCheckBox>("showPicture1");
    auto* before = world.Find<QPushButton>("pictureColour0");
    // This button comes directly before the box in the Tab order, so a single Tab leads to it. The
    // reference picture of the box is taken while the focus is still here.
    before->setFocus();
    const QImage without = box->grab().toImage();
    // Focus frames show once the keyboard is used, as the user reaches the box with Tab.
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(box->hasFocus());
    const QImage with = box->grab().toImage();
    bool frameDrawn = false;
    // Looks at the second row of pixels, where the top edge of the frame is drawn; one changed
    // pixel is enough.
    for (int x = 0; x < with.width(); ++x)
        frameDrawn = frameDrawn || with.pixel(x, 1) != without.pixel(x, 1);
    QVERIFY(frameDrawn);
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(!box->hasFocus());
    // Once the focus has moved on, the box must look exactly as before, with no remains of the
    // frame.
    QCOMPARE(box->grab().toImage(), without);
}

// Provides main() with an application object; the moc output for the class above follows.
QTEST_MAIN(PanelTest)
#include "panel_test.moc"
