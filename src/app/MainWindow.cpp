#include "app/MainWindow.h"

#include "annotations/PictureUndo.h"
#include "annotations/SessionDrawings.h"
#include "annotations/UndoStack.h"
#include "app/AboutDialog.h"
#include "app/ChartFailures.h"
#include "app/HelpWindow.h"
#include "app/OpenDialogs.h"
#include "app/LeftoverNotice.h"
#include "messages/Messages.h"
#include "app/ProductNames.h"
#include "app/RangesMenu.h"
#include "app/SessionCommands.h"
#include "app/SingleInstance.h"
#include "app/TargetCommands.h"
#include "app/WindowGeometry.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureEvents.h"
#include "capture/MicRecorder.h"
#include "capture/SoundCard.h"
#include "capture/VoiceAnalyzer.h"
#include "core/Frame.h"
#include "ui/ReopenSoundCard.h"
#include "chart/ChartView.h"
#include "chart/Ruler.h"
#include "settings/AppSettings.h"
#include "settings/SessionFile.h"
#include "settings/SettingsPersistence.h"
#include "ui/ChartExportDialog.h"
#include "ui/ControlPanel.h"
#include "ui/FileChooser.h"
#include "ui/MiscPage.h"
#include "ui/RescaleWizard.h"
#include "ui/RecordControl.h"
#include "ui/ServerWaitNotice.h"
#include "ui/SettingsDialog.h"
#include "ui/TransportBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QShortcut>
#include <QToolButton>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

MainWindow* theMainWindow = nullptr;

// Long enough to be read after a glance back from the class.
constexpr int StatusMessageMs = 10000;

int64_t Milliseconds(double seconds)
{
    return static_cast<int64_t>(std::llround(std::max(0.0, seconds) * 1000.0));
}

// The first local file of a drop, or empty.
QString DroppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

struct MainWindow::RecorderInbox {
    std::mutex lock;
    MainWindow* window = nullptr; // guarded by lock
    MicRecorder::Outcome last;    // guarded by lock
};

MainWindow* TheMainWindow()
{
    return theMainWindow;
}

MainWindow::MainWindow(SingleInstance* instance) : instance(instance)
{
    theMainWindow = this;
    SetMessageMainWindow(this);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QLatin1String(ProductName));
    setWindowIcon(QIcon(QStringLiteral(":/app/sonagrove.svg")));

    // The client area: the panel and the chart are placed in it by hand, as the layout
    // constants say, not by a layout manager.
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Says what a command did besides what it shows, such as a method it switched.
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    BuildMenu();
    BuildRecordingControls();
    setAcceptDrops(true);

    windowGeometry = new WindowGeometry(this, client, transport);
    connect(windowGeometry, &WindowGeometry::chartLaidOut, this, &MainWindow::chartLaidOut);
    connect(windowGeometry, &WindowGeometry::reopenCardWanted, this, [this] {
        if (analyzer)
            ReopenCard();
    });
    // The window system would choose the size; start from most of the work area.
    resize(windowGeometry->WorkArea().size() * 3 / 4);
}

HelpWindow* MainWindow::Help() const
{
    return help.data();
}

