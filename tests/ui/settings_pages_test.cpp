/*
 * Checks the two settings pages on their own, without the dialog around them. Both pages take
 * their starting values from the shared Settings() record while they are constructed, so a test
 * writes the record first and builds the page afterwards. It then drives the widgets by text,
 * mouse or keys and reads the result through Values() or StoreOptions(), which leave the shared
 * record alone. Functions ending in _data supply the rows for the test of the same name, and
 * init() runs before each row so that no settings carry over.
 */
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "capture/VoiceAnalyzer.h"
#include "ui/MiscPage.h"
#include "ui/ViewAreaPage.h"
#include "support/RecordingPresenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Lets Rect travel through QVariant, which the addColumn<Rect> and QFETCH(Rect, ...) uses below
// depend on. It has to stand at namespace scope, ahead of those uses.
Q_DECLARE_METATYPE(Rect)

class SettingsPagesTest : public QObject {
    Q_OBJECT

private slots:
    // The record is shared by the whole process, so it is replaced as a whole before each test and
    // each data row. A page built before a test changes the record would still show these
    // defaults.
    void init() { Settings() = AppSettings(); }

    // --- Frequency ranges ---------------------------------------------------------------

    void viewAreaFieldsShowTheStoredArea()
    {
        // Rect lists left, top, right, bottom. Four different numbers make any mix-up of edges
        // visible: 2300 must reach the left field and 150 the top one.
        Settings().ViewArea = Rect{2300, 150, 600, 900};
        ViewAreaPage page;
        QCOMPARE(page.TopField()->text(), QString("150"));
        QCOMPARE(page.BottomField()->text(), QString("900"));
        QCOMPARE(page.LeftField()->text(), QString("2300"));
        QCOMPARE(page.RightField()->text(), QString("600"));
        QCOMPARE(page.Values(), (Rect{2300, 150, 600, 900}));
    }

    // Beside the schematic's axes the page tells which formant each pair of fields gives: the
    // axis of the lower frequencies carries F1, as typed.
    void axisTitlesFollowTheFields_data()
    {
        QTest::addColumn<Rect>("area");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<QString>("horizontal");
        QTest::newRow("default") << DefaultViewArea << "F1 (Hz)" << "F2 (Hz)";
        // Here left to right covers 250 to 1000 and top to bottom 3000 to 700, so the horizontal
        // axis has the lower frequencies and becomes F1. The two ranges overlap between 700 and
        // 1000, so the titles cannot rely on the ranges being apart.
        QTest::newRow("axes swapped") << Rect{250, 3000, 1000, 700} << "F2 (Hz)" << "F1 (Hz)";
    }

    void axisTitlesFollowTheFields()
    {
        QFETCH(Rect, area);
        QFETCH(QString, vertical);
        QFETCH(QString, horizontal);
        Settings().ViewArea = area;
        ViewAreaPage page;
        // isVisible() is true for a child only once its window is shown, so the title check below
        // would fail without this.
        page.show();
        QVERIFY(page.VerticalTitle()->isVisible() && page.HorizontalTitle()->isVisible());
        QCOMPARE(page.VerticalTitle()->text(), vertical);
        QCOMPARE(page.HorizontalTitle()->text(), horizontal);
        // Typing the other axis's frequencies into the vertical fields turns the titles over.
        page.TopField()->setText(page.LeftField()->text());
        page.BottomField()->setText(page.RightField()->text());
        // The top and bottom fields have already been overwritten, so their former values come
        // from the row's area. In the default row the fields end as vertical 2500 to 700 and
        // horizontal 200 to 750, which makes the vertical title F2.
        page.LeftField()->setText(QString::number(area.top));
        page.RightField()->setText(QString::number(area.bottom));
        QCOMPARE(page.VerticalTitle()->text(), horizontal);
        QCOMPARE(page.HorizontalTitle()->text(), vertical);
    }

