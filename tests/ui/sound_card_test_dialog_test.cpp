#include "DialogTestSupport.h"
#include "support/KeyboardReach.h"

#include "ui/ScopeTrace.h"
#include "ui/SoundCardTestDialog.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The sound card test dialog with an analyzer whose ring stays silent: nothing is
// captured, reports are given by hand.
class SoundCardTestDialogTest : public QObject {
    Q_OBJECT

    ReportWindow reports;
    std::unique_ptr<VoiceAnalyzer> analyzer;
    std::unique_ptr<RecordingPresenter> messages;

private slots:
    void init()
    {
        messages = std::make_unique<RecordingPresenter>();
        analyzer = std::make_unique<VoiceAnalyzer>(&reports, std::make_unique<ScriptedBackend>(std::vector<std::string>{"Mic A"}));
        reports.analyzer = analyzer.get();
    }

    void cleanup()
    {
        SoundCardTestDialog::SetMixerCommands({});
        analyzer.reset();
        messages.reset();
    }

    void showingTakesTheReports()
    {
        {
            SoundCardTestDialog dialog(nullptr, *analyzer);
            QVERIFY(analyzer->Live().Scopes().empty());
            dialog.show();
            QCOMPARE(dialog.windowTitle(), QString("Sonagrove: Sound card test"));
            QCOMPARE(analyzer->Live().Scopes(), std::vector<VoiceConsumer*>{&dialog});
            QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
        }
        // A dialog that is gone receives nothing.
        QVERIFY(analyzer->Live().Scopes().empty());
        QVERIFY(analyzer->Live().Listeners().empty());
    }

    // Silence draws a flat line at the centre in the lightest pen once the window is
    // inside the data; before the first report only the background shows.
    void silentInputDrawsFlatLine()
    {
        SoundCardTestDialog dialog(nullptr, *analyzer);
        dialog.show();
        QWidget* scope = dialog.Scope();
        const QImage before = scope->grab().toImage();
        QCOMPARE(before.pixelColor(scope->width() / 2, scope->height() / 2), ScopeBackground);

        for (int position = 0; position < 3; ++position)
            dialog.OnScopeBuffer(position);
        QCOMPARE(dialog.Tracker().CheckScopeWindow(), 0);
        const QImage image = scope->grab().toImage();
        const int centre = scope->height() / 2;
        for (int x = 0; x < scope->width(); x += 7) {
            QCOMPARE(image.pixelColor(x, centre), ScopeFlatPen);
            QCOMPARE(image.pixelColor(x, centre - 2), ScopeBackground);
            QCOMPARE(image.pixelColor(x, centre + 2), ScopeBackground);
        }
    }

    // "Open Mixer" starts the first mixer found; when none can be started the user is
    // told and the button stays disabled.
    void openMixer_data()
    {
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<bool>("started");
        QTest::newRow("none installed") << QStringList{"sonagrove-no-such-mixer", "sonagrove-no-such-mixer-2"} << false;
        QTest::newRow("second one found") << QStringList{"sonagrove-no-such-mixer", "true"} << true;
    }

    void openMixer()
    {
        QFETCH(QStringList, programs);
        QFETCH(bool, started);
        // An argument that a shell would run as a second command.
        QTemporaryDir scratch;
        const QString marker = scratch.filePath("shell-ran");
        std::vector<MixerCommand> commands;
        for (const QString& program : programs)
            commands.push_back({program, {QStringLiteral("; touch ") + marker}});
        SoundCardTestDialog::SetMixerCommands(commands);
        SoundCardTestDialog dialog(nullptr, *analyzer);
        dialog.show();
        auto* button = dialog.findChild<QPushButton*>("openMixer");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->isEnabled(), started);
        if (started) {
            QVERIFY(messages->boxes.empty());
            QTest::qWait(300);
            QVERIFY(!QFile::exists(marker));
        } else {
            QCOMPARE(messages->boxes.size(), size_t{1});
            // The message names every program that was looked for.
            for (const QString& program : programs)
                QVERIFY2(messages->boxes[0].text.contains(program), qPrintable(messages->boxes[0].text));
            QCOMPARE(messages->boxes[0].caption, QString("Error"));
            QCOMPARE(messages->boxes[0].ownerAtShow, &dialog);
        }
    }

    void resetWithoutCardIsReported()
    {
        SoundCardTestDialog dialog(nullptr, *analyzer);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("resetCard"), Qt::LeftButton);
        QTRY_COMPARE(messages->boxes.size(), size_t{1});
        QCOMPARE(messages->boxes[0].text, QString("Failed to re-open sound card:\nNo card was opened"));
        QCOMPARE(messages->boxes[0].ownerAtShow, &dialog);
    }

    void closeAndEscapeEndTheDialog()
    {
        for (bool escape : {false, true}) {
            SoundCardTestDialog dialog(nullptr, *analyzer);
            dialog.show();
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>("close"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
    }

    void keyboardReachesEveryControl()
    {
        SoundCardTestDialog dialog(nullptr, *analyzer);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QStringList unreached = UnreachedByTab(&dialog, dialog.findChild<QPushButton*>("close"));
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u", ")));
    }
};

QTEST_MAIN(SoundCardTestDialogTest)
#include "sound_card_test_dialog_test.moc"
