// The microphone's recorder: the file it leaves, its name, and what is kept when writing fails.
#include "capture/MicRecorder.h"
#include "core/Frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<int16_t> Ramp(size_t count, int16_t from = 0)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(from + static_cast<int>(i * 7 % 20011) - 10000);
    return samples;
}

struct WavContents {
    bool readable = false;
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<int16_t> samples;
};

WavContents ReadWav(const QString& path)
{
    WavContents got;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return got;
    got.readable = true;
    got.rate = info.samplerate;
    got.channels = info.channels;
    got.format = info.format;
    got.samples.resize(static_cast<size_t>(info.frames));
    got.samples.resize(static_cast<size_t>(sf_read_short(file, got.samples.data(), info.frames)));
    sf_close(file);
    return got;
}

// The size the RIFF header declares for the data chunk against what the file holds.
bool HeaderMatchesFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF"))
        return false;
    auto u32 = [&](qsizetype at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    if (u32(4) + 8 != static_cast<uint32_t>(bytes.size()) && u32(4) + 9 != static_cast<uint32_t>(bytes.size()))
        return false;
    const qsizetype data = bytes.indexOf("data", 12);
    return data > 0 && u32(data + 4) <= static_cast<uint32_t>(bytes.size() - data - 8) &&
           static_cast<uint32_t>(bytes.size() - data - 8) - u32(data + 4) <= 1;
}

// The outcome of one recording, waited for.
class Outcomes {
public:
    MicRecorder::FinishedHandler Handler()
    {
        return [this](const MicRecorder::Outcome& outcome) {
            std::lock_guard<std::mutex> hold(lock);
            got = outcome;
            arrived.notify_all();
        };
    }
    std::optional<MicRecorder::Outcome> Wait(int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> hold(lock);
        arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return got.has_value(); });
        return got;
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::optional<MicRecorder::Outcome> got;
};

void Feed(MicRecorder& recorder, const std::vector<int16_t>& samples)
{
    for (size_t at = 0; at < samples.size(); at += BufferSamples)
        recorder.Append(samples.data() + at, static_cast<int>(std::min<size_t>(BufferSamples, samples.size() - at)));
}

} // namespace

TEST(MicRecorder, WritesWhatWasFedAsElevenKilohertzMonoSixteenBit)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Music/Sonagrove")); // made by the recorder
    const std::vector<int16_t> fed = Ramp(25 * BufferSamples + 100);
    Outcomes outcomes;
    MicRecorder recorder;
    recorder.Start(folder, QStringLiteral("Sonagrove 2026-12-31 21-40-05"), outcomes.Handler());
    EXPECT_TRUE(recorder.Recording());
    Feed(recorder, fed);
    EXPECT_EQ(recorder.FramesAppended(), static_cast<int64_t>(fed.size()));
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
    const auto outcome = outcomes.Wait();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Ok()) << outcome->error.toStdString();
    EXPECT_EQ(outcome->path, QDir(folder).filePath(QStringLiteral("Sonagrove 2026-12-31 21-40-05.wav")));
    EXPECT_EQ(outcome->frames, static_cast<int64_t>(fed.size()));
    EXPECT_FALSE(QFileInfo::exists(outcome->path + QStringLiteral(".part")));
    const WavContents wav = ReadWav(outcome->path);
    ASSERT_TRUE(wav.readable);
    EXPECT_EQ(wav.rate, SampleRate);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.samples, fed);
    EXPECT_TRUE(HeaderMatchesFile(outcome->path));
}

