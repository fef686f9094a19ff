#include "DialogTestSupport.h"
#include "support/KeyboardReach.h"

#include "capture/SoundCard.h"
#include "ui/SoundCardTestDialog.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "ui/MiscPage.h"
#include "ui/SettingsDialog.h"
#include "ui/ViewAreaPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QDoubleSpinBox>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(AnalysisMethod)

namespace {

int OpenId(const VoiceAnalyzer& analyzer)
{
    return analyzer.Card() ? analyzer.Card()->DeviceId() : VoiceAnalyzer::NoDevice;
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> mainWindow;
    ChartView* chart = nullptr;
    ReportWindow reports;
    std::unique_ptr<VoiceAnalyzer> analyzer;
    ScriptedBackend* backend = nullptr;
    std::unique_ptr<RecordingPresenter> messages;

    std::unique_ptr<SettingsDialog> Open(int page = 0)
    {
        auto dialog = std::make_unique<SettingsDialog>(mainWindow.get(), analyzer.get(), chart, page);
        dialog->show();
        return dialog;
    }

    static void Select(SettingsDialog& dialog, int entry) { dialog.Misc()->CardList()->setCurrentIndex(entry); }

    static void SetFields(SettingsDialog& dialog, const QString& top, const QString& bottom, const QString& left,
                          const QString& right)
    {
        dialog.ViewArea()->TopField()->setText(top);
        dialog.ViewArea()->BottomField()->setText(bottom);
        dialog.ViewArea()->LeftField()->setText(left);
        dialog.ViewArea()->RightField()->setText(right);
    }

    static void Click(QWidget* parent, const char* name)
    {
        auto* button = parent->findChild<QPushButton*>(name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void OpenCard(int id)
    {
        QCOMPARE(Await([&](CaptureOutcomeHandler done) { analyzer->OpenDevice(id, std::move(done)); }).text, QString());
    }

    // Presses "Test" and waits until the test dialog appeared and was handled by `watcher`.
    static void RunTest(SettingsDialog& dialog, ModalWatcher& watcher)
    {
        watcher.Arm(&dialog);
        Click(dialog.Misc(), "testButton");
        QTRY_VERIFY_WITH_TIMEOUT(watcher.seen, 6000);
    }

    // The dialog closes once its card request has its outcome.
    static void WaitClosed(SettingsDialog& dialog) { QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 6000); }

private slots:
    void init()
    {
        Settings() = AppSettings();
        messages = std::make_unique<RecordingPresenter>();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(900, 700);
        chart = new ChartView(mainWindow.get(), QRect(0, 0, 800, 600));
        mainWindow->show();
        auto scripted = std::make_unique<ScriptedBackend>(std::vector<std::string>{"Mic A", "Mic B"});
        backend = scripted.get();
        analyzer = std::make_unique<VoiceAnalyzer>(&reports, std::move(scripted));
        reports.analyzer = analyzer.get();
        analyzer->Live().AddListener(chart);
    }

    void cleanup()
    {
        analyzer.reset();
        mainWindow.reset();
        messages.reset();
    }

    void initialPageSelectsTab_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("settings command") << 0 << 0;
        QTest::newRow("ruler double click") << 1 << 1;
        QTest::newRow("any other value") << 7 << 1;
    }

    void initialPageSelectsTab()
    {
        QFETCH(int, page);
        QFETCH(int, tab);
        auto dialog = Open(page);
        QCOMPARE(dialog->windowTitle(), QString("Sonagrove Settings"));
        QCOMPARE(dialog->Tabs()->currentIndex(), tab);
        QCOMPARE(dialog->Tabs()->tabText(0), QString("Miscellaneous"));
        QCOMPARE(dialog->Tabs()->tabText(1), QString("Frequency ranges"));
        QCOMPARE(dialog->Misc()->isVisible(), tab == 0);
        QCOMPARE(dialog->ViewArea()->isVisible(), tab == 1);
    }

    // Spans below 10 Hz are refused on the frequency page with the focus where the fault
    // is; nothing is stored and no card is touched.
    void shortSpansAreRefused_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("focus");
        QTest::newRow("vertical 5") << "200" << "205" << "2500" << "700" << "topField";
        QTest::newRow("horizontal 5") << "200" << "750" << "700" << "695" << "leftField";
        QTest::newRow("both short: top first") << "200" << "209" << "700" << "700" << "topField";
        QTest::newRow("empty field counts as 0") << "" << "9" << "2500" << "700" << "topField";
        QTest::newRow("both empty") << "200" << "750" << "" << "" << "leftField";
    }

