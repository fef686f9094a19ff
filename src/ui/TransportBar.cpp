#include "ui/TransportBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

// The slider counts milliseconds; keyboard steps are a second and five seconds.
constexpr int SingleStepMs = 1000;
constexpr int PageStepMs = 5000;

QToolButton* MakeToolButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TransportBar::TransportBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transportBar"));
    setAccessibleName(tr("Recording"));
    setAutoFillBackground(true);

    playButton = MakeToolButton(this, QStringLiteral("transportPlay"));
    connect(playButton, &QToolButton::clicked, this, &TransportBar::TogglePlay);

    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("transportPosition"));
    slider->setAccessibleName(tr("Position"));
    slider->setToolTip(tr("Position in the recording"));
    slider->setSingleStep(SingleStepMs);
    slider->setPageStep(PageStepMs);
    connect(slider, &QSlider::valueChanged, this, &TransportBar::OnSliderValue);

    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("transportTime"));
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("transportName"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setMinimumWidth(40);
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("transportNote"));
    noteLabel->setTextFormat(Qt::PlainText);
    noteLabel->hide();

    halfSpeedButton = MakeToolButton(this, QStringLiteral("transportHalfSpeed"));
    halfSpeedButton->setText(QStringLiteral("\u00BD\u00D7"));
    halfSpeedButton->setCheckable(true);
    halfSpeedButton->setToolTip(tr("Play at half speed (the chart shows the sound as it was recorded)"));
    halfSpeedButton->setAccessibleName(tr("Half speed"));
    halfSpeedButton->setAccessibleDescription(halfSpeedButton->toolTip());
    connect(halfSpeedButton, &QToolButton::toggled, this,
            [this](bool on) { emit speedChanged(on ? 0.5 : 1.0); });

    closeButton = MakeToolButton(this, QStringLiteral("transportClose"));
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, closeButton));
    closeButton->setToolTip(tr("Close the recording and go back to the microphone"));
    closeButton->setAccessibleName(tr("Close recording"));
    closeButton->setAccessibleDescription(closeButton->toolTip());
    connect(closeButton, &QToolButton::clicked, this, &TransportBar::closeRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(playButton);
    row->addWidget(slider, 3);
    row->addWidget(timeLabel);
    row->addWidget(halfSpeedButton);
    row->addWidget(nameLabel, 2);
    row->addWidget(noteLabel);
    row->addWidget(closeButton);

    Open(QString(), 0);
}

void TransportBar::Open(const QString& name, int64_t durationMs)
{
    duration = std::max<int64_t>(0, durationMs);
    position = 0;
    playing = false;
    ended = false;
    nameLabel->setText(name);
    nameLabel->setToolTip(name);
    {
        const QSignalBlocker quiet(slider);
        slider->setRange(0, static_cast<int>(std::min<int64_t>(duration, INT_MAX)));
        slider->setValue(0);
    }
    SetNote(QString());
    ShowPlayState();
    ShowTime();
}

void TransportBar::SetPosition(int64_t ms)
{
    position = std::clamp<int64_t>(ms, 0, duration);
    if (position < duration)
        ended = false;
    if (!slider->isSliderDown()) {
        const QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(std::min<int64_t>(position, INT_MAX)));
    }
    ShowTime();
}

void TransportBar::SetPlaying(bool on)
{
    playing = on;
    if (on)
        ended = false;
    ShowPlayState();
}

void TransportBar::SetEnded()
{
    playing = false;
    SetPosition(duration);
    ended = true;
    ShowPlayState();
}

void TransportBar::SetNote(const QString& text)
{
    noteLabel->setText(text);
    noteLabel->setVisible(!text.isEmpty());
}

void TransportBar::SetHalfSpeed(bool on)
{
    const QSignalBlocker quiet(halfSpeedButton);
    halfSpeedButton->setChecked(on);
}

bool TransportBar::HalfSpeed() const
{
    return halfSpeedButton->isChecked();
}

void TransportBar::TogglePlay()
{
    if (playing) {
        SetPlaying(false);
        emit pauseRequested();
        return;
    }
    if (ended) {
        SetPosition(0);
        emit seekRequested(0);
    }
    SetPlaying(true);
    emit playRequested();
}

void TransportBar::OnSliderValue(int value)
{
    position = value;
    ended = false;
    ShowPlayState();
    ShowTime();
    emit seekRequested(value);
}

void TransportBar::ShowPlayState()
{
    QStyle::StandardPixmap icon = QStyle::SP_MediaPlay;
    QString name = tr("Play");
    QString tip = tr("Play (Space)");
    if (playing) {
        icon = QStyle::SP_MediaPause;
        name = tr("Pause");
        tip = tr("Pause (Space)");
    } else if (ended) {
        icon = QStyle::SP_BrowserReload;
        name = tr("Play again");
        tip = tr("Play again from the start (Space)");
    }
    playButton->setIcon(style()->standardIcon(icon, nullptr, playButton));
    // A short name for screen readers; the tooltip, with its key, is the description.
    playButton->setAccessibleName(name);
    playButton->setToolTip(tip);
    playButton->setAccessibleDescription(tip);
}

QString TransportBar::FormatTime(int64_t ms)
{
    const int64_t seconds = std::max<int64_t>(0, ms) / 1000;
    const int64_t h = seconds / 3600;
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString TransportBar::TimeText() const
{
    return FormatTime(position) + QStringLiteral(" / ") + FormatTime(duration);
}

void TransportBar::ShowTime()
{
    timeLabel->setText(TimeText());
}
