#pragma once

#include <QEvent>

class SoundCard;

// Posted by the capture thread to the report window (the main window) after each complete
// buffer; the main window passes ringPosition to VoiceAnalyzer::OnBufferReport.
class BufferFilledEvent final : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 0x101);
    BufferFilledEvent(int ringPosition, const SoundCard* card)
        : QEvent(EventType), ringPosition(ringPosition), card(card) {}
    const int ringPosition;
    const SoundCard* const card;
};

// Posted to the report window when a card stops capturing; errorCode 0 is a normal stop.
// The main window needs to do nothing with it.
class CaptureStoppedEvent final : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 0x100);
    CaptureStoppedEvent(int errorCode, const SoundCard* card)
        : QEvent(EventType), errorCode(errorCode), card(card) {}
    const int errorCode;
    const SoundCard* const card;
};
