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
#include "app/SingleInstance.h"
#include "app/TargetCommands.h"
#include "capture/CaptureBackend.h"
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

// The chart rectangle is inset by 12 pixels on every side of the client area right of the
// panel, and is at least 180 wide.
constexpr int ChartInset = 12;
constexpr int MinChartWidth = 180;
// The chart is laid out again once resizing has paused this long.
constexpr int RelayoutDelayMs = 150;

MainWindow* theMainWindow = nullptr;

// The transport bar's gap to the chart above it and to the window's edge below.
constexpr int TransportGap = 4;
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

struct MainWindow::SessionInbox {
    std::mutex lock;
    MainWindow* window = nullptr; // guarded by lock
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

    resizeTimer.setSingleShot(true);
    resizeTimer.setInterval(RelayoutDelayMs);
    connect(&resizeTimer, &QTimer::timeout, this, [this] {
        LayOutChart();
        update();
    });

    // The window system would choose the size; start from most of the work area.
    resize(WorkArea().size() * 3 / 4);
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
    QAction* exportAction = general->addAction(tr("&Export chart..."));
    exportAction->setObjectName(QStringLiteral("actionExportChart"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exportAction, &QAction::triggered, this, &MainWindow::ExportChart);
    QAction* saveSessionAction = general->addAction(tr("&Save session..."));
    saveSessionAction->setObjectName(QStringLiteral("actionSaveSession"));
    saveSessionAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveSessionAction, &QAction::triggered, this, &MainWindow::SaveSession);
    QAction* openSessionAction = general->addAction(tr("Open sess&ion..."));
    openSessionAction->setObjectName(QStringLiteral("actionOpenSession"));
    // Ctrl+O opens a recording.
    openSessionAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(openSessionAction, &QAction::triggered, this, &MainWindow::ChooseSession);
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

void MainWindow::SetFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        maximizedBeforeFullScreen = isMaximized();
        showFullScreen();
    } else if (maximizedBeforeFullScreen) {
        showMaximized();
    } else {
        showNormal();
    }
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
    // The panel's own button: the panel owns the message, as it owns the button.
    connect(panel, &ControlPanel::resetSoundCardClicked, this, [this] { ReopenSoundCard(panel, analyzer.get()); });
    SizeToFit();
    ApplyMinimumSize();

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
    handledState = windowState();
    // Showing lays the chart out at once; a relayout started by it is not needed.
    resizeTimer.stop();

    analyzer = CreateAnalyzer();
    analyzer->SetPendingListener([this](bool pending) { ShowServerWait(pending); });
    // The window is up and painting while the sound server answers.
    analyzer->OpenFromSettings([this](const CaptureOutcome& outcome) {
        if (outcome.Ok() || outcome.Superseded())
            return;
        ShowCaptureProblem(outcome);
    });
    // Results go to the chart as soon as a card captures, also one opened later; the target
    // commands listen after it.
    analyzer->Live().AddListener(chart);
    analyzer->SetRecordingListener([this](const RecordingNotice& notice) { OnRecordingNotice(notice); });
    analyzer->SetMicrophoneTap([this](const int16_t* samples, int count) { RecordMicrophone(samples, count); });
    targetCommands->Attach(chart, panel, analyzer.get());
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

std::unique_ptr<VoiceAnalyzer> MainWindow::CreateAnalyzer()
{
    return std::make_unique<VoiceAnalyzer>();
}

void MainWindow::ReopenCard()
{
    ReopenSoundCard(this, analyzer.get());
}

QRect MainWindow::WorkArea() const
{
    QScreen* s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize MainWindow::Decoration() const
{
    const QSize d = frameGeometry().size() - geometry().size();
    return QSize(std::max(0, d.width()), std::max(0, d.height()));
}

QSize MainWindow::ClientSize() const
{
    if (client->isVisible())
        return client->size();
    // Not laid out yet: what the menu bar and the status line leave of the window.
    return QSize(width(), height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height());
}

QSize MainWindow::MinimumWindowSize(bool warn)
{
    if (!panel)
        return QSize(100, 70);
    const QSize outer = frameGeometry().size();
    const QSize inner = ClientSize();
    const int halfWidth = (outer.width() - inner.width()) / 2;
    const int halfHeight = (outer.height() - inner.height()) / 2;
    const QRect p = panel->frameGeometry().adjusted(-halfWidth, -halfHeight, halfWidth, halfHeight);
    const int minWidth = p.width() + 2 * ControlPanel::Margin + 2 * ChartInset + MinChartWidth;
    int minHeight = p.height() + 2 * ControlPanel::Margin;
    const QRect work = WorkArea();
    if (minHeight > work.height()) {
        if (warn) {
            warnedScreen = screen();
            ShowMessage(nullptr, MsgIconWarning, WarningCaption(),
                        tr("Your screen height is too small to display the entire application window.\n"
                           "Required minimum window height is %1 pixels, while your screen height "
                           "(without taskbar) is %2.\n\nApplication will be started, but some buttons "
                           "may be displayed outside the screen and therefore be unavailable.")
                            .arg(static_cast<unsigned>(minHeight))
                            .arg(static_cast<unsigned>(work.height())));
        }
        minHeight = work.height();
    }
    return QSize(minWidth, minHeight);
}

void MainWindow::SizeToFit()
{
    // Made before it is sized, so that a window system that knows the frame before the
    // window is shown tells it now; where the frame comes later, and on every other screen
    // the window moves to, FollowFrameAndScreen() takes it into account.
    create();
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &MainWindow::FollowFrameAndScreen, Qt::UniqueConnection);
    const QSize minimum = MinimumWindowSize(true);
    const QRect outer = frameGeometry();
    if (outer.width() >= minimum.width() && outer.height() >= minimum.height())
        return;
    const QSize size(std::max(outer.width(), minimum.width()), std::max(outer.height(), minimum.height()));
    const QRect work = WorkArea();
    const int top = work.top() + (work.height() - size.height()) / 2;
    const int left = std::max(work.left() + (work.width() - size.width()) / 2, work.left());
    resize(size - Decoration());
    move(left, top);
}

