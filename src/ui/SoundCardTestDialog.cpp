#include "ui/SoundCardTestDialog.h"

#include "messages/Messages.h"
#include "ui/Buttons.h"
#include "ui/ScopeTrace.h"
#include "capture/VoiceAnalyzer.h"
#include "ui/ReopenSoundCard.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The oscilloscope control: paints the trace of the dialog's tracker.
class ScopeWidget final : public QWidget {
public:
    ScopeWidget(const ScopeTracker& tracker, QWidget* parent) : QWidget(parent), tracker(tracker)
    {
        setObjectName(QStringLiteral("scope"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawScopeTrace(painter, rect(), tracker);
    }

private:
    const ScopeTracker& tracker;
};

std::vector<MixerCommand>& InstalledMixers()
{
    static std::vector<MixerCommand> commands;
    return commands;
}

// Mixers of the common desktops, the sound server's own first.
std::vector<MixerCommand> DesktopMixers()
{
    return {
        {QStringLiteral("pavucontrol"), {}},
        {QStringLiteral("pavucontrol-qt"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("mate-volume-control"), {}},
        {QStringLiteral("xfce4-mixer"), {}},
    };
}

} // namespace

void SoundCardTestDialog::SetMixerCommands(std::vector<MixerCommand> commands)
{
    InstalledMixers() = std::move(commands);
}

std::vector<MixerCommand> SoundCardTestDialog::MixerCommands()
{
    return InstalledMixers().empty() ? DesktopMixers() : InstalledMixers();
}

SoundCardTestDialog::SoundCardTestDialog(QWidget* owner, VoiceAnalyzer& analyzer)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      analyzer(analyzer), tracker(analyzer.Ring())
{
    setObjectName(QStringLiteral("soundCardTest"));
    setWindowTitle(tr("Sonagrove: Sound card test"));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    const QFontMetrics metrics(font());
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;

    scope = new ScopeWidget(tracker, this);
    scope->setFixedSize(static_cast<int>(149 * unitX), static_cast<int>(68 * unitY));

    auto* hint = new QLabel(tr("The oscilloscope should display moving waveform as you speak to the microphone. "
                               "If it doesn't, check mixer settings."), this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);

    mixerButton = MakePushButton(this, QStringLiteral("openMixer"), tr("Open Mixer"), this,
                                 &SoundCardTestDialog::OpenMixer);
    auto* reset = MakePushButton(this, QStringLiteral("resetCard"), tr("Reset sound card"), this,
                                 &SoundCardTestDialog::ResetSoundCard);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);

    // "Close" and Escape end the dialog with the Cancel code.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mixerButton);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scope, 0, Qt::AlignHCenter);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

SoundCardTestDialog::~SoundCardTestDialog()
{
    // The listeners it silenced hear the sound again.
    analyzer.Live().Remove(this);
}

void SoundCardTestDialog::Run(QWidget* owner, VoiceAnalyzer& analyzer)
{
    SoundCardTestDialog dialog(owner, analyzer);
    dialog.exec();
}

void SoundCardTestDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!consuming) {
        consuming = true;
        analyzer.Live().AddScope(this);
    }
    raise();
    activateWindow();
}

void SoundCardTestDialog::OnScopeBuffer(int ringPosition)
{
    if (tracker.OnScopeBuffer(ringPosition))
        scope->update();
}

void SoundCardTestDialog::OpenMixer()
{
    for (const MixerCommand& mixer : MixerCommands()) {
        const QString program = QStandardPaths::findExecutable(mixer.program);
        if (program.isEmpty())
            continue;
        // Started directly with its argument list: no shell sees the command.
        if (QProcess::startDetached(program, mixer.arguments))
            return;
        break;
    }
    // Name what was looked for, so that the user knows what to install or start by hand.
    QStringList tried;
    for (const MixerCommand& mixer : MixerCommands())
        tried << mixer.program;
    ShowMessage(this, MsgIconError, tr("Error"),
                tr("Failed to launch a mixer (tried %1). Please open your desktop's sound "
                   "settings, or install one of these programs.")
                    .arg(tried.join(QStringLiteral(", "))));
    mixerButton->setEnabled(false);
}

void SoundCardTestDialog::ResetSoundCard()
{
    ReopenSoundCard(this, &analyzer);
}