MainWindow::~MainWindow()
{
    Shutdown();
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

void MainWindow::BuildMenu()
{
    QMenu* general = menuBar()->addMenu(tr("&General"));
    // An unavailable item says why (Record while a recording is open).
    general->setToolTipsVisible(true);
    openRecordingAction = general->addAction(tr("&Open recording..."));
    openRecordingAction->setObjectName(QStringLiteral("actionOpenRecording"));
    openRecordingAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openRecordingAction, &QAction::triggered, this, &MainWindow::ChooseRecording);
    recordAction = general->addAction(tr("&Record"));
    recordAction->setObjectName(QStringLiteral("actionRecord"));
    recordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(recordAction, &QAction::triggered, this, &MainWindow::ToggleRecording);
    general->addSeparator();
    sessionCommands = new SessionCommands(this, general);
    general->addSeparator();
    settingsAction = general->addAction(tr("Se&ttings..."));
    settingsAction->setObjectName(QStringLiteral("actionSettings"));
    settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settingsAction, &QAction::triggered, this, [this] { OpenSettings(0); });
    restoreColoursAction = general->addAction(tr("Restore &default colors"));
    restoreColoursAction->setObjectName(QStringLiteral("actionRestoreColors"));
    connect(restoreColoursAction, &QAction::triggered, this, &MainWindow::RestoreDefaultColours);
    general->addSeparator();
    QAction* exitAction = general->addAction(tr("E&xit"));
    exitAction->setObjectName(QStringLiteral("actionExit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    undoAction = edit->addAction(tr("&Undo"));
    undoAction->setObjectName(QStringLiteral("actionUndo"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoAction->setEnabled(false);
    connect(undoAction, &QAction::triggered, this, [] { AppUndoStack().UndoLast(); });

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    QMenu* ranges = view->addMenu(tr("&Ranges for the voice"));
    ranges->setObjectName(QStringLiteral("menuRanges"));
    new RangesMenu(ranges, [this](RangeChoice choice) { ApplyRanges(choice); });
    view->addSeparator();
    fullScreenAction = view->addAction(tr("&Full screen"));
    fullScreenAction->setObjectName(QStringLiteral("actionFullScreen"));
    fullScreenAction->setCheckable(true);
    fullScreenAction->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullScreenAction, &QAction::triggered, this, &MainWindow::SetFullScreen);
    targetCommands = new TargetCommands(this, menuBar()->addMenu(tr("&Targets")));

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    QAction* helpAction = helpMenu->addAction(tr("&Help..."));
    helpAction->setObjectName(QStringLiteral("actionHelp"));
    connect(helpAction, &QAction::triggered, this, &MainWindow::ShowHelp);
    helpMenu->addSeparator();
    QAction* aboutAction = helpMenu->addAction(tr("&About ..."));
    aboutAction->setObjectName(QStringLiteral("actionAbout"));
    // "?" is a shifted key on most layouts, so it may arrive with or without Shift.
    aboutAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Slash), QKeySequence(Qt::ALT | Qt::Key_Question),
                               QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Question)});
    connect(aboutAction, &QAction::triggered, this, &MainWindow::ShowAbout);

    drawingMenus = {edit->menuAction(), helpMenu->menuAction(), settingsAction, restoreColoursAction,
                    ranges->menuAction()};
}

void MainWindow::ApplyRanges(RangeChoice choice)
{
    const RangeChoiceOutcome outcome = ViewAreaForChoice(
        choice, [this]() -> std::optional<FormantRanges> { return chart ? chart->SpeakerRanges() : std::nullopt; },
        Settings().ViewArea);
    if (!outcome.area) {
        ShowMessage(this, MsgIconInfo, RangeChoiceName(choice), outcome.message);
        return;
    }
    AppSettings& settings = Settings();
    settings.ViewArea = *outcome.area;
    // Stored as the settings dialog stores it: the analysis takes it from the next frame.
    const std::optional<AnalysisMethod> method = MethodForChoice(choice);
    const bool switched = method && *method != settings.Method;
    if (switched)
        settings.Method = *method;
    if (chart) {
        chart->ApplyViewArea();
        chart->FollowMethod();
    }
    if (switched)
        statusBar()->showMessage(tr("Analysis method switched to %1, which follows women's and children's voices")
                                     .arg(MiscPage::MethodName(*method)),
                                 StatusMessageMs);
}

void MainWindow::SetDrawingMenusEnabled(bool enable)
{
    for (QAction* action : drawingMenus)
        action->setEnabled(enable);
    menuBar()->update();
}

