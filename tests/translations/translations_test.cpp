// The program in French: the translation chosen for the user's languages, the real windows
// showing it, the reasons of the layers without Qt translated where they are shown, and the
// shipped translation keeping each text's placeholders and keyboard accelerators. The whole
// run is French (QLocale::setDefault before the translation is installed, as at start-up).
#include "support/NoDevices.h"
#include "support/MenuKeys.h"
#include "support/PrivateHome.h"
#include "annotations/UndoStack.h"
#include "app/DesktopTexts.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/ReasonText.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "core/TranslatableText.h"
#include "decode/SoundDecoder.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "support/RecordingPresenter.h"
#include "support/TaskThreadLoop.h"
#include "ui/ControlPanel.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// A server without capture devices: opening the card fails at once.

class TestWindow final : public MainWindow {
public:
    using MainWindow::MainWindow;

protected:
    // MainWindow gets its analyzer through this override, so the window's own start-up and error
    // reporting run unchanged on top of NoDevices. mainWindowInFrench() relies on the resulting
    // failure to see the capture problem's box.
    std::unique_ptr<VoiceAnalyzer> CreateAnalyzer() override
    {
        return std::make_unique<VoiceAnalyzer>(std::make_unique<NoDevices>());
    }
};

// What a translation must keep of its source: the places (%1, %2, ...) in any order, the
// accelerator marks and the plain '&'s.
QString Shape(const QString& text)
{
    // Takes one digit only, so "%12" would count as the place %1 followed by plain text.
    static const QRegularExpression place(QStringLiteral("%(\\d)"));
    QStringList places;
    for (auto m = place.globalMatch(text); m.hasNext();)
        places << m.next().captured(0);
    // Sorting makes the order irrelevant but keeps repeats: "%2 of %1" and "%1 of %2" both give
    // "places [%1 %2]", while using %1 twice differs from using it once.
    places.sort();
    QString rest = text;
    const qsizetype plain = rest.count(QLatin1String("&&"));
    // The pairs must go before single marks are counted, or each plain '&' would pass for two
    // accelerators. "Mouse && voice" thus gives 0 accelerators and 1 plain '&'.
    rest.remove(QLatin1String("&&"));
    return QStringLiteral("places [") + places.join(QLatin1Char(' ')) + QStringLiteral("], accelerators ")
           + QString::number(rest.count(QLatin1Char('&'))) + QStringLiteral(", plain & ") + QString::number(plain);
}

