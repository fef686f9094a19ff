/*
 * Checks the colour and file choosers, both as dialog objects driven directly and through the
 * blocking calls ChooseColour and AskFileName. The direct tests show a dialog, click or set its
 * controls, call accept() or reject() and read the result. The blocking calls run their own event
 * loop, so their tests arm a timer first that acts on the dialog from inside that loop. A
 * RecordingPresenter stands in for message boxes, supplying answers and keeping a list that is
 * counted over a whole test. Custom colours and the last used folder outlive a single dialog, so
 * the order of some steps matters.
 */
#include "support/KeyboardReach.h"
#include "support/RecordingPresenter.h"
#include "support/FileDialogs.h"
#include "ui/ColourChooser.h"
#include "settings/AppSettings.h"
#include "ui/FileChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

// Runs action on the modal dialog of type T as soon as it is up, from inside its exec().
template <typename T>
void WhenModal(std::function<void(T*)> action)
{
    // Call this before the blocking call: the timer has to exist already when the nested event
    // loop starts. It polls every 10 ms and ignores a modal widget of another type.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped first, because the action may run events itself and a second tick would
            // repeat it. deleteLater() rather than delete, since the running lambda, with its copy
            // of action, belongs to the timer's connection.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// All that can change the colour: the number fields (six, and the hidden alpha), the basic
// and custom colour grids, "Pick Screen Color", "Add to Custom Colors", and the spectrum,
// luminance bar and sample, which would take clicks through their covers.
bool AllFieldsEnabled(const QWidget& dialog, bool enabled)
{
    // Each group is counted before its state is looked at. A control that could not be found
    // therefore gives false for enabled as well as for disabled, so neither kind of check can pass
    // on an empty list.
    std::vector<const QWidget*> fields, grids, buttons, panels;
    for (const QSpinBox* f : dialog.findChildren<QSpinBox*>())
        fields.push_back(f);
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->inherits("QWellArray"))
            grids.push_back(w);
        // A panel is recognised by having a cover as its direct child; a search through all
        // descendants would count the panel's parents too.
        if (w->findChild<QWidget*>(QStringLiteral("originalColoursCover"), Qt::FindDirectChildrenOnly))
            panels.push_back(w);
    }
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Pick Screen")) || b->text().contains(QStringLiteral("Add to Custom")))
            buttons.push_back(b);
    // The number fields have a lower bound because the alpha field may be among them; the other
    // groups must match exactly.
    if (fields.size() < 6 || grids.size() != 2 || buttons.size() != 2 || panels.size() != 3)
        return false;
    for (const auto* list : {&fields, &grids, &buttons, &panels})
        for (const QWidget* c : *list)
            if (c->isEnabled() != enabled)
                return false;
    return true;
}

// Counts the covers that would be seen with the dialog on screen. isVisibleTo() looks at the
// widgets up to the dialog, so the answer does not depend on the dialog itself being shown.
int VisibleCovers(const QWidget& dialog)
{
    int n = 0;
    for (const QWidget* w : dialog.findChildren<QWidget*>(QStringLiteral("originalColoursCover")))
        n += w->isVisibleTo(&dialog) ? 1 : 0;
    return n;
}

// Creates or empties the file and leaves one byte in it, flushed when f goes out of scope. A
// failing QVERIFY here returns from this helper alone; the calling test runs on, marked as failed.
void Touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, which the custom colour test
// below depends on. A slot ending in _data fills the rows for the slot of the same name.
class ChoosersTest : public QObject {
    Q_OBJECT

private slots:
    // First, before any chooser ran: whatever the toolkit remembers, the run starts black.
    void customColoursStartBlackAndLastForTheRun()
    {
        // A blue left in one slot stands for colours remembered from elsewhere. The custom colours
        // are static in QColorDialog, so this is visible to the dialog created next, which must
        // blacken all 16 slots.
        QColorDialog::setCustomColor(3, QColor(0, 0, 255));
        {
            ColourChooserDialog first(nullptr, 0x123456, false);
            for (int i = 0; i < 16; ++i)
                QCOMPARE(QColorDialog::customColor(i), QColor(0, 0, 0));
            // The user adds the current colour to the custom colours.
            first.setCurrentColor(QColor(10, 200, 30));
            // The button belongs to the toolkit and is found by its caption, in which "Custom" may
            // have either case.
            QPushButton* add = nullptr;
            for (QPushButton* b : first.findChildren<QPushButton*>())
                if (b->text().contains(QStringLiteral("Custom"), Qt::CaseInsensitive) && b->text().contains("Add"))
                    add = b;
            QVERIFY(add);
            add->click();
            first.reject();
        }
        // The clearing happens for the first chooser of a run and not for this one. The added
        // colour may be in any slot, so all 16 are searched.
        ColourChooserDialog second(nullptr, 0, false);
        bool offered = false;
        for (int i = 0; i < 16; ++i)
            offered = offered || QColorDialog::customColor(i) == QColor(10, 200, 30);
        QVERIFY(offered);
    }