void MainWindow::ApplyMinimumSize(bool warn)
{
    appliedDecoration = Decoration();
    appliedScreen = screen();
    const QSize minimum = MinimumWindowSize(warn) - appliedDecoration;
    setMinimumSize(std::max(0, minimum.width()), std::max(0, minimum.height()));
}

void MainWindow::FollowFrameAndScreen()
{
    if (!panel || shutDown)
        return;
    if (Decoration() == appliedDecoration && screen() == appliedScreen)
        return;
    // A screen too low for the window, frame included, is named once, also when the frame
    // that makes it too low appears only after the start-up's check.
    ApplyMinimumSize(screen() != warnedScreen);
}

QRect MainWindow::ChartRectangle() const
{
    const QSize inner = ClientSize();
    const int left = (panel ? panel->frameGeometry().width() : 0) + 2 * ControlPanel::Margin + ChartInset;
    const int top = ChartInset;
    const int right = inner.width() - ChartInset;
    int bottom = inner.height() - ChartInset;
    if (transport && !transport->isHidden())
        bottom = inner.height() - TransportGap - transport->sizeHint().height() - TransportGap;
    return QRect(left, top, right - left, bottom - top);
}

void MainWindow::LayOutChart()
{
    if (!chart)
        return;
    const QRect rect = ChartRectangle();
    chart->Resize(rect);
    if (transport && !transport->isHidden()) {
        const int height = transport->sizeHint().height();
        transport->setGeometry(rect.left(), ClientSize().height() - TransportGap - height, rect.width(), height);
        transport->raise();
    }
    emit chartLaidOut(rect);
}

