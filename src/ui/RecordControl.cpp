/*
 * Shows the recording state it is given and passes clicks on. A click emits toggled() without
 * changing anything here; the icon, the texts and the time change when the owner calls
 * SetRecording, SetElapsed or SetUnavailable.
 */
#include "ui/RecordControl.h"

#include "ui/TransportBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The usual record sign, a red disc; a square while recording, as a stop sign.
QIcon RecordIcon(bool stop)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before the shape is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd0, 0x20, 0x20));
    if (stop)
        painter.drawRect(QRectF(3, 3, 10, 10));
    else
        painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

} // namespace

RecordControl::RecordControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recordControl"));
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("recordButton"));
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, &RecordControl::toggled);
    elapsed = new QLabel(this);
    elapsed->setObjectName(QStringLiteral("recordElapsed"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(elapsed);
    row->addWidget(button);
    // Run last, since it needs both the button and the label; it gives the control its icon, texts
    // and hidden time.
    SetRecording(false);
}

void RecordControl::SetRecording(bool on)
{
    recording = on;
    button->setIcon(RecordIcon(on));
    button->setAccessibleName(on ? tr("Stop recording") : tr("Record"));
    ShowTip();
    elapsed->setVisible(on);
    // Starts from zero, so the length of the previous recording does not reappear.
    if (on)
        SetElapsed(0);
}

void RecordControl::SetUnavailable(const QString& why)
{
    unavailable = why;
    button->setEnabled(why.isEmpty());
    ShowTip();
}

// The reason for being unavailable goes before the recording texts. It is kept in a member, so a
// later SetRecording does not lose it.
void RecordControl::ShowTip()
{
    if (!unavailable.isEmpty())
        button->setToolTip(unavailable);
    else
        button->setToolTip(recording ? tr("Stop recording and keep the file")
                                     : tr("Record the microphone to a file in your music folder"));
    button->setAccessibleDescription(button->toolTip());
}

void RecordControl::SetElapsed(int64_t ms)
{
    const QString text = TransportBar::FormatTime(ms);
    // Skips the update while the formatted time is the same, so frequent calls cost little.
    if (elapsed->text() != text)
        elapsed->setText(text);
}