    // The column start is the colour the dialog shows at first and chosen is what it returns
    // untouched. They differ when the picture keeps its own colours: the dialog shows black, 0,
    // but returns ORIGINAL_COLOURS. Where that choice is not offered, the same input becomes plain
    // black in both.
    void colourDialogStartsInTheMatchingState_data()
    {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<bool>("offer");
        QTest::addColumn<bool>("boxEnabled");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("chosen");
        QTest::newRow("grid colour") << 0x6F899Eu << false << false << false << 0x6F899Eu << 0x6F899Eu;
        QTest::newRow("picture colour") << 0x2B00F2u << true << true << false << 0x2B00F2u << 0x2B00F2u;
        QTest::newRow("picture in own colours") << ORIGINAL_COLOURS << true << true << true << 0u << ORIGINAL_COLOURS;
        QTest::newRow("-1 where not offered") << ORIGINAL_COLOURS << false << false << false << 0u << 0u;
    }

    void colourDialogStartsInTheMatchingState()
    {
        QFETCH(uint, colour);
        QFETCH(bool, offer);
        QFETCH(bool, boxEnabled);
        QFETCH(bool, checked);
        QFETCH(uint, start);
        QFETCH(uint, chosen);
        ColourChooserDialog dialog(nullptr, colour, offer);
        dialog.show();
        QCOMPARE(dialog.OriginalColoursBox()->text(), QStringLiteral("Use original picture colors"));
        QCOMPARE(dialog.OriginalColoursBox()->isEnabled(), boxEnabled);
        QCOMPARE(dialog.OriginalColoursBox()->isChecked(), checked);
        const QColor c = dialog.currentColor();
        // The dialog holds a QColor, so its parts are packed again for comparison with the number
        // in the row.
        QCOMPARE(uint(MakeColour(c.red(), c.green(), c.blue())), start);
        // A ticked box means disabled fields and three covers; an unticked one means enabled
        // fields and no cover.
        QVERIFY(AllFieldsEnabled(dialog, !checked));
        QCOMPARE(VisibleCovers(dialog), checked ? 3 : 0);
        QCOMPARE(uint(dialog.ChosenColour()), chosen);
    }

    // The box starts ticked, so the first click clears it and the second sets it again. The red
    // picked in between must not leak into the final result.
    void toggledBoxDecidesTheResult()
    {
        ColourChooserDialog dialog(nullptr, ORIGINAL_COLOURS, true);
        dialog.show();
        dialog.OriginalColoursBox()->click();
        QVERIFY(AllFieldsEnabled(dialog, true));
        QCOMPARE(VisibleCovers(dialog), 0);
        dialog.setCurrentColor(QColor(255, 0, 0));
        // Red is in the low byte, so (255, 0, 0) becomes 0xFF.
        QCOMPARE(dialog.ChosenColour(), Colour(0xFF));
        dialog.OriginalColoursBox()->click();
        QVERIFY(AllFieldsEnabled(dialog, false));
        QCOMPARE(VisibleCovers(dialog), 3);
        QCOMPARE(dialog.ChosenColour(), ORIGINAL_COLOURS);
    }