TEST(MicRecorder, NamesAreDatedAndNeverReplaceAFile)
{
    EXPECT_EQ(MicRecorder::NameFor(QDateTime(QDate(2026, 12, 31), QTime(21, 40, 5))),
              QStringLiteral("Sonagrove 2026-12-31 21-40-05"));
    EXPECT_TRUE(MicRecorder::DefaultFolder().endsWith(QStringLiteral("/Sonagrove")));

    QTemporaryDir folder;
    QFile existing(folder.filePath(QStringLiteral("take.wav")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    Outcomes outcomes;
    MicRecorder recorder;
    recorder.Start(folder.path(), QStringLiteral("take"), outcomes.Handler());
    Feed(recorder, Ramp(500));
    ASSERT_TRUE(recorder.Finish(10000));
    const auto outcome = outcomes.Wait();
    ASSERT_TRUE(outcome && outcome->Ok());
    EXPECT_EQ(QFileInfo(outcome->path).fileName(), QStringLiteral("take (2).wav"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
}

// A file that takes the name while the recording runs is not replaced either.
TEST(MicRecorder, AFileThatAppearsMeanwhileIsKept)
{
    QTemporaryDir folder;
    Outcomes outcomes;
    MicRecorder recorder;
    recorder.Start(folder.path(), QStringLiteral("take"), outcomes.Handler());
    Feed(recorder, Ramp(500));
    const QString part = folder.filePath(QStringLiteral("take.wav.part"));
    for (int i = 0; i < 1000 && !QFileInfo::exists(part); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFileInfo::exists(part));
    QFile other(folder.filePath(QStringLiteral("take.wav")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    other.close();
    ASSERT_TRUE(recorder.Finish(10000));
    const auto outcome = outcomes.Wait();
    ASSERT_TRUE(outcome && outcome->Ok());
    EXPECT_EQ(QFileInfo(outcome->path).fileName(), QStringLiteral("take (2).wav"));
    EXPECT_EQ(ReadWav(outcome->path).samples, Ramp(500));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
}

// The program ends while recording: the file is finished, as a stop would finish it.
TEST(MicRecorder, DestroyingFinishesTheFile)
{
    QTemporaryDir folder;
    Outcomes outcomes;
    const std::vector<int16_t> fed = Ramp(3 * BufferSamples);
    {
        MicRecorder recorder;
        recorder.Start(folder.path(), QStringLiteral("quit"), outcomes.Handler());
        Feed(recorder, fed);
    }
    const auto outcome = outcomes.Wait(0);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Ok());
    EXPECT_EQ(ReadWav(outcome->path).samples, fed);
}

// A folder that cannot take the file: the outcome says why and names it, and no file is left.
void ExpectRefusedFolder(const QString& folder)
{
    Outcomes outcomes;
    MicRecorder recorder;
    recorder.Start(folder, QStringLiteral("take"), outcomes.Handler());
    Feed(recorder, Ramp(2000));
    const auto outcome = outcomes.Wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->Ok());
    EXPECT_TRUE(outcome->error.contains(QDir::toNativeSeparators(folder))) << outcome->error.toStdString();
    EXPECT_TRUE(outcome->path.isEmpty());
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
}

TEST(MicRecorder, AFileWhereTheFolderShouldBeIsRefused)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Sonagrove"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ExpectRefusedFolder(folder);
}

TEST(MicRecorder, AReadOnlyFolderIsRefused)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Sonagrove"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray name = QFile::encodeName(folder);
    ASSERT_EQ(::chmod(name.constData(), 0555), 0);
    if (::access(name.constData(), W_OK) == 0) {
        ::chmod(name.constData(), 0755);
        GTEST_SKIP() << "permissions do not stop this user's writes (the superuser)";
    }
    ExpectRefusedFolder(folder);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    ::chmod(name.constData(), 0755);
}

// A full disk, as a file size limit in a child process: the recording ends by itself, the
// outcome says why, and what was written is a valid file under the final name.
TEST(MicRecorder, AFullDiskKeepsWhatWasRecorded)
{
    QTemporaryDir folder;
    const std::vector<int16_t> fed = Ramp(40 * BufferSamples);
    constexpr rlim_t Limit = 32 * 1024;
    const QString path = folder.filePath(QStringLiteral("full.wav"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Beyond the limit a write fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{Limit, Limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Outcomes outcomes;
        MicRecorder recorder;
        recorder.Start(folder.path(), QStringLiteral("full"), outcomes.Handler());
        Feed(recorder, fed);
        const auto outcome = outcomes.Wait(20000);
        const QByteArray report = !outcome ? QByteArray("no outcome")
                                           : (outcome->Ok() ? QByteArray("ok") : outcome->error.toUtf8());
        (void)!::write(pipeEnds[1], report.constData(), static_cast<size_t>(report.size()));
        ::close(pipeEnds[1]);
        recorder.Stop();
        ::_exit(outcome && !outcome->Ok() && outcome->path == path ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << report.toStdString();
    EXPECT_TRUE(report.contains("full.wav")) << report.toStdString();
    std::printf("the child's outcome: %s\n", report.constData());

    const WavContents wav = ReadWav(path);
    ASSERT_TRUE(wav.readable);
    EXPECT_TRUE(HeaderMatchesFile(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".part")));
    // Nearly the whole limit is sound, and it is the start of what was fed.
    EXPECT_GT(wav.samples.size(), (Limit - 1024) / 2);
    ASSERT_LE(wav.samples.size(), fed.size());
    EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), fed.begin()));
}

// Deleted while recording (the file, or its folder with it): nothing can be kept, so the
// recording ends at once and says so, naming no file. A moved folder keeps the file, and
// the outcome names where it went.
TEST(MicRecorder, AFileGoneWhileRecordingIsToldAsItIs)
{
    enum class Fate { FileDeleted, FolderDeleted, FolderMoved };
    for (const Fate fate : {Fate::FileDeleted, Fate::FolderDeleted, Fate::FolderMoved}) {
        SCOPED_TRACE(static_cast<int>(fate));
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Sonagrove"));
        const QString part = QDir(folder).filePath(QStringLiteral("take.wav.part"));
        Outcomes outcomes;
        MicRecorder recorder;
        recorder.Start(folder, QStringLiteral("take"), outcomes.Handler());
        Feed(recorder, Ramp(500));
        for (int i = 0; i < 1000 && QFileInfo(part).size() <= 44; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(QFileInfo(part).size(), 44);
        const QString moved = home.filePath(QStringLiteral("Elsewhere"));
        if (fate == Fate::FileDeleted)
            ASSERT_TRUE(QFile::remove(part));
        else if (fate == Fate::FolderDeleted)
            ASSERT_TRUE(QDir(folder).removeRecursively());
        else
            ASSERT_TRUE(QDir().rename(folder, moved));
        Feed(recorder, Ramp(500, 500));
        if (fate != Fate::FolderMoved) {
            // Without a stop.
            const auto outcome = outcomes.Wait();
            ASSERT_TRUE(outcome);
            EXPECT_TRUE(outcome->path.isEmpty()) << outcome->path.toStdString();
            EXPECT_TRUE(outcome->error.contains(QStringLiteral("deleted"))) << outcome->error.toStdString();
            EXPECT_TRUE(outcome->error.contains(QDir::toNativeSeparators(part))) << outcome->error.toStdString();
            continue;
        }
        ASSERT_TRUE(recorder.Finish(10000));
        const auto outcome = outcomes.Wait();
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->Ok());
        EXPECT_EQ(outcome->path, QDir(moved).filePath(QStringLiteral("take.wav.part")));
        std::vector<int16_t> both = Ramp(500);
        const std::vector<int16_t> second = Ramp(500, 500);
        both.insert(both.end(), second.begin(), second.end());
        EXPECT_EQ(ReadWav(outcome->path).samples, both);
    }
}
