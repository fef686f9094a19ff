#include "analysis/Dispatch.h"

#include "analysis/VoiceEngine.h"

void VoiceEngine::UseBaseCopyForTesting(bool base)
{
#if defined(SG_WIDE_VECTORS)
    kernels::wideChoice.store(base ? 0 : -1, std::memory_order_relaxed);
#else
    (void)base;
#endif
}