bool MainWindow::Start()
{
    LoadSettings();
    const bool maximized = Settings().Maximized;

    panel = new ControlPanel(client);
    connect(panel, &ControlPanel::drawingMenusEnabled, this, &MainWindow::SetDrawingMenusEnabled);
    windowGeometry->SetPanel(panel);
    // Made before it is sized, so that a window system that knows the frame before the
    // window is shown tells it now.
    create();
    windowGeometry->SizeToFit();
    windowGeometry->ApplyMinimumSize();

    ready = true;
    Settings().Maximized = maximized;
    if (maximized)
        showMaximized();

    const QRect rect = ChartRectangle();
    if (rect.isEmpty()) {
        ShowMessage(nullptr, MsgIconError, ErrorCaption(), tr("Error when creating main window"));
        delete panel;
        panel = nullptr;
        Shutdown();
        hide();
        return false;
    }

    chart = new ChartView(client, rect);
    windowGeometry->SetChart(chart);
    chart->SetFailureHandler(ShowChartFailure);
    chart->show();
    for (QWidget* ruler : {static_cast<QWidget*>(chart->BottomRuler()), static_cast<QWidget*>(chart->LeftRuler())}) {
        if (ruler)
            ruler->installEventFilter(this);
    }
    panel->AttachChart(chart);
    panel->show();
    AppUndoStack().SetMenuUpdater([this](bool canUndo) {
        if (undoAction)
            undoAction->setEnabled(canUndo);
    });

    if (!maximized)
        show();
    windowGeometry->Shown();

    analyzer = CreateAnalyzer();
    analyzer->SetPendingListener([this](bool pending) { ShowServerWait(pending); });
    // The window is up and painting while the sound server answers.
    analyzer->OpenFromSettings([this](const CaptureOutcome& outcome) {
        if (outcome.Ok() || outcome.Superseded())
            return;
        ShowCaptureProblem(outcome);
    });
    // Results go to the chart as soon as a card captures, also one opened later.
    analyzer->SetConsumer(ConsumerAnalysis, chart);
    analyzer->SetRecordingListener([this](const RecordingNotice& notice) { OnRecordingNotice(notice); });
    analyzer->SetMicrophoneTap([this](const int16_t* samples, int count) { RecordMicrophone(samples, count); });
    targetCommands->Attach(chart, panel, analyzer.get());
    sessionCommands->Attach(chart, panel);
    // A recording that a crash left unfinished is finished and the user told where it is.
    (new LeftoverNotice(this))->Start(RecordingFolder(), [this](const QString& caption, const QString& text) {
        if (!shutDown)
            ShowMessage(this, MsgIconInfo, caption, text);
    });
    if (!startupRecording.isEmpty())
        OpenRecording(std::exchange(startupRecording, QString()));
    return true;
}

void MainWindow::ShowServerWait(bool pending)
{
    if (!chart)
        return;
    if (!serverNotice) {
        serverNotice = new ServerWaitNotice(chart);
        serverNotice->setObjectName(QStringLiteral("serverNotice"));
        serverNotice->setAutoFillBackground(true);
        serverNotice->setFrameShape(QFrame::StyledPanel);
        serverNotice->setMargin(6);
        // In the middle of the canvas, clear of the read-outs, the meter and the rulers.
        serverNotice->SetPlacement([this](ServerWaitNotice& notice) {
            notice.adjustSize();
            const int left = chart->LeftRuler() ? chart->LeftRuler()->geometry().right() : 0;
            const int bottom = chart->BottomRuler() ? chart->BottomRuler()->geometry().top() : chart->height();
            notice.move(std::max(0, (left + chart->width() - notice.width()) / 2),
                        std::max(0, (bottom - notice.height()) / 2));
        });
    }
    serverNotice->SetWaiting(pending);
}

QSize MainWindow::MinimumWindowSize(bool warn)
{
    return windowGeometry->MinimumWindowSize(warn);
}

QRect MainWindow::ChartRectangle() const
{
    return windowGeometry->ChartRectangle();
}

bool MainWindow::RelayoutPending() const
{
    return windowGeometry->RelayoutPending();
}