void MainWindow::RestoredSizeChange()
{
    AppSettings& s = Settings();
    if (s.Maximized)
        LayOutChart(); // back from the maximised state: one size change, no dragging
    else
        resizeTimer.start(); // restarts while the frame is being dragged
    s.Maximized = false;
    if (s.AutoResetSoundCard && analyzer)
        ReopenCard();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FollowFrameAndScreen();
    if (!chart)
        return;
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        LayOutChart();
        return;
    }
    if (restoreResizePending) {
        // The new size of the state change handled in changeEvent.
        restoreResizePending = false;
        LayOutChart();
        return;
    }
    RestoredSizeChange();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window system moves the window as it puts the frame round it.
    FollowFrameAndScreen();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && fullScreenAction)
        fullScreenAction->setChecked(isFullScreen());
    if (event->type() != QEvent::WindowStateChange || !chart)
        return;
    // Qt may announce one change twice (the widget's own and the window system's report).
    const Qt::WindowStates state = windowState();
    const Qt::WindowStates previous = handledState;
    if (state == handledState)
        return;
    handledState = state;
    if (state & Qt::WindowMinimized)
        return;
    if (state & Qt::WindowMaximized) {
        LayOutChart();
        Settings().Maximized = true;
        // Some capture drivers stall across a maximise; re-open whatever the option says.
        if (analyzer)
            ReopenCard();
        return;
    }
    if (state & Qt::WindowFullScreen)
        return;
    restoreResizePending = (previous & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    RestoredSizeChange();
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
        && !AnnotationsMayGo(tr("Save the drawings, texts and targets of this chart as a session before closing?"))) {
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
    resizeTimer.stop();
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
    if (sessionInbox) {
        std::lock_guard<std::mutex> hold(sessionInbox->lock);
        sessionInbox->window = nullptr;
    }
    sessionSerial = 0;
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
        analyzer->Live().Remove(chart);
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
    LayOutChart();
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

namespace {

const std::vector<FileFilter>& SessionFilters()
{
    static const std::vector<FileFilter> filters{
        {MainWindow::tr("Sonagrove sessions (*.sonagrove-session)"), QStringLiteral("*.sonagrove-session")},
        {FileNameDialog::tr("All files(*.*)"), QStringLiteral("*")},
    };
    return filters;
}

constexpr const char* SessionExtension = "sonagrove-session";

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

} // namespace

void MainWindow::ExportChart()
{
    if (chart)
        ::ExportChart(this, *chart);
}

SessionRecord MainWindow::CurrentSession() const
{
    const AppSettings& s = Settings();
    SessionRecord session;
    session.viewArea = s.ViewArea;
    session.showPicture = s.ShowPicture;
    session.picColor = s.PicColor;
    session.userPicFile = s.UserPicFile;
    session.picScale = s.PicScale;
    if (chart) {
        session.drawings = SessionDrawings(chart->Canvas().Drawings());
        session.targets = chart->Targets().Targets();
    }
    return session;
}

void MainWindow::RememberSavedAnnotations()
{
    savedDrawings = chart ? SessionDrawings(chart->Canvas().Drawings()) : std::vector<SessionDrawing>{};
    savedTargets = chart ? chart->Targets().Targets() : std::vector<VowelTarget>{};
}

bool MainWindow::UnsavedAnnotations() const
{
    if (!chart)
        return false;
    const std::vector<SessionDrawing> drawings = SessionDrawings(chart->Canvas().Drawings());
    const std::vector<VowelTarget>& targets = chart->Targets().Targets();
    if (drawings.empty() && targets.empty())
        return false;
    return drawings != savedDrawings || targets != savedTargets;
}

bool MainWindow::AnnotationsMayGo(const QString& question)
{
    if (!UnsavedAnnotations())
        return true;
    switch (ShowMessage(this, MsgSaveDiscardCancel | MsgIconQuestion, QLatin1String(ProductName), question)) {
    case AnswerYes: return SaveSession();
    case AnswerNo: return true;
    default: return false;
    }
}

bool MainWindow::SaveSession()
{
    QString path;
    if (!AskFileName(this, tr("Save session"), path, SessionFilters(), QLatin1String(SessionExtension), true))
        return false;
    return SaveSessionTo(path);
}

bool MainWindow::SaveSessionTo(const QString& path)
{
    QString reason;
    if (!WriteSessionFile(path, CurrentSession(), &reason)) {
        ShowMessage(this, MsgIconError, tr("Save session"),
                    tr("The session could not be saved to %1: %2.").arg(Quoted(path), reason));
        return false;
    }
    RememberSavedAnnotations();
    return true;
}

void MainWindow::ChooseSession()
{
    if (!AnnotationsMayGo(tr("Save the drawings, texts and targets of this chart as a session before opening another?")))
        return;
    QString path;
    if (AskFileName(this, tr("Open session"), path, SessionFilters(), QString(), false))
        ReadSession(path);
}

void MainWindow::OpenSession(const QString& path)
{
    if (AnnotationsMayGo(tr("Save the drawings, texts and targets of this chart as a session before opening another?")))
        ReadSession(path);
}

void MainWindow::ReadSession(const QString& path)
{
    if (shutDown || !chart)
        return;
    if (!sessionInbox) {
        sessionInbox = std::make_shared<SessionInbox>();
        sessionInbox->window = this;
    }
    const uint64_t serial = ++sessionReads;
    sessionSerial = serial;
    std::weak_ptr<SessionInbox> inbox = sessionInbox;
    // A file that may never answer (a network folder gone quiet) must not stop the window.
    try {
        std::thread([inbox, serial, path] {
            QString reason;
            const std::optional<QByteArray> bytes = ReadSessionFile(path, &reason);
            const auto box = inbox.lock();
            if (!box)
                return;
            std::lock_guard<std::mutex> hold(box->lock);
            if (MainWindow* window = box->window) {
                QMetaObject::invokeMethod(
                    window,
                    [window, serial, path, ok = bytes.has_value(), data = bytes.value_or(QByteArray()), reason] {
                        window->OnSessionRead(serial, path, ok, data, reason);
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error& e) {
        OnSessionRead(serial, path, false, {}, QString::fromLocal8Bit(e.what()));
    }
}

void MainWindow::OnSessionRead(uint64_t serial, const QString& path, bool ok, const QByteArray& bytes,
                               const QString& reason)
{
    if (serial != sessionSerial)
        return;
    sessionSerial = 0;
    if (shutDown || !chart)
        return;
    QString error = reason;
    std::optional<SessionRecord> session;
    if (ok)
        session = SessionFromJson(bytes, &error);
    if (!session) {
        ShowMessage(this, MsgIconError, tr("Open session"),
                    tr("The session %1 could not be opened: %2").arg(Quoted(path), error));
        return;
    }
    ApplySession(*session);
}

void MainWindow::ApplySession(const SessionRecord& session)
{
    AppSettings& s = Settings();
    s.ViewArea = session.viewArea;
    s.ShowPicture = session.showPicture;
    s.PicColor = session.picColor;
    s.UserPicFile = session.userPicFile;
    s.PicScale = session.picScale;
    // What the undo entries refer to is gone.
    AppUndoStack().Clear();
    DrawingLayer& drawings = chart->Canvas().Drawings();
    drawings.ReplaceItems(MakeDrawingItems(session.drawings, drawings));
    chart->Targets().Replace(session.targets);
    chart->ApplyViewArea();
    if (panel)
        panel->ShowSettings();
    RememberSavedAnnotations();
}
