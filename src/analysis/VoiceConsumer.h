#pragma once

struct VoiceResult;

// A listener of the live sound (LiveAnalysis), called synchronously on the user-interface
// thread. A result must be copied before returning: the next frame overwrites it.
class VoiceConsumer {
public:
    virtual ~VoiceConsumer() = default;
    // An analysed frame (a listener added with AddListener).
    virtual void OnVoiceResult(const VoiceResult& result) { (void)result; }
    // The ring position of the buffer just filled (a scope added with AddScope).
    virtual void OnScopeBuffer(int ringPosition) { (void)ringPosition; }
};
