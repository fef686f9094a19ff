#pragma once

#include "annotations/PictureUndo.h"
#include "core/Calibration.h"
#include "settings/AppSettings.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class ChartView;
class PutTextDialog;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStyle;
class RescaleWizard;
class UndoEntry;

// The side panel: one row per picture layer (show box, name, colour and, for user pictures,
// the two rescale buttons), saving the combined chart, the mouse and voice drawing tools and
// "Reset sound card". Its controls edit the settings record and ask the chart to refresh;
// colour changes and rescaling are undoable. It opens the rescale wizard and the Put Text
// dialog and is disabled, asking for the drawing menus to be greyed, while either is open.
// User-interface thread only.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    // The panel sits at (Margin, Margin) of the main window's client area, with as much
    // free on each side.
    static constexpr int Margin = 8;

    explicit ControlPanel(QWidget* mainWindow);
    ~ControlPanel() override;
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    // Once the chart exists: its pictures may have been dropped while loading, so the user
    // rows are brought up to date.
    void AttachChart(ChartView* chart);
    ChartView* Chart() const { return chart.data(); }

    // Repaints a layer's colour button (0..7) from the settings.
    void RefreshColourButton(int layer);
    // Brings user picture row k (0..2) up to date with its file name, marked while the
    // picture is missing.
    void ShowPictureName(int k);
    // Every row and drawing control again from the settings (after a session replaced them).
    void ShowSettings() { InitialiseState(); }
    // Opens the rescale wizard for user picture layer 3..5 along axis.
    void StartRescale(int layer, CalibrationAxis axis);

    // What undone picture edits call to show themselves (the main window's
    // "Restore default colors" entry uses it too).
    PictureEditHooks EditHooks() const;

    // The open rescale wizard or Put Text dialog, if any.
    RescaleWizard* OpenWizard() const;
    PutTextDialog* OpenPutText() const;

    // The capture button shows whether a vowel is being captured.
    void SetCapturing(bool on);
    bool Capturing() const;

signals:
    // The capture button was pressed: start or stop capturing a vowel.
    void captureVowelClicked();
    // The panel is suspended (false) while the rescale wizard or the Put Text dialog is open,
    // and resumed (true) after: the window's Edit and Help menus, "Settings..." and
    // "Restore default colors" should follow, as they would edit what the dialog works on.
    void drawingMenusEnabled(bool enable);
    // "Reset sound card" was pressed: the owner of the sound re-opens the card.
    void resetSoundCardClicked();

private:
    struct Row {
        QCheckBox* show = nullptr;
        QWidget* name = nullptr;
        QPushButton* colour = nullptr;
        QPushButton* rescaleX = nullptr;
        QPushButton* rescaleY = nullptr;
    };

    void BuildPictures(class QGridLayout* grid);
    void BuildDrawing(class QGridLayout* grid);
    void AssignIcons();
    void InitialiseState();
    void EnableDrawingGroup(bool enable);

    void ShowClicked(int layer, bool checked);
    void ChangeColour(int layer);
    void LoadUserPicture(int k);
    bool PictureMissing(int k) const;
    void ReportMissing(int k);
    void SaveCombined();
    void SaveDrawings();
    void DrawColourClicked();
    void DrawShowClicked(bool checked);
    void VoxClicked();
    void VoiceDrawClicked();
    void PutTextClicked();
    void Recompose();

    void OnRescaleEnded(RescaleWizard* closing, int result);
    void OnPlacementEnded(PutTextDialog* closing, int result, QPoint point);
    void Suspend();
    void Resume();
    void RestoreFocus();

    QPointer<ChartView> chart;
    std::unique_ptr<UndoEntry> pendingUndo;
    QPointer<RescaleWizard> wizard;
    QPointer<PutTextDialog> putText;
    QPointer<QWidget> focusBeforeSuspend;

    std::array<Row, PictureLayerCount> rows;
    QPushButton* saveCombined = nullptr;
    QPushButton* drawShow = nullptr;
    QPushButton* drawEnable = nullptr;
    QPushButton* drawColour = nullptr;
    QPushButton* drawText = nullptr;
    QPushButton* drawSave = nullptr;
    QPushButton* voiceMark = nullptr;
    QPushButton* voiceDraw = nullptr;
    QPushButton* clearColour = nullptr;
    QPushButton* clearAll = nullptr;
    QPushButton* captureVowel = nullptr;
    QPushButton* resetSoundCard = nullptr;
    QStyle* tooltipStyle = nullptr;
};
