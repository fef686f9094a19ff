#pragma once

#include "ui/ServerWaitNotice.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <array>
#include <memory>

class AboutDialog;
class ChartView;
class ControlPanel;
class HelpWindow;
class QAction;
class QScreen;
class SingleInstance;
class VoiceAnalyzer;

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
    // The settings dialog at page 0 ("Miscellaneous") or 1 ("Frequency ranges").
    void OpenSettings(int page);

    // Ends the program's objects in order and saves the settings, saying why when they could
    // not be saved; runs once, on close or at destruction.
    void Shutdown();
    bool IsShutDown() const { return shutDown; }
    // Closes as General > Exit does, for a signal that ends the session: what cannot be
    // asked or shown then goes to standard error.
    void CloseForSignal();

    ControlPanel* Panel() const { return panel; }
    ChartView* Chart() const { return chart; }
    VoiceAnalyzer* Analyzer() const { return analyzer.get(); }
    HelpWindow* Help() const;
    bool RelayoutPending() const { return resizeTimer.isActive(); }
    QAction* SettingsAction() const { return settingsAction; }
    QAction* UndoAction() const { return undoAction; }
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

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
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
    std::array<QAction*, 4> drawingMenus{};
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
