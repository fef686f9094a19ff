#pragma once

#include <QEvent>

class SoundCard;

#include <cstdint>

// Posted to the report window (VoiceAnalyzer's own report object) after each complete
// buffer, which passes it to VoiceAnalyzer::OnBufferReport. reportNumber counts the card's full
// buffers from 1 (0: not known), so lateness is measured without wrapping at the ring.
class BufferFilledEvent final : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 0x101);
    BufferFilledEvent(int ringPosition, const SoundCard* card, uint32_t reportNumber = 0)
        : QEvent(EventType), ringPosition(ringPosition), card(card), reportNumber(reportNumber) {}
    const int ringPosition;
    const SoundCard* const card;
    const uint32_t reportNumber;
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
