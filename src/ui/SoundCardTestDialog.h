#pragma once

#include "capture/ScopeTracker.h"
#include "analysis/VoiceConsumer.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QPushButton;
class VoiceAnalyzer;

// A desktop volume mixer: a program and its arguments, started without a shell.
struct MixerCommand {
    QString program;
    QStringList arguments;
};

// The modal "Sonagrove: Sound card test": an oscilloscope of the live input, redrawn after
// every captured buffer, with "Open Mixer" and "Reset sound card". From its showing to its end
// it is a scope of the live analysis, which then hears nothing else and analyses nothing.
//
// User-interface thread only.
class SoundCardTestDialog final : public QDialog, public VoiceConsumer {
    Q_OBJECT
public:
    SoundCardTestDialog(QWidget* owner, VoiceAnalyzer& analyzer);
    ~SoundCardTestDialog() override;
    SoundCardTestDialog(const SoundCardTestDialog&) = delete;
    SoundCardTestDialog& operator=(const SoundCardTestDialog&) = delete;

    // Runs the dialog modally over owner and returns when it has ended.
    static void Run(QWidget* owner, VoiceAnalyzer& analyzer);

    // As a scope of the live analysis: the buffer at ringPosition was filled.
    void OnScopeBuffer(int ringPosition) override;

    const ScopeTracker& Tracker() const { return tracker; }
    QWidget* Scope() const { return scope; }

    // The mixers tried by "Open Mixer", in order; the first whose program is found is
    // started. Tests replace the list; an empty list brings back the desktop's mixers.
    static void SetMixerCommands(std::vector<MixerCommand> commands);
    static std::vector<MixerCommand> MixerCommands();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenMixer();
    void ResetSoundCard();

    VoiceAnalyzer& analyzer;
    ScopeTracker tracker;
    QWidget* scope = nullptr;
    QPushButton* mixerButton = nullptr;
    bool consuming = false;
};
