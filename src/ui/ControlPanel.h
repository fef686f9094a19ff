#pragma once

#include "annotations/PictureUndo.h"
#include "settings/AppSettings.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class ChartView;
class PutTextDialog;
class QAbstractButton;
class QCheckBox;
class QFontMetrics;
class QLineEdit;
class QPushButton;
class QStyle;
class RescaleWizard;
class UndoEntry;

// The label of a user picture's name button: the name whole when it is shorter than 50
// characters and fits available pixels, otherwise as many leading characters as fit next to
// "..." (at most 46) followed by "...".
QString PictureNameLabel(const QString& name, const QFontMetrics& metrics, int available);
// The file name part of a stored path.
QString PictureFileNamePart(const QString& path);

// The side panel: one row per picture layer (show box, name, colour and, for user pictures,
// the two rescale buttons), saving the combined chart, the mouse and voice drawing tools and
// "Reset sound card". Its controls edit the settings record and ask the chart to refresh;
// colour changes and rescaling are undoable. It opens the rescale wizard and the Put Text
// dialog and is disabled, with the drawing menus greyed, while either is open.
// User-interface thread only.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    // Placed at (8, 8) of mainWindow.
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
    // Opens the rescale wizard for user picture layer 3..5 along axis 0 (X) or 1 (Y).
    void StartRescale(int layer, int axis);
    // Greys or enables the Edit and Help menus, "Settings..." and "Restore default colors".
    void SetDrawingMenusEnabled(bool enable);

    // What undone picture edits call to show themselves (the main window's
    // "Restore default colors" entry uses it too).
    PictureEditHooks EditHooks() const;

    // The open rescale wizard or Put Text dialog, if any.
    RescaleWizard* OpenWizard() const;
    PutTextDialog* OpenPutText() const;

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
    void ResetSoundCard();
    void Recompose();

    void RescaleDone(RescaleWizard* closing, int result);
    void TextPlaced(PutTextDialog* closing, int result, QPoint point);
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
    QPushButton* resetSoundCard = nullptr;
    QStyle* tooltipStyle = nullptr;
};