void MainWindow::SetFullScreen(bool on)
{
    windowGeometry->SetFullScreen(on);
}

// Events can arrive while the window is being made, before its geometry exists.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (windowGeometry)
        windowGeometry->Resized();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window system moves the window as it puts the frame round it.
    if (windowGeometry)
        windowGeometry->FollowFrameAndScreen();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && fullScreenAction)
        fullScreenAction->setChecked(isFullScreen());
    if (event->type() == QEvent::WindowStateChange && windowGeometry)
        windowGeometry->StateChanged();
}

std::unique_ptr<VoiceAnalyzer> MainWindow::CreateAnalyzer()
{
    return std::make_unique<VoiceAnalyzer>(this);
}

void MainWindow::ReopenCard()
{
    ReopenSoundCard(this);
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == BufferFilledEvent::EventType) {
        if (analyzer) {
            analyzer->OnBufferReport(*static_cast<BufferFilledEvent*>(event));
        }
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && chart) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::LeftButton && chart->HitRulers(global.x(), global.y())) {
            if (settingsAction->isEnabled())
                OpenSettings(1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::CloseForSignal()
{
    endedBySignal = true;
    // The dialogs use the analyser, the chart and the panel that closing ends: they go first.
    EndOpenDialogs(this, [this] { close(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A signal ends the session: nobody may be there to answer.
    if (!shutDown && !endedBySignal
        && !sessionCommands->AnnotationsMayGo(tr("Save the drawings, texts and targets of this chart as a session before closing?"))) {
        event->ignore();
        return;
    }
    Shutdown();
    event->accept();
}

void MainWindow::ShowAbout()
{
    AboutDialog about(this);
    about.exec();
}

void MainWindow::ShowHelp()
{
    if (!help)
        help = HelpWindow::Create(this);
    // Without the bundled guide there is nothing to show, and nothing to say about it.
    if (!help)
        return;
    help->show();
    help->raise();
    help->activateWindow();
}

void MainWindow::RestoreDefaultColours()
{
    PictureEditHooks hooks = panel ? panel->EditHooks() : PictureEditHooks{};
    if (!hooks.recomposePictures) {
        QPointer<ChartView> view = chart;
        hooks.recomposePictures = [view] {
            if (view)
                view->RecomposePictures();
        };
    }
    AppUndoStack().PushUndo(std::make_unique<DefaultColoursUndo>(Settings().PicColor, hooks));
    RestoreDefaultColors();
    if (chart)
        chart->RecomposePictures();
    if (panel) {
        for (int layer = 0; layer < PictureLayerCount; ++layer)
            panel->RefreshColourButton(layer);
    }
}

void MainWindow::OpenSettings(int page)
{
    if (chart)
        chart->DismissVoiceHint();
    RunSettingsDialog(page, this, analyzer.get(), chart);
}

void MainWindow::Shutdown()
{
    if (shutDown)
        return;
    shutDown = true;
    windowGeometry->Stop();
    if (serverNotice)
        serverNotice->SetWaiting(false);
    if (panel) {
        delete panel->OpenWizard();
        delete panel;
        panel = nullptr;
    }
    if (recorderInbox) {
        std::lock_guard<std::mutex> hold(recorderInbox->lock);
        recorderInbox->window = nullptr;
    }
    sessionCommands->Detach();
    if (micRecorder && micRecorder->Recording()) {
        // The file is finished before the program ends; nobody may be there to answer a box.
        const bool finished = micRecorder->Finish(MicRecorder::ExitWaitMs);
        std::lock_guard<std::mutex> hold(recorderInbox->lock);
        if (!finished)
            std::fprintf(stderr, "sonagrove: the recording is still being written as the program ends\n");
        else if (!recorderInbox->last.Ok())
            std::fprintf(stderr, "sonagrove: %s\n", recorderInbox->last.error.toLocal8Bit().constData());
    }
    if (targetCommands)
        targetCommands->Detach();
    if (analyzer) {
        analyzer->SetRecordingListener({});
        analyzer->SetMicrophoneTap({});
        analyzer->SetConsumer(ConsumerNone, nullptr);
    }
    delete chart;
    chart = nullptr;
    analyzer.reset(); // closes the card and ends the capture thread
    AppUndoStack().SetMenuUpdater(nullptr);
    delete help.data();
    if (ready) {
        // Once, as the program ends: the store has kept what it held, and the user should know
        // that this session's changes are not in it.
        const SaveOutcome saved = SaveSettings();
        // Nobody may be there to answer a box while the session ends.
        if (!saved && !endedBySignal) {
            ShowMessage(nullptr, MsgIconError, ErrorCaption(),
                        tr("The settings could not be saved, so the changes made since the start are "
                           "lost.\n\n%1")
                            .arg(QString::fromStdString(saved.reason)));
        }
        // A signal while the box was up has ended it; the text still reaches someone.
        if (!saved && endedBySignal)
            std::fprintf(stderr, "sonagrove: the settings could not be saved: %s\n", saved.reason.c_str());
    }
    if (instance)
        instance->Release();
    QCoreApplication::quit();
}

void MainWindow::BuildRecordingControls()
{
    transport = new TransportBar(client);
    transport->hide();
    connect(transport, &TransportBar::playRequested, this, [this] {
        if (analyzer)
            analyzer->PlayRecording();
    });
    connect(transport, &TransportBar::pauseRequested, this, [this] {
        if (analyzer)
            analyzer->PauseRecording();
    });
    connect(transport, &TransportBar::seekRequested, this, [this](int64_t ms) {
        if (analyzer)
            analyzer->SeekRecording(static_cast<double>(ms) / 1000.0);
    });
    connect(transport, &TransportBar::speedChanged, this, [this](double speed) {
        if (analyzer)
            analyzer->SetRecordingSpeed(speed);
    });
    connect(transport, &TransportBar::closeRequested, this, &MainWindow::CloseRecording);

    recordControl = new RecordControl(menuBar());
    recordControl->setMaximumHeight(menuBar()->sizeHint().height());
    menuBar()->setCornerWidget(recordControl, Qt::TopRightCorner);
    connect(recordControl, &RecordControl::toggled, this, &MainWindow::ToggleRecording);

    micRecorder = std::make_unique<MicRecorder>();
    recorderInbox = std::make_shared<RecorderInbox>();
    recorderInbox->window = this;
    UpdateRecordingActions();
}

void MainWindow::ChooseRecording()
{
    if (!analyzer || shutDown)
        return;
    QString folder = QString::fromStdString(Settings().LastFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QFileInfo(RecordingFolder()).isDir() ? RecordingFolder()
                                                      : QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    auto* dialog = new QFileDialog(this, tr("Open recording"), folder);
    dialog->setObjectName(QStringLiteral("openRecordingDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3)"),
                            QStringLiteral("WAV (*.wav)"), QStringLiteral("FLAC (*.flac)"),
                            QStringLiteral("Ogg Vorbis (*.ogg *.oga)"), QStringLiteral("Opus (*.opus)"),
                            QStringLiteral("MP3 (*.mp3)"), tr("All files (*)")});
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty())
            OpenRecording(path);
    });
    dialog->open();
}

void MainWindow::OpenRecording(const QString& path)
{
    if (shutDown)
        return;
    if (!analyzer) {
        startupRecording = path;
        return;
    }
    // Also a dropped file or one given at the start: the next dialog opens beside it.
    Settings().LastFolder = QFileInfo(path).absolutePath().toStdString();
    // The microphone's file ends where the recording takes the microphone's place.
    if (MicRecording())
        StopMicRecording(false);
    analyzer->OpenRecording(path, [this](const CaptureOutcome& outcome) {
        UpdateRecordingActions();
        if (outcome.Ok() || outcome.Superseded())
            return;
        ShowMessage(this, MsgIconError, tr("Problem with a recording"), outcome.text);
    });
    UpdateRecordingActions();
}

void MainWindow::ShowCaptureProblem(const CaptureOutcome& outcome)
{
    ShowMessage(this, MsgIconError, tr("Problem with capturing voice"),
                tr("The following error occurred while trying to access a sound card:\n%1\n"
                   "You may use the \"Settings\" menu option to fix the problem.")
                    .arg(outcome.text));
}

void MainWindow::CloseRecording()
{
    if (!analyzer)
        return;
    analyzer->CloseRecording([this](const CaptureOutcome& outcome) {
        if (outcome.Ok() || outcome.Superseded())
            return;
        ShowCaptureProblem(outcome);
    });
}

void MainWindow::OnRecordingNotice(const RecordingNotice& notice)
{
    if (!transport || !analyzer)
        return;
    if (targetCommands && (notice.kind == RecordingNotice::Kind::Opened || notice.kind == RecordingNotice::Kind::Closed))
        targetCommands->UpdateActions();
    switch (notice.kind) {
    case RecordingNotice::Kind::Opened:
        transport->Open(analyzer->RecordingName(), Milliseconds(analyzer->RecordingDuration()));
        transport->SetPosition(Milliseconds(notice.position));
        transport->SetPlaying(analyzer->RecordingPlaying());
        transport->SetHalfSpeed(analyzer->RecordingSpeed() < 1.0);
        // The output may have failed before the recording became the source.
        transport->SetNote(TransportNote(analyzer->RecordingSilent()));
        ShowTransport(true);
        break;
    case RecordingNotice::Kind::Position:
        // One a buffer: the actions do not change with the position.
        transport->SetPosition(Milliseconds(notice.position));
        return;
    case RecordingNotice::Kind::Playing:
        transport->SetPlaying(true);
        break;
    case RecordingNotice::Kind::Paused:
        transport->SetPlaying(false);
        break;
    case RecordingNotice::Kind::Ended:
        transport->SetEnded();
        break;
    case RecordingNotice::Kind::NoOutput:
        silentNote = tr("Silent: %1").arg(notice.text);
        transport->SetNote(TransportNote(true));
        break;
    case RecordingNotice::Kind::Closed:
        ShowTransport(false);
        break;
    }
    UpdateRecordingActions();
}

QString MainWindow::TransportNote(bool silent) const
{
    QStringList notes;
    if (const QString shortfall = analyzer->RecordingShortfall(); !shortfall.isEmpty())
        notes << shortfall;
    if (silent)
        notes << silentNote;
    return notes.join(QStringLiteral("; "));
}

void MainWindow::ShowTransport(bool show)
{
    transport->setVisible(show);
    if (!playShortcut) {
        // The space bar plays and pauses wherever the focus is in the window, so the chart
        // never needs the focus and a click on it only draws. A text field keeps the key for
        // typing: it claims it before any shortcut.
        playShortcut = new QShortcut(QKeySequence(Qt::Key_Space), this);
        playShortcut->setObjectName(QStringLiteral("playShortcut"));
        connect(playShortcut, &QShortcut::activated, this, [this] {
            if (transport && !transport->isHidden())
                transport->TogglePlay();
        });
    }
    playShortcut->setEnabled(show);
    if (chart)
        chart->SetRecordingSource(show);
    windowGeometry->LayOutChart();
    update();
}

bool MainWindow::MicRecording() const
{
    return micRecorder && micRecorder->Recording();
}

QString MainWindow::RecordingFolder() const
{
    return MicRecorder::DefaultFolder();
}

void MainWindow::ToggleRecording()
{
    if (MicRecording())
        StopMicRecording(true);
    else
        StartMicRecording();
}

void MainWindow::StartMicRecording()
{
    if (!micRecorder || !analyzer || shutDown || analyzer->RecordingOpen() || analyzer->RecordingOpening())
        return;
    const uint64_t serial = ++micRecordingSerial;
    offerPlayOnFinish = true;
    std::weak_ptr<RecorderInbox> inbox = recorderInbox;
    micRecorder->Start(RecordingFolder(), MicRecorder::NameFor(QDateTime::currentDateTime()),
                       [inbox, serial](const MicRecorder::Outcome& outcome) {
                           // On the writer thread.
                           const auto box = inbox.lock();
                           if (!box)
                               return;
                           std::lock_guard<std::mutex> hold(box->lock);
                           box->last = outcome;
                           if (!box->window)
                               return;
                           MainWindow* window = box->window;
                           QMetaObject::invokeMethod(
                               window,
                               [window, serial, ok = outcome.Ok(), path = outcome.path, error = outcome.error] {
                                   window->OnMicRecordingFinished(serial, ok, path, error);
                               },
                               Qt::QueuedConnection);
                       });
    UpdateRecordingActions();
}

void MainWindow::StopMicRecording(bool offerPlay)
{
    offerPlayOnFinish = offerPlay;
    micRecorder->Stop();
    UpdateRecordingActions();
}

void MainWindow::OnMicRecordingFinished(uint64_t serial, bool ok, const QString& path, const QString& error)
{
    if (shutDown)
        return;
    // A failure ends the recording by itself.
    if (serial == micRecordingSerial && micRecorder->Recording()) {
        micRecorder->Stop();
        UpdateRecordingActions();
    }
    if (!ok) {
        QString text = tr("The recording was stopped. %1").arg(error);
        if (!path.isEmpty())
            text += tr("\n\nWhat was recorded so far is kept in\n%1").arg(QDir::toNativeSeparators(path));
        ShowMessage(this, MsgIconError, tr("Problem with recording"), text);
        return;
    }
    if (serial != micRecordingSerial || !offerPlayOnFinish)
        return;
    const int answer =
        ShowMessage(this, MsgYesNo | MsgIconQuestion, tr("Recording saved"),
                    tr("The recording is saved as\n%1\n\nPlay it?").arg(QDir::toNativeSeparators(path)));
    if (answer == AnswerYes)
        OpenRecording(path);
}

void MainWindow::RecordMicrophone(const int16_t* samples, int count)
{
    if (!MicRecording())
        return;
    micRecorder->Append(samples, count);
    recordControl->SetElapsed(micRecorder->FramesAppended() * 1000 / SampleRate);
}

void MainWindow::UpdateRecordingActions()
{
    if (!recordAction || !recordControl)
        return;
    const bool recording = MicRecording();
    const bool playing = analyzer && (analyzer->RecordingOpen() || analyzer->RecordingOpening());
    recordAction->setText(recording ? tr("Stop &recording") : tr("&Record"));
    // The microphone is not the source while a recording is open.
    recordAction->setEnabled(recording || !playing);
    const QString why = recordAction->isEnabled()
        ? QString()
        : tr("Unavailable while a recording is open: the microphone is not listened to then");
    recordAction->setToolTip(why);
    if (recordControl->Recording() != recording)
        recordControl->SetRecording(recording);
    recordControl->SetUnavailable(why);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has ended, so the source application is not kept waiting.
    QMetaObject::invokeMethod(this, [this, path] { OpenRecording(path); }, Qt::QueuedConnection);
}

void MainWindow::ExportChart()
{
    sessionCommands->ExportChart();
}

bool MainWindow::SaveSession()
{
    return sessionCommands->SaveSession();
}

bool MainWindow::SaveSessionTo(const QString& path)
{
    return sessionCommands->SaveSessionTo(path);
}

void MainWindow::ChooseSession()
{
    sessionCommands->ChooseSession();
}

void MainWindow::OpenSession(const QString& path)
{
    sessionCommands->OpenSession(path);
}

bool MainWindow::SessionOpening() const
{
    return sessionCommands->Opening();
}

bool MainWindow::UnsavedAnnotations() const
{
    return sessionCommands->UnsavedAnnotations();
}