    void resetPutsTheDefaultsWithoutStoring()
    {
        // Differs from the defaults in all four edges, so a reset that skipped a field would show,
        // and so would one that wrote to the record.
        Settings().ViewArea = Rect{1, 2, 3, 4};
        ViewAreaPage page;
        QTest::mouseClick(page.findChild<QPushButton*>("resetButton"), Qt::LeftButton);
        QCOMPARE(page.TopField()->text(), QString("200"));
        QCOMPARE(page.BottomField()->text(), QString("750"));
        QCOMPARE(page.LeftField()->text(), QString("2500"));
        QCOMPARE(page.RightField()->text(), QString("700"));
        QCOMPARE(Settings().ViewArea, (Rect{1, 2, 3, 4}));
    }

    // A field that does not hold a number counts as 0.
    void fieldsReadAsNumbersOrZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "1234" << 1234;
        QTest::newRow("empty") << "" << 0;
        // The whole text has to be a number: the leading 12 is not salvaged.
        QTest::newRow("not a number") << "12ab" << 0;
        QTest::newRow("leading zeros") << "0070" << 70;
    }

    void fieldsReadAsNumbersOrZero()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        ViewAreaPage page;
        // QLineEdit does not validate text given to setText(), so "12ab" and the empty text get
        // into the field, which typing "12ab" would not achieve.
        page.LeftField()->setText(text);
        QCOMPARE(page.Values().left, value);
    }

    // Only digits can be typed, at most four of them, so no negative or unstorable value.
    void typingAcceptsDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("minus sign") << "-50" << "50";
        // A refused character is dropped by itself and typing goes on: 1 is kept, "a" and the
        // space are refused, 2 is kept, "b" is refused.
        QTest::newRow("letters and spaces") << "1a 2b" << "12";
        QTest::newRow("five digits") << "12345" << "1234";
    }

    void typingAcceptsDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ViewAreaPage page;
        page.show();
        // The page opens with the stored top edge, 200, in this field. Without clearing it, typed
        // digits would be added to that text and soon meet the four-digit limit.
        page.TopField()->clear();
        QTest::keyClicks(page.TopField(), typed);
        QCOMPARE(page.TopField()->text(), shown);
    }

    // Samples single pixels of the drawing at a fixed size. The palette is set explicitly, Window
    // for the background and ButtonText for the lines, so the result does not depend on the
    // desktop's colours.
    void schematicLines()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(200, 200, 200));
        palette.setColor(QPalette::ButtonText, QColor(10, 20, 30));
        const int w = 98, h = 74;
        const QImage image = ViewAreaPage::BuildSchematic(QSize(w, h), palette);
        const QColor face(200, 200, 200), ink(10, 20, 30);
        // The fraction is cut off, not rounded. The horizontal axis therefore lies at y = 74 - 5 =
        // 69; rounding 5.92 to 6 would put it at 68. The vertical axis lies at x = 7 in the same
        // way.
        const int a = 5;   // 74 * 0.08 = 5.92
        const int b = 7;   // 98 * 0.08 = 7.84
        struct Pixel {
            int x, y;
            bool inked;
        };
        // Inked points are paired with blank neighbours to pin down where a line lies and ends.
        // The top edge is on row 1 with row 0 blank, and the vertical axis is inked at y = 72 but
        // blank at y = 73, the last row.
        const Pixel pixels[] = {
            {0, 0, false}, {1, 1, true}, {w - 2, 1, true}, {w / 2, 0, false},   // top edge
            {1, h - a, true}, {w - 2, h - a, true}, {0, h - a, false},            // horizontal axis
            {b, 2, true}, {b, h - 2, true}, {b, h - 1, false}, {b - 1, 30, false},  // vertical axis
            {w - 1, 1, true}, {w - 1, h - 2, true}, {w - 1, h - 1, false},          // right edge
            {w / 2, h / 2, false}, {2, h - 1, false},
        };
        for (const Pixel& p : pixels)
            QVERIFY2(image.pixelColor(p.x, p.y) == (p.inked ? ink : face),
                     qPrintable(QString("pixel %1,%2").arg(p.x).arg(p.y)));
    }

    // Built the first time a page opens; later pages show the same picture.
    void schematicIsBuiltOncePerRun()
    {
        // The build count belongs to the class, not to a page, so it must still be 1 however many
        // pages earlier tests have opened. The direct BuildSchematic() call in schematicLines()
        // does not count towards it.
        auto first = std::make_unique<ViewAreaPage>();
        const QImage shown = first->findChild<QLabel*>("schematic")->pixmap().toImage();
        // Destroying the first page before the second exists shows that the picture outlives the
        // page that caused it to be built.
        first.reset();
        // A later page with another palette still shows the picture of the first.
        QWidget parent;
        QPalette other;
        other.setColor(QPalette::Window, Qt::red);
        parent.setPalette(other);
        // Owned by the parent, which deletes it at the end of the test. The parent's palette is
        // set beforehand so that the new page inherits red from the start.
        auto* second = new ViewAreaPage(&parent);
        QCOMPARE(ViewAreaPage::SchematicBuilds(), 1);
        QCOMPARE(second->findChild<QLabel*>("schematic")->pixmap().toImage(), shown);
    }

    // A choice fills the fields for the orientation they show (F1 on the same axis, each
    // axis in its direction); nothing is stored until OK.
    void rangeChoicesFillTheFields_data()
    {
        QTest::addColumn<Rect>("shown");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Rect>("filled");
        // F1 lies on the horizontal axis, rising from 200 to 750, and F2 on the vertical one,
        // falling from 2500 to 700.
        const Rect swapped{200, 2500, 750, 700};
        QTest::newRow("man") << DefaultViewArea << "manButton" << Rect{2600, 200, 600, 800};
        QTest::newRow("woman") << DefaultViewArea << "womanButton" << Rect{3000, 250, 700, 1000};
        QTest::newRow("child, axes swapped") << swapped << "childButton" << Rect{300, 3500, 1250, 800};
        // The same ranges as in the first row, 200 to 800 and 600 to 2600, moved to the other
        // axes. The vertical axis still falls, so 2600 goes to the top and 600 to the bottom.
        QTest::newRow("man, axes swapped") << swapped << "manButton" << Rect{200, 2600, 800, 600};
        // Left is below right here, so the fitted F2 range goes in as 800 to 2400 instead of 2400
        // to 800. The numbers come from the source set in the test.
        QTest::newRow("fit, rising axes") << Rect{700, 200, 2500, 750} << "fitButton" << Rect{800, 300, 2400, 900};
    }

    void rangeChoicesFillTheFields()
    {
        QFETCH(Rect, shown);
        QFETCH(QString, button);
        QFETCH(Rect, filled);
        // Unlike both the shown and the expected areas. In the swapped rows it also has the other
        // orientation, so a page that took the orientation from the record instead of its fields
        // would fail.
        Settings().ViewArea = Rect{2400, 250, 650, 800};
        ViewAreaPage page;
        page.SetSpeakerRanges([] { return FormantRanges{300, 900, 800, 2400}; });
        page.SetValues(shown);
        QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(page.Values(), filled);
        QCOMPARE(Settings().ViewArea, (Rect{2400, 250, 650, 800}));
    }

    // Nothing to fit, or a fit that would swap the axes: a message, and the fields stay.
    void rangeChoicesWithoutRangesSaySo_data()
    {
        QTest::addColumn<bool>("haveSource");
        QTest::addColumn<QString>("says");
        QTest::newRow("no source") << false << "Nothing to fit yet";
        // A source that returns nothing gets the same message as having no source at all.
        QTest::newRow("nothing fitted") << true << "Nothing to fit yet";
        QTest::newRow("would swap the axes") << true << "cannot be shown";
    }

    void rangeChoicesWithoutRangesSaySo()
    {
        QFETCH(bool, haveSource);
        QFETCH(QString, says);
        // It is never handed to the page; existing is enough for message boxes to be recorded in
        // it, so it has to be created before the click.
        RecordingPresenter presenter;
        ViewAreaPage page;
        const bool swap = says == "cannot be shown";
        if (haveSource)
            page.SetSpeakerRanges([swap]() -> std::optional<FormantRanges> {
                // F1 at 1500 to 2500 lies above F2 at 600 to 900. Filled in, the vertical axis
                // would hold the higher frequencies and the page would read it as F2, so the fit
                // is refused.
                if (swap)
                    return FormantRanges{1500, 2500, 600, 900};
                return std::nullopt;
            });
        QTest::mouseClick(page.ChoiceButton(RangeChoice::FitSpeaker), Qt::LeftButton);
        // The fields still hold what init() put in the record, so a refused fit has not filled
        // even one of them.
        QCOMPARE(page.Values(), DefaultViewArea);
        QCOMPARE(presenter.boxes.size(), size_t(1));
        QCOMPARE(presenter.boxes[0].caption, QString("Fit to this speaker"));
        QVERIFY2(presenter.boxes[0].text.contains(says), qPrintable(presenter.boxes[0].text));
    }

    // --- Miscellaneous ------------------------------------------------------------------

    // The marker's look: shown from the record, copied back by StoreOptions, kept within its ranges.
    void markerOptions()
    {
        Settings().MarkerSize = 12;
        Settings().MarkerLineWidth = 4;
        Settings().MarkerOutline = true;
        MiscPage page({});
        auto* size = page.findChild<QSpinBox*>("markerSize");
        auto* width = page.findChild<QSpinBox*>("markerLineWidth");
        auto* outline = page.findChild<QCheckBox*>("markerOutline");
        QVERIFY(size && width && outline);
        QCOMPARE(size->value(), 12);
        QCOMPARE(width->value(), 4);
        QVERIFY(outline->isChecked());
        // QSpinBox pulls a value outside its range to the nearest limit: 30 becomes 20, and the
        // width of 0 below becomes 1.
        size->setValue(30);
        width->setValue(0);
        outline->setChecked(false);
        // StoreOptions() writes to the record it is given. A fresh one shows what the page
        // delivers without involving Settings().
        AppSettings stored;
        page.StoreOptions(stored);
        QCOMPARE(stored.MarkerSize, 20);
        QCOMPARE(stored.MarkerLineWidth, 1);
        QVERIFY(!stored.MarkerOutline);
    }

    // How "+" draws: shown from the record, crosses first in the list, copied back by StoreOptions.
    void voiceDrawingChoice()
    {
        // The second entry of the list, so a page that ignored the record and stayed on the first
        // entry would be noticed.
        Settings().VoiceDrawAs = VoiceDrawing::Line;
        MiscPage page({});
        auto* choice = page.findChild<QComboBox*>("voiceDrawAs");
        QVERIFY(choice);
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QString("crosses"));
        QCOMPARE(choice->currentText(), QString("a line"));
        AppSettings stored;
        page.StoreOptions(stored);
        QCOMPARE(stored.VoiceDrawAs, VoiceDrawing::Line);
        choice->setCurrentIndex(0);
        page.StoreOptions(stored);
        QCOMPARE(stored.VoiceDrawAs, VoiceDrawing::Crosses);
    }

    void cardListEndsAtFirstEmptyNameThenAutoSelect_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("two devices") << QStringList{"Mic A", "Mic B"}
                                     << QStringList{"Mic A", "Mic B", "Default input (system setting)"};
        // Names after the empty one are dropped even when they are usable: "Mic C" does not
        // appear, and the automatic choice follows "Mic A" directly.
        QTest::newRow("empty name ends the list") << QStringList{"Mic A", "", "Mic C"}
                                                  << QStringList{"Mic A", "Default input (system setting)"};
        QTest::newRow("no device") << QStringList{} << QStringList{"Default input (system setting)"};
    }

    void cardListEndsAtFirstEmptyNameThenAutoSelect()
    {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, entries);
        MiscPage page(devices);
        QStringList shown;
        for (int i = 0; i < page.CardList()->count(); ++i)
            shown << page.CardList()->itemText(i);
        QCOMPARE(shown, entries);
        // Without devices the automatic choice is itself entry 0, so the list has a selection in
        // that row too.
        QCOMPARE(page.CardList()->currentIndex(), 0);
        // The automatic choice is still kept under its stored name.
        QCOMPARE(page.CardList()->itemData(page.CardList()->count() - 1).toString(),
                 QString::fromUtf8(VoiceAnalyzer::AutoSelectName));
    }

    void storedCardNameSelectsItsEntry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("exact") << "Mic B" << 1;
        QTest::newRow("letter case ignored") << "mic b" << 1;
        // The stored name is not the text the list shows for this entry, so the match has to use
        // the name kept as the entry's data. With two devices before it, the entry has index 2.
        QTest::newRow("automatic choice") << "Auto-select (Wave Mapper)" << 2;
        // An unknown name falls back to the first card, not to the automatic choice at the end.
        QTest::newRow("no longer listed") << "USB Headset" << 0;
        QTest::newRow("only a prefix") << "Mic" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void storedCardNameSelectsItsEntry()
    {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        Settings().SoundCardName = stored.toStdString();
        MiscPage page({"Mic A", "Mic B"});
        QCOMPARE(page.CardList()->currentIndex(), selected);
    }

    void optionsLoadAndStore()
    {
        AppSettings& s = Settings();
        s.ShowAltFormants = true;
        s.ShowSpectrum = true;
        s.ShowPitch = false;
        s.AutoResetSoundCard = true;
        s.Method = AnalysisMethod::Precise;
        MiscPage page({});
        auto* alt = page.findChild<QCheckBox*>("altFormants");
        auto* spectrum = page.findChild<QCheckBox*>("spectrum");
        auto* pitch = page.findChild<QCheckBox*>("pitch");
        auto* autoReset = page.findChild<QCheckBox*>("autoReset");
        QVERIFY(alt->isChecked());
        QVERIFY(spectrum->isChecked());
        QVERIFY(!pitch->isChecked());
        QVERIFY(autoReset->isChecked());
        QVERIFY(!spectrum->isEnabled());
        QCOMPARE(alt->toolTip(), QString("Shows additional marks for other possible formant positions if uncertain"));
        auto* method = page.findChild<QComboBox*>("analysisMethod");
        QCOMPARE(method->currentText(), QString("Precise"));
        QCOMPARE(method->count(), 2);
        QVERIFY(!method->toolTip().isEmpty());

        // The user sees the spectrum option but cannot change it; the others follow the clicks.
        page.show();
        QVERIFY(spectrum->isVisible());
        QCOMPARE(spectrum->text(), QString("Show spectrum (unavailable in this version)"));
        // The click goes near the left end, on the box itself, because a check box may be wider
        // than the part that reacts. Spectrum is clicked as well: being disabled, it must ignore
        // the click and keep its loaded value.
        for (QCheckBox* box : {spectrum, alt, pitch, autoReset})
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        method->setFocus();
        QTest::keyClick(method, Qt::Key_Up);
        AppSettings stored;
        // Set to the opposite of the expected result, so the check below passes only if
        // StoreOptions() really writes the method.
        stored.Method = AnalysisMethod::Precise;
        page.StoreOptions(stored);
        QCOMPARE(stored.Method, AnalysisMethod::Standard);
        QVERIFY(stored.ShowSpectrum);
        QVERIFY(!stored.ShowAltFormants);
        QVERIFY(stored.ShowPitch);
        QVERIFY(!stored.AutoResetSoundCard);

        // The long caption of the reset option wraps beside its box and toggles it too.
        QTest::mouseClick(page.findChild<QLabel*>("autoResetLabel"), Qt::LeftButton);
        // The earlier click had switched the option off, so the click on the label has to switch
        // it on again.
        QVERIFY(autoReset->isChecked());
    }

    void locationShowsTheFile()
    {
        MiscPage page({});
        auto* location = page.findChild<QPlainTextEdit*>("settingsLocation");
        QVERIFY(location->isReadOnly());
        QCOMPARE(location->toPlainText(), QString::fromStdString(SettingsFilePath()));

        // A key under a root that has no store here is said to be kept nowhere.
        Settings().RegistryPath = "HKLM\\Software\\Sonagrove";
        // A new page is built because the changed path has to be in the record before
        // construction. The next init() discards that path with the rest of the record.
        MiscPage other({});
        const QString text = other.findChild<QPlainTextEdit*>("settingsLocation")->toPlainText();
        QVERIFY(text.startsWith("nowhere"));
        QVERIFY(text.contains("HKLM\\Software\\Sonagrove"));
    }

    void testButtonAsksForATest()
    {
        MiscPage page({"Mic A"});
        // Has to be connected before the click, since a spy records only signals sent after its
        // creation. The page just sends the request; it is given device names and no analyzer, so
        // running the test is left to whoever receives the signal.
        QSignalSpy spy(&page, &MiscPage::TestRequested);
        QTest::mouseClick(page.TestButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(SettingsPagesTest)
#include "settings_pages_test.moc"
