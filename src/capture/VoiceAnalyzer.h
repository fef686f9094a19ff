#pragma once

#include "analysis/VoiceEngine.h"
#include "analysis/VoiceResult.h"
#include "capture/CaptureBackend.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;
class SoundCard;
class VoiceConsumer;

// Where buffer reports go (SetConsumer).
enum ConsumerModes : int {
    ConsumerNone = 0,     // reports are dropped
    ConsumerScope = 1,    // the sound card test's oscilloscope gets the ring position
    ConsumerAnalysis = 2, // each report is analysed and the result delivered
};

// The one object the program talks to for capture and analysis: it owns the sample ring,
// the open sound card, the analysis engine and the latest result.
//
// User-interface thread only. The capture thread writes into Ring() and posts a
// BufferFilledEvent per full buffer to the report window, whose event() must pass the
// position to OnBufferReport.
//
// The operations that return a QString return an empty (null) text on success, or the
// error text, also kept in ErrorText().
class VoiceAnalyzer {
public:
    // The name of the system's default input in the device list; device id -1.
    static constexpr const char* AutoSelectName = "Auto-select (Wave Mapper)";
    static constexpr const char* NoCardText = "No card was opened";
    static constexpr const char* NoDeviceText =
        "This computer has no sound card capable of recording (or a driver is missing).";
    // RememberedDevice() when no card was open.
    static constexpr int NoDevice = -2;

    // reportWindow receives the capture reports (the main window). backend null means Qt
    // Multimedia. The first analyser created becomes Instance() until it is destroyed.
    explicit VoiceAnalyzer(QObject* reportWindow, std::unique_ptr<CaptureBackend> backend = nullptr);
    ~VoiceAnalyzer(); // closes the card
    VoiceAnalyzer(const VoiceAnalyzer&) = delete;
    VoiceAnalyzer& operator=(const VoiceAnalyzer&) = delete;

    // The program's analyser, or null early in start-up and late in shutdown.
    static VoiceAnalyzer* Instance();

    // The capture devices' names in id order (UTF-8, at most 31 characters), as listed the
    // first time this is called; the list stops before the first device without a name.
    // The settings dialog shows them followed by AutoSelectName (id -1).
    const std::vector<std::string>& GetDeviceNames();

    // Opens device id (-1 for the system's default) and starts capture into the ring. A
    // card already open for that id is left running.
    QString OpenDevice(int id);
    // Opens the device named in Settings().SoundCardName, else the first device, and
    // updates the stored name.
    QString OpenFromSettings();
    // Closes the open card and opens the same device again ("No card was opened" without).
    QString ReopenDevice();
    QString CloseDevice();
    // Remembers the open card's device id (NoDevice when none) for RestoreDevice.
    void RememberDevice();
    QString RestoreDevice();

    // mode is a ConsumerModes value; consumer is not owned and must outlive its use.
    void SetConsumer(int mode, VoiceConsumer* consumer);
    // A full buffer at ringPosition (0 to 11) was reported. Dispatches by ConsumerMode(). A
    // report that arrives so late that the writer has reached its frame again (more than
    // eight buffer periods) is dropped: its samples are no longer the frame it names.
    void OnBufferReport(int ringPosition);
    // Analyses the frame ending with ring buffer bufferIndex into Result(); always true.
    bool AnalyseFrame(int bufferIndex);

    // The capture error of the open card (a CaptureError; 0 when none or no card). An
    // error while capturing stops the capture and stays here until the card is re-opened.
    int LastError() const;
    QString LastErrorText() const;
    // The text of the last failed operation ("No error" before any).
    const QString& ErrorText() const { return errorText; }

    const int16_t* Ring() const { return ring.data(); }
    const VoiceResult& Result() const { return result; }
    int ConsumerMode() const { return consumerMode; }
    VoiceConsumer* Consumer() const { return consumer; }
    int RememberedDevice() const { return rememberedDevice; }
    // The open card, or null.
    const SoundCard* Card() const { return card.get(); }
    QObject* ReportWindow() const { return reportWindow; }

private:
    const QString& SetErrorText(const QString& text);
    const QString& SetErrorCode(int code);

    std::unique_ptr<CaptureBackend> backend;
    QObject* reportWindow;
    std::array<int16_t, RingSamples> ring{};
    std::array<int16_t*, RingBuffers> ringBuffers{};
    std::unique_ptr<SoundCard> card;
    bool haveDeviceNames = false;
    std::vector<std::string> deviceNames;
    int rememberedDevice = NoDevice;
    QString errorText = QStringLiteral("No error");
    int consumerMode = ConsumerNone;
    VoiceConsumer* consumer = nullptr;
    VoiceEngine engine;
    VoiceResult result{};
};

// Closes the open card and opens the same device again; on failure shows "Failed to
// re-open sound card:" with the reason, owned by owner, and returns false. True when there
// is no analyser.
bool ReopenSoundCard(QWidget* owner);
