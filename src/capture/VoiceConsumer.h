#pragma once

struct VoiceResult;

// Receives what the analyser delivers for each reported buffer, synchronously on the
// user-interface thread. A result must be copied before returning: the next frame
// overwrites it.
class VoiceConsumer {
public:
    virtual ~VoiceConsumer() = default;
    // Consumer mode 2 (analysis).
    virtual void OnVoiceResult(const VoiceResult& result) { (void)result; }
    // Consumer mode 1 (sound card test): the ring position of the buffer just filled.
    virtual void OnScopeBuffer(int ringPosition) { (void)ringPosition; }
};