// Every message of a .ts whose translation does not keep its source's shape, as
// "context: source -> translation (why)".
QStringList ShapeMismatches(const QByteArray& ts)
{
    // One forward pass suffices because a context's name comes before its messages, and each
    // source before its translation. The last values read therefore always belong to the
    // translation being compared.
    QStringList found;
    QXmlStreamReader xml(ts);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // By default readElementText() raises an error on a child element, so a translation
            // split into plural forms ends the loop and is reported through hasError() below.
            const QString translation = xml.readElementText();
            // The texts go into one arg() call, which fills all places in a single pass. Chained
            // calls would also replace a %1 or %2 that belongs to the quoted source or
            // translation.
            if (Shape(source) != Shape(translation))
                found << QStringLiteral("%1: %2 -> %3 (%4, not %5)")
                             .arg(context, source, translation, Shape(translation), Shape(source));
        }
    }
    // A parse error also ends the loop. Adding it to the list keeps a malformed file from looking
    // like one without mismatches.
    if (xml.hasError())
        found << xml.errorString();
    return found;
}

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test function and each
// of its data rows. The settings and the undo stack are global to the process, so a test that
// changes them depends on that pair to leave nothing for the next.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UsePrivateHome(privateHome);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // A failure here makes Qt Test skip every test function, so none of them runs against
        // English texts.
        QCOMPARE(InstallTranslations(), QStringLiteral("fr"));
    }

    // Both the settings file and the settings in memory are reset, since either could carry a
    // value over from an earlier test into a window created later.
    void init()
    {
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        Settings() = AppSettings();
        AppUndoStack().Clear();
        presenter = std::make_unique<RecordingPresenter>();
    }

    void cleanup()
    {
        // Destroyed here and not left to the assignment in init(), which would construct the new
        // presenter before destroying the old one. Qt Test calls cleanup() after a failed test
        // too.
        presenter.reset();
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        Settings() = AppSettings();
    }

    void choosesTheFirstTranslatedLanguage_data()
    {
        QTest::addColumn<QStringList>("preferences");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("French") << QStringList{"fr-FR", "fr"} << "fr";
        QTest::newRow("French of Canada falls back") << QStringList{"fr-CA"} << "fr";
        QTest::newRow("untranslated first, French next") << QStringList{"de-DE", "de", "fr"} << "fr";
        // English listed first wins over the French after it, unlike the German in the row above,
        // which is passed over.
        QTest::newRow("English before French") << QStringList{"en-GB", "fr-FR"} << "";
        QTest::newRow("plain English") << QStringList{"en"} << "";
        QTest::newRow("C locale") << QStringList{"C"} << "";
        QTest::newRow("only untranslated") << QStringList{"de-DE", "ja"} << "";
        QTest::newRow("none") << QStringList{} << "";
    }
    void choosesTheFirstTranslatedLanguage()
    {
        QFETCH(QStringList, preferences);
        QFETCH(QString, chosen);
        QCOMPARE(ChooseTranslation(preferences), chosen);
    }

    // Through the real window: the menus, the control panel, the chart and the box that the
    // failed sound card brings up.
    void mainWindowInFrench()
    {
        Settings().Maximized = false;
        TestWindow w;
        QVERIFY(w.Start());

        QStringList menus;
        for (QAction* a : w.menuBar()->actions())
            menus << a->text();
        // The comparison covers order and accelerator marks as well as wording, so moving a '&' in
        // the translation means changing this list too.
        QCOMPARE(menus, (QStringList{"&Général", "&Édition", "Aff&ichage", "&Cibles", "&Aide"}));
        auto* general = w.menuBar()->actions().front()->menu();
        QVERIFY(general);
        QStringList items;
        for (QAction* a : general->actions())
            items << a->text();
        // Only two entries are looked for, so the menu can gain or reorder items without touching
        // this test.
        QVERIFY2(items.contains("&Ouvrir un enregistrement...") && items.contains("&Quitter"), qPrintable(items.join('|')));

        // Every menu and item, submenus included, has an accelerator, and none is shared
        // within the menu bar or within one menu.
        QVERIFY2(AcceleratorFaults(w.menuBar()).isEmpty(), qPrintable(AcceleratorFaults(w.menuBar()).join('\n')));

        auto* panel = w.findChild<ControlPanel*>();
        QVERIFY(panel);
        QStringList groups;
        for (QGroupBox* g : panel->findChildren<QGroupBox*>())
            groups << g->title();
        // title() returns the text as it was set, hence the doubled '&' that a group box draws as
        // one. The list follows the order in which findChildren() meets the boxes.
        QCOMPARE(groups, (QStringList{"Images", "Dessin à la souris && à la voix"}));
        // Looked up by object name, which stays the same in every language, so the translated
        // caption can be checked separately.
        auto* reset = panel->findChild<QPushButton*>("resetSoundCard");
        QVERIFY(reset);
        QCOMPARE(reset->text(), QStringLiteral("Relancer la carte son"));
        auto* builtin = panel->findChild<QLineEdit*>("pictureName0");
        QVERIFY(builtin);
        QCOMPARE(builtin->text(), QStringLiteral("Anglais austral. (production)"));

        auto* chart = w.findChild<ChartView*>();
        QVERIFY(chart);
        QCOMPARE(chart->accessibleName(), QStringLiteral("Diagramme vocalique"));

        // The box may come up only after Start() has returned, so this keeps processing events
        // until it is seen or the macro's time runs out.
        QTRY_VERIFY(presenter->Saw(QStringLiteral("Problème de capture de la voix")));
        const QString text = presenter->TextOf(QStringLiteral("Problème de capture de la voix"));
        QVERIFY2(text.startsWith(QStringLiteral("L'erreur suivante s'est produite")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Cet ordinateur n'a aucune carte son")), qPrintable(text));
    }

    // The panel is laid out at fixed sizes in places: the longer French texts still fit.
    void panelTextsFit()
    {
        Settings().Maximized = false;
        TestWindow w;
        QVERIFY(w.Start());
        auto* panel = w.findChild<ControlPanel*>();
        QVERIFY(panel);
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            // The size hint is the width the text asks for and width() is what the layout granted,
            // so a clipped label shows up as a hint larger than its width.
            if (!label->text().isEmpty())
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        }
        for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
            // The left text margin is taken off twice, standing for the right one too, and four
            // more pixels stay free. A contents width of 120 with no text margins leaves 116 for
            // the text.
            const int room = field->contentsRect().width() - 2 * field->textMargins().left() - 4;
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) <= room, qPrintable(field->text()));
        }
        for (QPushButton* button : panel->findChildren<QPushButton*>()) {
            // A doubled '&' is drawn as one, so measuring the raw text would make the caption
            // wider than it appears.
            const QString text = button->text().replace(QLatin1String("&&"), QLatin1String("&"));
            if (text.isEmpty())
                continue;
            const QFontMetrics metrics = button->fontMetrics();
            if (button->objectName() == QLatin1String("resetSoundCard")) {
                // It wraps: each word on a line of its own at worst, and every line within.
                const QRect used = metrics.boundingRect(button->rect().adjusted(3, 3, -3, -3),
                                                        Qt::AlignCenter | Qt::TextWordWrap, text);
                // boundingRect() may return a rectangle taller than the one passed in, which is
                // how too many wrapped lines are noticed. The 6 matches the 3 pixels taken off at
                // top and bottom.
                QVERIFY2(used.height() <= button->height() - 6, qPrintable(text));
                // Wrapping breaks only between words, so one overlong word would stick out
                // sideways without adding height. Each word is therefore measured alone.
                for (const QString& word : text.split(QLatin1Char(' ')))
                    QVERIFY2(metrics.horizontalAdvance(word) <= button->width() - 6, qPrintable(word));
            } else {
                // The caption needs 8 pixels to spare: one 92 pixels wide requires a button of at
                // least 100.
                QVERIFY2(metrics.horizontalAdvance(text) + 8 <= button->width(), qPrintable(text));
            }
        }
    }

    // Qt's own buttons follow, where the system has Qt's translations.
    void standardButtonsInFrench()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm"))
            QSKIP("Qt's French translation is not installed here");
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The accelerator mark is removed because only the word matters here, not which letter Qt
        // marks.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Oui"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("Non"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Annuler"));
    }

    void reasonsShownInFrench_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // Builds the English reason from the form itself, so these rows follow a change in the
        // form's wording. The index k, however, depends on the order of DecodeReasonForms.
        const auto form = [](int k, std::initializer_list<std::string_view> parts) {
            return QString::fromStdString(FillText(DecodeReasonForms[static_cast<size_t>(k)], parts));
        };
        QTest::newRow("fixed") << "is a directory" << "c'est un dossier";
        QTest::newRow("library's part kept") << form(0, {"File contains data in an unknown format."})
                                             << "ce n'est pas un fichier audio lisible (File contains data in an "
                                                "unknown format.)";
        // The parts agree with each other: 1.145 s missing of 2.244 s announced is 51 %.
        QTest::newRow("parts in the translation's order")
            << form(4, {"1.145 s", "2.244 s", "51 %"})
            << "tronqué\u00a0: il manque 1.145 s sur les 2.244 s annoncées (51 %)";
        // The part holds "%2" itself and must come out untouched, which would fail if filled-in
        // text were searched for places again.
        QTest::newRow("a part that looks like a place") << form(3, {"bad %2 block"})
                                                        << "la lecture a échoué\u00a0: bad %2 block";
        QTest::newRow("capture error") << QString::fromUtf8(CaptureErrorText(CaptureNoServer))
                                       << "Aucun serveur de son n'a pu être joint.";
        QTest::newRow("unknown stays English") << "No such file or directory" << "No such file or directory";
        QTest::newRow("form's text around a part must match") << "cannot resample" << "cannot resample";
    }
    // ReasonText() receives only the finished English sentence, so it has to recognise the form
    // and recover the parts from the text. A sentence it does not recognise comes back unchanged.
    void reasonsShownInFrench()
    {
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(ReasonText(english.toStdString()), french);
    }

    // The shape check itself, on a fixture with one fault of each kind and a sound entry.
    void shapeCheckFindsEachFault()
    {
        // The reader decodes &amp;, so the last message compares "Mouse && voice" (0 accelerators,
        // 1 plain) with "Souris & voix" (1 accelerator, 0 plain). The first entry is the correct
        // one and must not be reported.
        const QByteArray fixture = R"(<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1" language="fr"><context><name>C</name>
<message><source>&amp;Open %1</source><translation>&amp;Ouvrir %1</translation></message>
<message><source>Lost %1 of %2</source><translation>Perdu %1</translation></message>
<message><source>E&amp;xit</source><translation>Quitter</translation></message>
<message><source>Mouse &amp;&amp; voice</source><translation>Souris &amp; voix</translation></message>
</context></TS>)";
        const QStringList found = ShapeMismatches(fixture);
        // This check returns from the test when the size is wrong, so the indexing below stays
        // within the list.
        QVERIFY2(found.size() == 3, qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY(found[0].startsWith("C: Lost"));
        QVERIFY(found[1].startsWith("C: E&xit"));
        QVERIFY(found[2].startsWith("C: Mouse &&"));
    }

    void shippedTranslationKeepsEachShape()
    {
        QFile ts(qEnvironmentVariable("SONAGROVE_SOURCE_DIR") + "/resources/translations/sonagrove_fr.ts");
        QVERIFY2(ts.open(QIODevice::ReadOnly), qPrintable(ts.fileName()));
        const QStringList found = ShapeMismatches(ts.readAll());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The launcher entry and the software centres' description carry each of their texts in
    // English as written in the sources and in French as the translation has it.
    void desktopFilesCarryTheTranslation()
    {
        const QString dir = qEnvironmentVariable("SONAGROVE_SOURCE_DIR") + "/resources/desktop/";
        QFile desktop(dir + "sonagrove.desktop");
        QVERIFY2(desktop.open(QIODevice::ReadOnly), qPrintable(desktop.fileName()));
        QMap<QString, QString> entry;
        for (const QString& line : QString::fromUtf8(desktop.readAll()).split('\n')) {
            const qsizetype equals = line.indexOf('=');
            // Splitting at the first '=' keeps any later ones in the value. Section headers, blank
            // lines and lines starting with '=' are skipped, and a key that occurs again replaces
            // the earlier value.
            if (equals > 0)
                entry[line.left(equals)] = line.mid(equals + 1);
        }
        for (const DesktopText& t : DesktopTexts) {
            const QString key = QString::fromLatin1(t.key);
            const QString french = QCoreApplication::translate("Desktop", t.text);
            // translate() returns its source when it finds no translation, so equality means the
            // French text is missing. A text spelled alike in both languages would fail here as
            // well.
            QVERIFY2(french != QLatin1String(t.text), t.text);
            QCOMPARE(entry.value(key), QString::fromUtf8(t.text));
            QCOMPARE(entry.value(key + "[fr]"), french);
        }

        QFile metainfo(dir + "io.github.sonagrove.Sonagrove.metainfo.xml.in");
        QVERIFY2(metainfo.open(QIODevice::ReadOnly), qPrintable(metainfo.fileName()));
        QMap<QString, QString> summary;   // language ("" for English) -> text
        QXmlStreamReader xml(&metainfo);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("summary")) {
                // An element without xml:lang yields an empty string, which serves as the key for
                // English.
                const QString language = xml.attributes().value("xml:lang").toString();
                summary[language] = xml.readElementText();
            }
        }
        // Checked before the comparisons because a parse error ends the loop early and leaves the
        // map incomplete.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(summary.value(QString()), entry.value("Comment"));
        QCOMPARE(summary.value("fr"), entry.value("Comment[fr]"));
    }

private:
    // The directory is deleted along with the test object, so it outlasts every test. Being
    // declared first, it is also destroyed after the presenter.
    QTemporaryDir privateHome;
    std::unique_ptr<RecordingPresenter> presenter;
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
