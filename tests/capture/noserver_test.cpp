// With no sound server at all.
#include "capture/CaptureErrors.h"
#include "capture/RealtimeScheduling.h"
#include "capture/VoiceAnalyzer.h"
#include "settings/AppSettings.h"

#include "CaptureTestSupport.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <QDir>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

TEST(NoSoundServer, OpenFromSettingsSaysSoAndKeepsTheStoredCard)
{
    // Has to come before the analyser is created, so that its first attempt to connect already
    // sees this environment.
    PrivatePulseServer::ExportNoServerEnvironment(QDir::tempPath().toStdString() + "/sg-no-pulse");
    EnsureApplication();
    // A recognisable name, so the check after the failed open can tell whether it was cleared or
    // replaced.
    Settings().SoundCardName = "Some Microphone";
    VoiceAnalyzer analyzer(nullptr);
    EXPECT_TRUE(analyzer.GetDeviceNames().empty());
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.OpenFromSettings(done); }).text,
              CaptureErrorText(CaptureNoServer));
    EXPECT_TRUE(analyzer.GetDeviceNames().empty());
    EXPECT_EQ(Settings().SoundCardName, "Some Microphone") << "a server out of reach is no reason to forget the card";
    EXPECT_EQ(analyzer.Card(), nullptr);
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.OpenDevice(-1, done); }).text,
              CaptureErrorText(CaptureNoServer));
    // The failed opens left no card, so a re-open reports that instead of the missing server.
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.ReopenDevice(done); }).text, VoiceAnalyzer::NoCardText);
}

// Real-time scheduling is asked for and never required: both ways return, and what they
// say matches the thread's policy afterwards.
TEST(RealtimeScheduling, IsAskedForAndNeverRequired)
{
    EnsureApplication();
    bool direct = false;
    bool brokered = false;
    int policy = -1;
    // A separate thread takes the scheduling change, so the thread running the tests keeps its own
    // policy.
    std::thread worker([&] {
        direct = MakeCurrentThreadRealtime();
        // The broker is asked only after the direct way fails. It gets the kernel's thread id,
        // which must be read inside the worker to name that thread.
        if (!direct)
            brokered = AskBrokerForRealtime(static_cast<long>(syscall(SYS_gettid)));
        sched_param parameters{};
        pthread_getschedparam(pthread_self(), &policy, &parameters);
    });
    worker.join();
    // The reset-on-fork flag can be combined with the policy value, so it is masked out before
    // comparing. A policy still at -1 matches neither outcome.
    EXPECT_EQ(policy & ~SCHED_RESET_ON_FORK, direct || brokered ? SCHED_RR : SCHED_OTHER);
}

} // namespace
