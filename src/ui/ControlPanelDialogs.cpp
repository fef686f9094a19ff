// The panel's two dialogs, the rescale wizard and Put Text: opening them, what they report
// when they close, and the panel suspended while either is open.
#include "ui/ControlPanel.h"

#include "annotations/UndoStack.h"
#include "chart/ChartView.h"
#include "messages/Messages.h"
#include "ui/PutTextDialog.h"
#include "ui/RescaleWizard.h"
#include "ui/TextEntryDialog.h"

#include <QCheckBox>
#include <QPushButton>

ControlPanel::~ControlPanel()
{
    // The dialogs refer to the chart and report to this panel: they go first, without
    // reporting.
    if (wizard) {
        wizard->disconnect(this);
        delete wizard.data();
    }
    if (putText) {
        putText->disconnect(this);
        delete putText.data();
    }
}

RescaleWizard* ControlPanel::OpenWizard() const
{
    return wizard.data();
}

PutTextDialog* ControlPanel::OpenPutText() const
{
    return putText.data();
}

void ControlPanel::StartRescale(int layer, CalibrationAxis axis)
{
    const int k = layer - UserPicture1;
    if (k < 0 || k >= UserPictureCount) {
        ShowInternalError(InternalError::UserPictureIndex);
        return;
    }
    AppSettings& s = Settings();
    if (s.UserPicFile[k].empty()) {
        ShowInternalError(InternalError::UserPictureIndex);
        ShowPictureName(k);
        return;
    }
    // The buttons are disabled while the picture is missing; a click that came first is told.
    if (PictureMissing(k)) {
        ShowPictureName(k);
        ReportMissing(k);
        return;
    }
    if (wizard || putText || !chart)
        return;
    pendingUndo = std::make_unique<PictureRectUndo>(k, s.PicScale[k], EditHooks());
    if (!s.ShowPicture[layer]) {
        s.ShowPicture[layer] = true;
        rows[layer].show->setChecked(true);
    }
    auto* dialog = new RescaleWizard(window(), chart, axis, k);
    wizard = dialog;
    connect(dialog, &RescaleWizard::RescaleDone, this,
            [this, dialog](int result) { OnRescaleEnded(dialog, result); });
    Suspend();
    dialog->show();
}

void ControlPanel::OnRescaleEnded(RescaleWizard* closing, int result)
{
    if (closing != wizard.data())
        ShowInternalError(InternalError::StaleRescaleWizard);
    wizard = nullptr;
    Resume();
    if (result == 1 && pendingUndo) {
        AppUndoStack().PushUndo(std::move(pendingUndo));
        Recompose();
    }
    pendingUndo.reset();
    RestoreFocus();
}

void ControlPanel::PutTextClicked()
{
    if (wizard || putText || !chart)
        return;
    auto* dialog = new PutTextDialog(window(), chart);
    putText = dialog;
    // The entry box is run once the click that placed the text has been handled.
    connect(dialog, &PutTextDialog::TextPlaced, this,
            [this, dialog](int result, QPoint point) { OnPlacementEnded(dialog, result, point); },
            Qt::QueuedConnection);
    Suspend();
    dialog->show();
}

void ControlPanel::OnPlacementEnded(PutTextDialog* closing, int result, QPoint point)
{
    if (closing != putText.data() && putText)
        ShowInternalError(InternalError::StalePutTextDialog);
    putText = nullptr;
    Resume();
    if (result == 1 && chart) {
        auto* entry = new TextEntryDialog(chart, point);
        connect(entry, &TextEntryDialog::Closed, this, &ControlPanel::RestoreFocus);
        entry->Open();
        return;
    }
    RestoreFocus();
}

void ControlPanel::RestoreFocus()
{
    if (focusBeforeSuspend && focusBeforeSuspend->isEnabled())
        focusBeforeSuspend->setFocus();
    else
        drawShow->setFocus();
}

void ControlPanel::Suspend()
{
    QWidget* focused = focusWidget();
    focusBeforeSuspend = focused && isAncestorOf(focused) ? focused : nullptr;
    setEnabled(false);
    emit drawingMenusEnabled(false);
}

void ControlPanel::Resume()
{
    setEnabled(true);
    emit drawingMenusEnabled(true);
}