    void shortSpansAreRefused()
    {
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, focus);
        auto dialog = Open(0);
        SetFields(*dialog, top, bottom, left, right);
        Select(*dialog, 1);
        Click(dialog.get(), "ok");

        QCOMPARE(messages->boxes.size(), size_t{1});
        QCOMPARE(messages->boxes[0].text, QString("Invalid frequency ranges.\nAt least 10Hz span required."));
        QCOMPARE(messages->boxes[0].caption, QString("Error"));
        QCOMPARE(messages->boxes[0].style & MsgIconMask, unsigned{MsgIconError});
        QCOMPARE(messages->boxes[0].ownerAtShow, dialog.get());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(dialog->Tabs()->currentIndex(), 1);
        QCOMPARE(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(), focus);
        QCOMPARE(Settings().ViewArea, DefaultViewArea);
        QVERIFY(backend->opened.empty());
    }

    // OK opens the chosen card and only then stores the page values; a left edge above
    // the right one is an ordinary falling axis. The spectrum option keeps its loaded value.
    void okOpensCardAndStores()
    {
        Settings().ShowSpectrum = true;
        Settings().ShowPitch = true;
        chart->PlaceKeyboard();
        QVERIFY(chart->KeyboardWidget()->isVisible());
        auto dialog = Open(0);
        SetFields(*dialog, "100", "900", "3000", "500");
        Select(*dialog, 1);
        QTest::mouseClick(dialog->Misc()->findChild<QCheckBox*>("pitch"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(dialog->Misc()->findChild<QCheckBox*>("altFormants"), Qt::LeftButton, {}, QPoint(4, 4));
        Click(dialog.get(), "ok");
        WaitClosed(*dialog);

        QVERIFY(messages->boxes.empty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(OpenId(*analyzer), 1);
        const AppSettings& s = Settings();
        QCOMPARE(s.SoundCardName, std::string("Mic B"));
        QCOMPARE(s.ViewArea, (Rect{3000, 100, 500, 900}));
        QVERIFY(s.ShowSpectrum);
        QVERIFY(!s.ShowPitch);
        QVERIFY(s.ShowAltFormants);
        // The chart follows at once: the new view area maps onto its edges, the pitch
        // keyboard is hidden.
        QVERIFY(!chart->KeyboardWidget()->isVisible());
        QCOMPARE(chart->HzToPixel(HzPoint{3000, 100}), (HzPoint{0, 0}));
    }

    // The method chosen in the dialog is stored by OK, and the live analysis takes it from
    // the next frame on; Cancel leaves both as they were.
    void analysisMethodIsStoredByOkOnly_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void analysisMethodIsStoredByOkOnly()
    {
        QFETCH(bool, ok);
        OpenCard(0);
        // A high voice has brought up the chart's hint, which goes at OK with the method.
        auto now = std::make_shared<int64_t>(0);
        chart->SetTrailClock([now] { return *now; });
        for (; *now <= HighVoiceHint::VoiceMs + 110; *now += 110)
            chart->OnVoiceResult(VoiceResult{220, 80, 40, {}});
        QVERIFY(chart->VoiceHint()->isVisible());
        auto dialog = Open(0);
        auto* method = dialog->Misc()->findChild<QComboBox*>("analysisMethod");
        QVERIFY(method);
        QCOMPARE(method->currentText(), QString("Standard"));
        method->setFocus();
        QTest::keyClick(method, Qt::Key_Down);
        QCOMPARE(method->currentText(), QString("Precise"));
        Click(dialog.get(), ok ? "ok" : "cancel");
        WaitClosed(*dialog);

        QVERIFY(messages->boxes.empty());
        const AnalysisMethod expected = ok ? AnalysisMethod::Precise : AnalysisMethod::Standard;
        QCOMPARE(Settings().Method, expected);
        analyzer->Live().AnalyseFrame(0);
        QCOMPARE(analyzer->Live().Method(), expected);
        QCOMPARE(chart->VoiceHint()->isVisible(), !ok);
    }

    // Woman and Child on the ranges page also choose Precise on the Miscellaneous page, and
    // say so under the buttons; OK stores both, Cancel neither. Man and Fit leave the method.
    void rangeChoiceChoosesTheMethod_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<AnalysisMethod>("chosen");
        QTest::newRow("woman, ok") << "womanButton" << true << AnalysisMethod::Precise;
        QTest::newRow("child, cancel") << "childButton" << false << AnalysisMethod::Precise;
        QTest::newRow("man, ok") << "manButton" << true << AnalysisMethod::Standard;
    }

    void rangeChoiceChoosesTheMethod()
    {
        QFETCH(QString, button);
        QFETCH(bool, ok);
        QFETCH(AnalysisMethod, chosen);
        OpenCard(0);
        auto dialog = Open(1);
        Click(dialog->ViewArea(), qPrintable(button));
        QCOMPARE(dialog->Misc()->Method(), chosen);
        const bool switched = chosen == AnalysisMethod::Precise;
        QCOMPARE(dialog->ViewArea()->Note()->isVisible(), switched);
        if (switched)
            QCOMPARE(dialog->ViewArea()->Note()->text(),
                     QString("The analysis method on the \"Miscellaneous\" page is now Precise, which follows "
                             "women's and children's voices."));
        QVERIFY(Settings().ViewArea == DefaultViewArea && Settings().Method == AnalysisMethod::Standard);
        Click(dialog.get(), ok ? "ok" : "cancel");
        WaitClosed(*dialog);
        QCOMPARE(Settings().Method, ok ? chosen : AnalysisMethod::Standard);
        QCOMPARE(Settings().ViewArea == DefaultViewArea, !ok);
    }

    // The user changing the method again takes the note away; a method already precise is
    // not announced.
    void rangeChoiceNoteFollowsTheMethod()
    {
        auto dialog = Open(1);
        Click(dialog->ViewArea(), "womanButton");
        QVERIFY(dialog->ViewArea()->Note()->isVisible());
        QComboBox* method = dialog->Misc()->MethodList();
        dialog->Tabs()->setCurrentIndex(SettingsDialog::MiscellaneousPage);
        method->setFocus();
        QTest::keyClick(method, Qt::Key_Up);
        QCOMPARE(dialog->Misc()->Method(), AnalysisMethod::Standard);
        QVERIFY(!dialog->ViewArea()->Note()->isVisible());
        QTest::keyClick(method, Qt::Key_Down);
        dialog->Tabs()->setCurrentIndex(SettingsDialog::FrequencyRangesPage);
        Click(dialog->ViewArea(), "childButton");
        QVERIFY(!dialog->ViewArea()->Note()->isVisible());
    }

    // The trail's box and length are shown as stored and kept by OK only.
    void trailIsStoredByOkOnly_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void trailIsStoredByOkOnly()
    {
        QFETCH(bool, ok);
        Settings().TrailSeconds = 4.5;
        OpenCard(0);
        auto dialog = Open(0);
        auto* shown = dialog->Misc()->findChild<QCheckBox*>("trailShown");
        auto* length = dialog->Misc()->findChild<QDoubleSpinBox*>("trailSeconds");
        QVERIFY(shown && length);
        QCOMPARE(shown->text(), QString("Show the voice's trail"));
        QVERIFY(!shown->isChecked());
        QCOMPARE(length->value(), 4.5);
        QCOMPARE(length->minimum(), 0.5);
        QCOMPARE(length->maximum(), 10.0);
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(4, 4));
        length->setFocus();
        length->selectAll();
        QTest::keyClicks(length, "12.3");   // beyond the range: the last digit is refused
        QCOMPARE(length->value(), 1.3);
        Click(dialog.get(), ok ? "ok" : "cancel");
        WaitClosed(*dialog);

        QCOMPARE(Settings().TrailShown, ok);
        QCOMPARE(Settings().TrailSeconds, ok ? 1.3 : 4.5);
    }

    void autoSelectOpensTheSystemChoice()
    {
        Settings().SoundCardName = "Mic A";
        OpenCard(0);
        auto dialog = Open(0);
        QCOMPARE(dialog->Misc()->CardList()->currentIndex(), 0);
        Select(*dialog, 2);
        Click(dialog.get(), "ok");
        WaitClosed(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(OpenId(*analyzer), -1);
        QCOMPARE(Settings().SoundCardName, std::string("Auto-select (Wave Mapper)"));
    }

    // A card is kept by the name the list shows, which the device list cuts to at most 31
    // bytes of UTF-8 at a whole character, so that the next start finds it by that name; a
    // longer name, as another device list may give it, is kept and named cut the same way.
    void cardNamesAreKeptAsListed()
    {
        backend->names = {"Microphone intégré analogique", "内置麦克风模拟立体声输入设备"};
        auto dialog = Open(0);
        Select(*dialog, 0);
        Click(dialog.get(), "ok");
        WaitClosed(*dialog);
        QCOMPARE(Settings().SoundCardName, std::string("Microphone intégré analogique"));
        auto again = Open(0);
        QCOMPARE(again->Misc()->CardList()->currentIndex(), 0);
        again->close();

        dialog = Open(0);
        Select(*dialog, 1);
        Click(dialog.get(), "ok");
        WaitClosed(*dialog);
        QCOMPARE(Settings().SoundCardName, std::string("内置麦克风模拟立体声"));

        OpenCard(0);
        Settings().SoundCardName = "Mic A";
        backend->failing = {1};
        dialog = Open(0);
        Select(*dialog, 1);
        Click(dialog.get(), "ok");
        QTRY_COMPARE(messages->boxes.size(), size_t{1});
        QCOMPARE(messages->boxes[0].text,
                 QString("Failed to open sound card '内置麦克风模拟立体声':\n") + analyzer->ErrorText());
        QCOMPARE(Settings().SoundCardName, std::string("Mic A"));
    }

    // OK with a card that fails: the reason is shown, the dialog stays on the first page
    // with the card list focused, and nothing is stored.
    void okWithFailingCardStaysOpen()
    {
        Settings().SoundCardName = "Mic A";
        backend->failing = {1};
        auto dialog = Open(1);
        SetFields(*dialog, "100", "900", "3000", "500");
        Select(*dialog, 1);
        Click(dialog.get(), "ok");

        QTRY_COMPARE(messages->boxes.size(), size_t{1});
        QTRY_VERIFY(!dialog->Busy());
        QCOMPARE(messages->boxes[0].text,
                 QString("Failed to open sound card 'Mic B':\n") + analyzer->ErrorText());
        QVERIFY(!analyzer->ErrorText().isEmpty());
        QCOMPARE(messages->boxes[0].caption, QString("Error"));
        QCOMPARE(messages->boxes[0].ownerAtShow, dialog.get());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Tabs()->currentIndex(), 0);
        QCOMPARE(dialog->focusWidget(), dialog->Misc()->CardList());
        QCOMPARE(Settings().ViewArea, DefaultViewArea);
        QCOMPARE(Settings().SoundCardName, std::string("Mic A"));
    }

    // The failure names the card as the list shows it, also the automatic choice, which the
    // settings keep under another name.
    void failureNamesTheCardAsListed_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a device") << 1 << 1 << "Mic B";
        QTest::newRow("the automatic choice") << 2 << -1 << "Default input (system setting)";
    }

    void failureNamesTheCardAsListed()
    {
        QFETCH(int, entry);
        QFETCH(int, device);
        QFETCH(QString, shown);
        backend->failing = {device};
        auto dialog = Open(0);
        Select(*dialog, entry);
        QCOMPARE(dialog->Misc()->CardList()->currentText(), shown);
        Click(dialog.get(), "ok");
        QTRY_COMPARE(messages->boxes.size(), size_t{1});
        QCOMPARE(messages->boxes[0].text,
                 QString("Failed to open sound card '%1':\n%2").arg(shown, analyzer->ErrorText()));
    }

    // While the chosen card's start waits for the server the dialog stays open with OK and
    // "Test" disabled, and says so after a second. The wait ends in the start's time-out,
    // reported like any failed card, or in Cancel, which gives it up for the previous card.
    void okWaitsForTheServer_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("start times out") << false;
        QTest::newRow("cancel gives up the wait") << true;
    }

    void okWaitsForTheServer()
    {
        QFETCH(bool, cancel);
        Settings().SoundCardName = "Mic A";
        OpenCard(0);
        backend->hanging = {1};
        auto dialog = Open(0);
        Select(*dialog, 1);
        auto* ok = dialog->findChild<QPushButton*>("ok");
        Click(dialog.get(), "ok");
        QVERIFY(dialog->Busy());
        QVERIFY(!ok->isEnabled());
        QVERIFY(!dialog->Misc()->TestButton()->isEnabled());
        QVERIFY(!dialog->WaitNotice()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->WaitNotice()->isVisible(), 3000);
        QCOMPARE(dialog->WaitNotice()->text(), QString("Waiting for the sound server\u2026"));
        QVERIFY(dialog->isVisible());

        if (cancel) {
            Click(dialog.get(), "cancel");
            WaitClosed(*dialog);
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QCOMPARE(OpenId(*analyzer), 0);
            QVERIFY(analyzer->Card()->Started());
            QVERIFY(messages->boxes.empty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(messages->boxes.size(), size_t{1}, SoundCard::StartTimeoutMs + 3000);
            QCOMPARE(messages->boxes[0].text, QString("Failed to open sound card 'Mic B':\n")
                                                  + QString::fromUtf8(CaptureErrorText(CaptureStartTimedOut)));
            QTRY_VERIFY(!dialog->Busy());
            QVERIFY(dialog->isVisible());
            QVERIFY(ok->isEnabled());
            QVERIFY(dialog->Misc()->TestButton()->isEnabled());
            QVERIFY(!dialog->WaitNotice()->isVisible());
            QCOMPARE(dialog->focusWidget(), dialog->Misc()->CardList());
        }
        QCOMPARE(Settings().SoundCardName, std::string("Mic A"));
    }

    // "Test" with a card that fails shows the failure on the page and no test dialog.
    void testWithFailingCardShowsNoTestDialog()
    {
        backend->failing = {1};
        auto dialog = Open(0);
        Select(*dialog, 1);
        ModalWatcher watcher([](QWidget* modal) { modal->close(); }, 300);
        watcher.Arm(dialog.get());
        Click(dialog->Misc(), "testButton");
        QTest::qWait(400);
        QVERIFY(!watcher.seen);
        QCOMPARE(messages->boxes.size(), size_t{1});
        QVERIFY(messages->boxes[0].text.startsWith("Failed to open sound card 'Mic B':\n"));
        QCOMPARE(messages->boxes[0].ownerAtShow, dialog->Misc());
        QVERIFY(analyzer->Live().Scopes().empty());
        QCOMPARE(analyzer->Live().Listeners(), std::vector<VoiceConsumer*>{chart});
    }

    // While the test runs the test dialog is the one scope, which silences the chart;
    // afterwards the chart hears again, and the tested card stays open.
    void testSwitchesConsumerAndBack()
    {
        OpenCard(0);
        auto dialog = Open(0);
        Select(*dialog, 1);
        bool scopesDuring = false;
        bool consumerIsTest = false;
        QString title;
        int cardDuring = -3;
        ModalWatcher watcher([&](QWidget* modal) {
            title = modal->windowTitle();
            auto* test = qobject_cast<SoundCardTestDialog*>(modal);
            scopesDuring = !analyzer->Live().Scopes().empty();
            consumerIsTest = test && analyzer->Live().Scopes() == std::vector<VoiceConsumer*>{test};
            cardDuring = OpenId(*analyzer);
            QTest::mouseClick(modal->findChild<QPushButton*>("close"), Qt::LeftButton);
        });
        RunTest(*dialog, watcher);
        QCOMPARE(title, QString("Sonagrove: Sound card test"));
        QVERIFY(scopesDuring);
        QVERIFY(consumerIsTest);
        QCOMPARE(cardDuring, 1);
        QVERIFY(analyzer->Live().Scopes().empty());
        QCOMPARE(analyzer->Live().Listeners(), std::vector<VoiceConsumer*>{chart});
        QCOMPARE(OpenId(*analyzer), 1);
        QVERIFY(messages->boxes.empty());
    }

    // Cancel puts back the card open at the start; Reset to default changes nothing stored.
    void cancelRestoresPreviousCard_data()
    {
        QTest::addColumn<int>("before");   // device open when the dialog appears, NoDevice for none
        QTest::newRow("card 0 was open") << 0;
        QTest::newRow("no card was open") << int(VoiceAnalyzer::NoDevice);
    }

    void cancelRestoresPreviousCard()
    {
        QFETCH(int, before);
        if (before != VoiceAnalyzer::NoDevice)
            OpenCard(before);
        Settings().ViewArea = Rect{2000, 300, 600, 800};
        auto dialog = Open(0);
        Select(*dialog, 1);
        ModalWatcher watcher([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        RunTest(*dialog, watcher);
        QCOMPARE(OpenId(*analyzer), 1);
        Click(dialog->ViewArea(), "resetButton");
        Click(dialog.get(), "cancel");
        WaitClosed(*dialog);

        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(OpenId(*analyzer), before);
        QCOMPARE(Settings().ViewArea, (Rect{2000, 300, 600, 800}));
        QVERIFY(messages->boxes.empty());
    }

    void escapeIsCancel()
    {
        OpenCard(0);
        auto dialog = Open(0);
        Select(*dialog, 1);
        OpenCard(1);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        WaitClosed(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(OpenId(*analyzer), 0);
    }

    // A keyboard user reaches every control of both pages: Ctrl+Tab turns the page, Tab walks
    // its controls, and Esc still cancels.
    void keyboardReachesEveryControlOfBothPages()
    {
        auto dialog = Open(0);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        for (int page = 0; page < 2; ++page) {
            QCOMPARE(dialog->Tabs()->currentIndex(), page);
            const QStringList unreached = UnreachedByTab(dialog.get(), dialog->Tabs()->tabBar());
            QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u", ")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
        QCOMPARE(dialog->Tabs()->currentIndex(), 0);
    }

    // A previous card that cannot come back: its stored name is emptied so the next start
    // chooses again, and the user is told why.
    void cancelWithFailingRestore()
    {
        Settings().SoundCardName = "Mic A";
        OpenCard(0);
        auto dialog = Open(0);
        Select(*dialog, 1);
        ModalWatcher watcher([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        RunTest(*dialog, watcher);
        backend->failing = {0};
        Click(dialog.get(), "cancel");
        WaitClosed(*dialog);

        QCOMPARE(messages->boxes.size(), size_t{1});
        QCOMPARE(messages->boxes[0].text,
                 QString("Failed to re-open previous sound card:\n") + analyzer->ErrorText());
        QCOMPARE(messages->boxes[0].ownerAtShow, dialog.get());
        QCOMPARE(Settings().SoundCardName, std::string());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void runSettingsDialogReportsOk()
    {
        for (bool ok : {true, false}) {
            ModalWatcher watcher([ok](QWidget* modal) {
                QTest::mouseClick(modal->findChild<QPushButton*>(ok ? "ok" : "cancel"), Qt::LeftButton);
            });
            watcher.Arm(nullptr);
            QCOMPARE(RunSettingsDialog(1, mainWindow.get(), analyzer.get(), chart), ok);
            QVERIFY(watcher.seen);
        }
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
