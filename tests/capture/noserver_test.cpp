// With no sound server at all.
#include "capture/CaptureErrors.h"
#include "capture/VoiceAnalyzer.h"
#include "settings/AppSettings.h"

#include "CaptureTestSupport.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(NoSoundServer, OpenFromSettingsSaysThereIsNoSoundCard)
{
    PrivatePulseServer::ExportNoServerEnvironment(QDir::tempPath().toStdString() + "/sg-no-pulse");
    EnsureApplication();
    Settings().SoundCardName = "Some Microphone";
    VoiceAnalyzer analyzer(nullptr);
    EXPECT_TRUE(analyzer.GetDeviceNames().empty());
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.OpenFromSettings(done); }).text,
              "This computer has no sound card capable of recording (or a driver is missing).");
    EXPECT_TRUE(analyzer.GetDeviceNames().empty());
    EXPECT_EQ(Settings().SoundCardName, "");
    EXPECT_EQ(analyzer.Card(), nullptr);
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.OpenDevice(-1, done); }).text,
              CaptureErrorText(CaptureNoDevice));
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.ReopenDevice(done); }).text, VoiceAnalyzer::NoCardText);
}

} // namespace