    // The box added to the toolkit's colour dialog is in its Tab order with the rest.
    void keyboardReachesEveryColourControl()
    {
        // An ordinary colour with the original colours on offer leaves both the box and the colour
        // fields enabled. Disabled widgets are skipped by Tab and would be reported as unreached.
        ColourChooserDialog dialog(nullptr, 0x2B00F2u, true);
        dialog.show();
        dialog.activateWindow();
        // Key events move the focus only in an active window, so the walk must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QStringList unreached = UnreachedByTab(&dialog, dialog.OriginalColoursBox());
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u", ")));
    }

    // The column after is the caller's variable once the call has returned. Confirmed rows get the
    // new choice; cancelled rows keep start even though the box was toggled and red was picked
    // first.
    void chooseColourRunsTheDialog_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("pickRed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("result");
        QTest::addColumn<uint>("after");
        QTest::newRow("confirm unchanged keeps -1") << ORIGINAL_COLOURS << false << false << true << true << ORIGINAL_COLOURS;
        QTest::newRow("uncheck and pick red") << ORIGINAL_COLOURS << true << true << true << true << 0xFFu;
        QTest::newRow("cancel after toggling") << ORIGINAL_COLOURS << true << true << false << false << ORIGINAL_COLOURS;
        QTest::newRow("cancel a normal colour") << 0x00FF00u << true << true << false << false << 0x00FF00u;
        QTest::newRow("check and confirm") << 0x00FF00u << true << false << true << true << ORIGINAL_COLOURS;
    }

    void chooseColourRunsTheDialog()
    {
        QFETCH(uint, start);
        QFETCH(bool, toggle);
        QFETCH(bool, pickRed);
        QFETCH(bool, confirm);
        QFETCH(bool, result);
        QFETCH(uint, after);
        // Captured by value, because the lambda is stored in a timer and runs later, during
        // ChooseColour().
        WhenModal<ColourChooserDialog>([=](ColourChooserDialog* d) {
            // The box goes first: starting from ORIGINAL_COLOURS, the click frees the colour
            // fields before red is set.
            if (toggle)
                d->OriginalColoursBox()->click();
            if (pickRed)
                d->setCurrentColor(QColor(255, 0, 0));
            confirm ? d->accept() : d->reject();
        });
        // The variable is both the starting colour and the place for the answer.
        Colour colour = start;
        QCOMPARE(ChooseColour(nullptr, colour, true), result);
        QCOMPARE(uint(colour), after);
    }

    // Semicolons between patterns become spaces. A description that already ends in its list gets
    // that list rewritten, not a second one appended, and an empty pattern turns into "*".
    void filtersInTheToolkitsForm_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("description with its list")
            << "Bitmap images (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff)" << "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff"
            << "Bitmap images (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff)";
        QTest::newRow("plain description") << "Bitmap" << "*.bmp" << "Bitmap (*.bmp)";
        QTest::newRow("no pattern") << "All" << "" << "All (*)";
    }

    void filtersInTheToolkitsForm()
    {
        QFETCH(QString, description);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(QtNameFilter({description, pattern}), expected);
    }

    void saveDialogAsksBeforeReplacing()
    {
        RecordingPresenter boxes;
        QTemporaryDir dir;
        const QString existing = dir.filePath("old.bmp");
        Touch(existing);
        // The arguments after the filters are the default extension, whether this is a save
        // dialog, and the limit on the path's length, here 0.
        FileNameDialog dialog(nullptr, "Save drawings", existing, SavePictureFilters(), "bmp", true, 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save drawings"));
        QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Bitmap image (*.bmp)"));
        // Every file can be listed too, to see what else the folder holds.
        QCOMPARE(dialog.nameFilters(), (QStringList{QStringLiteral("Bitmap image (*.bmp)"),
                                                    QStringLiteral("PNG image (*.png)"),
                                                    QStringLiteral("All files (*)")}));
        dialog.show();
        // Answering no must leave the dialog open, so the same object can be accepted again with
        // yes. That makes two boxes by the end of this part.
        boxes.yesNoAnswer = AnswerNo;
        dialog.accept();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QVERIFY(boxes.boxes[0].text.endsWith(QStringLiteral("already exists.\nDo you want to replace it?")));
        QVERIFY(dialog.isVisible());             // still open for another name
        boxes.yesNoAnswer = AnswerYes;
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ChosenPath(), existing);

        // A new name is taken at once.
        FileNameDialog fresh(nullptr, "Save", dir.filePath("new.bmp"), SavePictureFilters(), "bmp", true, 0);
        fresh.show();
        fresh.accept();
        QCOMPARE(fresh.result(), int(QDialog::Accepted));
        // Still the two boxes from the old name, so the new name raised no question.
        QCOMPARE(boxes.boxes.size(), size_t(2));
    }

    void openDialogRequiresAnExistingFile()
    {
        RecordingPresenter boxes;
        QTemporaryDir dir;
        FileNameDialog dialog(nullptr, "Open", dir.filePath("nothing.png"),
                              {{"Bitmap images (*.bmp;*.png)", "*.bmp;*.png"}}, QString(), false, 0);
        dialog.show();
        dialog.accept();
        // The list is not cleared later in this test, so the unchanged count further down shows
        // that neither the existing file nor the FIFO brought another message.
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QVERIFY(boxes.boxes[0].text.contains(QStringLiteral("File not found.")));
        QVERIFY(dialog.isVisible());
        Touch(dir.filePath("there.png"));
        SelectFileIn(&dialog, dir.filePath("there.png"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ChosenPath(), dir.filePath("there.png"));

        // Something that exists but is no regular file is the caller's to refuse, with its
        // own message; the dialog does not call it missing.
        const QString fifo = dir.filePath("fifo.png");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        FileNameDialog second(nullptr, "Open", fifo, {{"Bitmap images (*.bmp;*.png)", "*.bmp;*.png"}}, QString(),
                              false, 0);
        second.show();
        second.accept();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(second.result(), int(QDialog::Accepted));
        QCOMPARE(second.ChosenPath(), fifo);
    }

    void tooLongAPathIsRefused()
    {
        RecordingPresenter boxes;
        QTemporaryDir dir;
        // The name alone has 64 characters, beyond the limit of 20 whatever the temporary folder
        // is called. Nothing exists at that path, so the one box cannot be the question about
        // replacing a file.
        const QString path = dir.filePath(QString(60, QLatin1Char('n')) + ".bmp");
        FileNameDialog dialog(nullptr, "Save", path, SavePictureFilters(), "bmp", true, 20);
        dialog.show();
        dialog.accept();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QVERIFY(dialog.isVisible());
    }

    // The column filter is an index into the dialog's list: 0 bitmap, 1 PNG, 2 all files. A bare
    // name takes the chosen type's extension, or the default one under "All files"; a name with an
    // extension keeps it.
    void askFileNameRunsTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("expected");   // file name; empty: path unchanged
        QTest::newRow("default extension added") << "chart" << 0 << true << true << "chart.bmp";
        QTest::newRow("png kept") << "chart.png" << 0 << true << true << "chart.png";
        QTest::newRow("png type chosen") << "chart" << 1 << true << true << "chart.png";
        QTest::newRow("all files, bare name") << "chart" << 2 << true << true << "chart.bmp";
        QTest::newRow("all files, own extension") << "chart.jpg" << 2 << true << true << "chart.jpg";
        QTest::newRow("cancel") << "chart" << 0 << false << false << "";
    }

    void askFileNameRunsTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(bool, confirm);
        QFETCH(bool, result);
        QFETCH(QString, expected);
        RecordingPresenter boxes;
        QTemporaryDir dir;
        const QString folder = dir.path();
        WhenModal<FileNameDialog>([=](FileNameDialog* d) {
            d->setDirectory(folder);
            // Rejecting ends the nested loop, so an absent filter or edit field shows up as a
            // failed comparison instead of a test that hangs.
            if (filter >= d->nameFilters().size())
                return d->reject();
            if (filter > 0)
                d->selectNameFilter(d->nameFilters().at(filter));
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit)
                return d->reject();
            edit->setText(typed);
            confirm ? d->accept() : d->reject();
        });
        QString path = QStringLiteral("initial.bmp");
        QCOMPARE(AskFileName(nullptr, "Save", path, SavePictureFilters(), SavePictureDefaultExtension, true), result);
        // The typed name is resolved against the folder set in the dialog, not the working
        // directory. After a cancel the variable must still hold its initial text.
        QCOMPARE(path, expected.isEmpty() ? QStringLiteral("initial.bmp") : QDir(dir.path()).filePath(expected));
        QVERIFY(boxes.boxes.empty());
        if (result) {
            // The next dialog without a folder of its own opens where this one was left.
            QCOMPARE(QString::fromStdString(Settings().LastFolder), QFileInfo(path).absolutePath());
            FileNameDialog next(nullptr, "Open", QString(), SavePictureFilters(), QString(), false, 0);
            // Canonical paths are compared because the temporary folder may be reached through a
            // symbolic link.
            QCOMPARE(QFileInfo(next.directory().absolutePath()).canonicalFilePath(),
                     QFileInfo(folder).canonicalFilePath());
        }
    }
};

// Provides main() with an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(ChoosersTest)
#include "choosers_test.moc"
