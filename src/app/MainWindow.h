#pragma once

#include "ui/ServerWaitNotice.h"
#include "ui/ViewAreaPage.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AboutDialog;
struct CaptureOutcome;
class ChartView;
class ControlPanel;
class HelpWindow;
class MicRecorder;
class QAction;
class QScreen;
class QShortcut;
class RecordControl;
class SingleInstance;
class TargetCommands;
class TransportBar;
class VoiceAnalyzer;
struct RecordingNotice;
struct SessionDrawing;
struct SessionRecord;
struct VowelTarget;

// The frame of the program: the menu, the control panel at the left and the chart filling the
// rest of the client area (the central widget). It keeps the chart laid out while the window
// is resized, re-opens the sound card around maximising and restoring, passes the capture
// reports to the analyser and tears everything down in order when it is closed.
// User-interface thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // instance (not owned, may be null) is released at shutdown.
    explicit MainWindow(SingleInstance* instance = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The start-up after the window exists: settings, panel, size, chart, showing, analyser.
    // False when it could not finish; the window has then shut down (saving the settings if
    // it got as far as MainWindowReady).
    bool Start();

    // Outer size (frame included, once the window system has told it) the window needs so
    // that the whole panel and a chart of at least 180 pixels fit; at most the height of its
    // screen's work area, with the low-screen warning when `warn` is set and it had to be
    // cut. (100, 70) before the panel exists.
    QSize MinimumWindowSize(bool warn);
    // The chart's layout rectangle in client coordinates; empty when the window is too small.
    QRect ChartRectangle() const;

    // Start-up got as far as loading the settings and sizing the window; only then are the
    // settings saved at exit.
    bool MainWindowReady() const { return ready; }

    void ShowAbout();
    void ShowHelp();
    void RestoreDefaultColours();
    // The settings dialog at page 0 ("Miscellaneous") or 1 ("Frequency ranges"). The chart's
    // hint for high voices, which points there, has then done its work.
    void OpenSettings(int page);

    // Opens a sound file as the chart's source, in place of the microphone; a failure is
    // shown naming the file and the reason, and the microphone goes on. Before Start, the
    // file is opened once the analyser exists.
    void OpenRecording(const QString& path);
    // "Open recording...": a file dialog in the folder last used.
    void ChooseRecording();
    // "Record" / "Stop recording": the microphone into a new WAV file in RecordingFolder().
    void ToggleRecording();
    bool MicRecording() const;
    // The folder that recordings of the microphone go to (made when missing).
    virtual QString RecordingFolder() const;

    // "Export chart...": the chart as a PNG, SVG or PDF file.
    void ExportChart();
    // "Save session...": asks for a file and saves; false when cancelled or failed (shown).
    bool SaveSession();
    // Saves the drawings, texts, targets, pictures shown and ranges to path; a failure is
    // shown naming the file and the reason.
    bool SaveSessionTo(const QString& path);
    // "Open session...": asks to save unsaved annotations, then for a file.
    void ChooseSession();
    // Reads path on a worker thread and, once its bytes are back, replaces the chart's
    // annotations, targets, pictures and ranges with the session's (emptying the undo
    // stack), or shows why it cannot. Asks first when there are unsaved annotations.
    void OpenSession(const QString& path);
    bool SessionOpening() const { return sessionSerial != 0; }
    // Drawings or targets on the chart that differ from what was last saved or opened.
    bool UnsavedAnnotations() const;

    // Ends the program's objects in order and saves the settings, saying why when they could
    // not be saved; runs once, on close or at destruction.
    void Shutdown();
    bool IsShutDown() const { return shutDown; }
    // Closes as General > Exit does, for a signal that ends the session: open dialogs and
    // boxes end first as Escape would, and what cannot be asked or shown then goes to
    // standard error.
    void CloseForSignal();

    ControlPanel* Panel() const { return panel; }
    ChartView* Chart() const { return chart; }
    VoiceAnalyzer* Analyzer() const { return analyzer.get(); }
    HelpWindow* Help() const;
    bool RelayoutPending() const { return resizeTimer.isActive(); }
    QAction* SettingsAction() const { return settingsAction; }
    QAction* UndoAction() const { return undoAction; }
    QAction* OpenRecordingAction() const { return openRecordingAction; }
    QAction* RecordAction() const { return recordAction; }
    QAction* FullScreenAction() const { return fullScreenAction; }
    // "View > Ranges for the voice": the chart takes the choice at once, keeping its axes, and
    // the analysis the method the choice needs (Precise for Woman and Child), which the status
    // line tells when it switched; a choice without ranges is told in a message and nothing
    // changes.
    void ApplyRanges(RangeChoice choice);
    // F11: full screen for teaching, and back to the state before (not stored).
    void SetFullScreen(bool on);
    TransportBar* Transport() const { return transport; }
    TargetCommands* Targets() const { return targetCommands; }
    RecordControl* Recorder() const { return recordControl; }
    // Shown over the chart while a sound card request has waited a second or more.
    QLabel* ServerNotice() const { return serverNotice.data(); }
    static constexpr int ServerWaitNoticeMs = ServerWaitNotice::DelayMs;

signals:
    // The chart was given a new layout rectangle.
    void chartLaidOut(const QRect& rect);

protected:
    // Re-opens the sound card around maximising and restoring. Tests replace it to observe.
    virtual void ReopenCard();
    // Makes the analyser at start-up. Tests replace it to capture from a scripted source.
    virtual std::unique_ptr<VoiceAnalyzer> CreateAnalyzer();

    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    // Greys or enables the Edit and Help menus, "Settings..." and "Restore default colors",
    // as the control panel asks while one of its dialogs is open.
    void SetDrawingMenusEnabled(bool enable);
    void LayOutChart();
    void RestoredSizeChange();
    void ApplyMinimumSize(bool warn = false);
    // The minimum size again once the frame is known or changes, and on another screen.
    void FollowFrameAndScreen();
    void SizeToFit();
    QSize ClientSize() const;
    QSize Decoration() const;
    QRect WorkArea() const;
    void ShowServerWait(bool pending);
    void BuildRecordingControls();
    void OnRecordingNotice(const RecordingNotice& notice);
    void ShowTransport(bool show);
    void CloseRecording();
    // The box that says the sound card could not be opened, with the reason.
    void ShowCaptureProblem(const CaptureOutcome& outcome);
    // Copies a microphone buffer, as the analyser hands it on, into the file being recorded.
    void RecordMicrophone(const int16_t* samples, int count);
    void StartMicRecording();
    // offerPlay: offer to play the file once it is finished.
    void StopMicRecording(bool offerPlay);
    void OnMicRecordingFinished(uint64_t serial, bool ok, const QString& path, const QString& error);
    void UpdateRecordingActions();
    // What the transport bar notes of the open recording: that it is cut short, that it is silent.
    QString TransportNote(bool silent) const;
    // Asks whether to save unsaved annotations (question names what is about to happen);
    // false when the user cancels or the save fails.
    bool AnnotationsMayGo(const QString& question);
    SessionRecord CurrentSession() const;
    void ApplySession(const SessionRecord& session);
    void ReadSession(const QString& path);
    void OnSessionRead(uint64_t serial, const QString& path, bool ok, const QByteArray& bytes, const QString& reason);
    void RememberSavedAnnotations();

    SingleInstance* instance;
    QWidget* client = nullptr;
    ControlPanel* panel = nullptr;
    ChartView* chart = nullptr;
    std::unique_ptr<VoiceAnalyzer> analyzer;
    QPointer<HelpWindow> help;
    QTimer resizeTimer;
    QPointer<ServerWaitNotice> serverNotice; // a child of the chart
    QAction* settingsAction = nullptr;
    QAction* restoreColoursAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* openRecordingAction = nullptr;
    QAction* recordAction = nullptr;
    QAction* fullScreenAction = nullptr;
    bool maximizedBeforeFullScreen = false;
    TransportBar* transport = nullptr;
    TargetCommands* targetCommands = nullptr; // a child: the Targets menu and its commands
    RecordControl* recordControl = nullptr;
    QPointer<QShortcut> playShortcut; // made with the first recording
    std::unique_ptr<MicRecorder> micRecorder;
    // Where the writer thread's outcome goes; cleared under its lock before the window goes.
    struct RecorderInbox;
    std::shared_ptr<RecorderInbox> recorderInbox;
    uint64_t micRecordingSerial = 0;
    // Where a session file's reader hands its bytes; cleared under its lock before the window
    // goes.
    struct SessionInbox;
    std::shared_ptr<SessionInbox> sessionInbox;
    uint64_t sessionSerial = 0; // the read awaited, 0: none
    uint64_t sessionReads = 0;
    // What the annotations were when last saved or opened, to tell whether they changed.
    std::vector<SessionDrawing> savedDrawings;
    std::vector<VowelTarget> savedTargets;
    bool offerPlayOnFinish = true;
    QString startupRecording;  // given before the analyser existed
    QString silentNote; // what the bar says when the recording cannot be heard
    std::array<QAction*, 5> drawingMenus{};
    bool ready = false;
    bool shutDown = false;
    bool endedBySignal = false;
    // Leaving the maximised state resizes the window once more after the state change.
    bool restoreResizePending = false;
    Qt::WindowStates handledState = Qt::WindowNoState;
    QSize appliedDecoration;
    QPointer<QScreen> appliedScreen;
    QPointer<QScreen> warnedScreen; // the last screen named as too low
};

// The program's main window while it exists, else null.
MainWindow* TheMainWindow();
