#include "ui/ReopenSoundCard.h"

#include "capture/VoiceAnalyzer.h"
#include "messages/Messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void ReopenSoundCard(QWidget* owner, VoiceAnalyzer* analyzer)
{
    if (!analyzer)
        return;
    analyzer->ReopenDevice([owned = owner != nullptr, guard = QPointer<QWidget>(owner)](const CaptureOutcome& outcome) {
        if (outcome.Ok() || outcome.Superseded())
            return;
        QWidget* shownOver = owned ? guard.data() : nullptr;
        ShowMessage(shownOver, MsgIconError, QCoreApplication::translate("Messages", "Error"),
                    QCoreApplication::translate("ReopenSoundCard", "Failed to re-open sound card:\n%1")
                        .arg(outcome.text));
    });
}
