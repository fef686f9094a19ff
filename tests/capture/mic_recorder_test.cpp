// The microphone's recorder: the file it leaves, its name, and what is kept when writing fails.
#include "capture/LeftoverRecordings.h"
#include "capture/MicRecorder.h"
#include "core/Frame.h"
#include "support/FifoWatch.h"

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

namespace {

const QString LeftName = QStringLiteral("Sonagrove 2026-12-31 21-40-05");

// A ".part" as the recorder leaves it, with `samples`; the header's sizes as written.
QString WritePart(const QString& folder, const std::vector<int16_t>& samples, const QString& name = LeftName,
                  int rate = SampleRate, int channels = 1)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".wav.part"));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

// The header's RIFF and data sizes set to `riff` and `data`.
void SetSizes(const QString& path, uint32_t riff, uint32_t data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray head = file.read(64);
    const auto put = [&](qint64 at, uint32_t v) {
        file.seek(at);
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        file.write(bytes, 4);
    };
    put(4, riff);
    put(head.indexOf("data") + 4, data);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A ".part" whose writer is gone becomes the ".wav" it would have become, its header's
// sizes set to what it holds (a crash may leave them behind), and never over another file.
TEST(LeftoverRecordings, AnUnlockedPartIsFinishedWithItsHeaderFixed)
{
    const std::vector<int16_t> fed = Ramp(3 * BufferSamples);
    enum class Header { AsWritten, Stale, StaleAndHalfASample, Streamed };
    const struct {
        const char* what;
        Header header;
        bool taken; // a file has the name already
    } cases[] = {
        {"as written", Header::AsWritten, false},
        {"stale sizes", Header::Stale, false},
        {"half a sample more", Header::StaleAndHalfASample, false},
        {"sizes never written", Header::Streamed, false},
        {"name taken", Header::AsWritten, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString part = WritePart(folder.path(), fed);
        ASSERT_FALSE(part.isEmpty());
        if (c.header == Header::Stale || c.header == Header::StaleAndHalfASample)
            SetSizes(part, 36 + 2 * BufferSamples, 2 * BufferSamples);
        if (c.header == Header::Streamed)
            SetSizes(part, 0xFFFFFFFF, 0xFFFFFFFF);
        if (c.header == Header::StaleAndHalfASample) {
            QFile file(part);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("\x01", 1);
        }
        const QString wav = QDir(folder.path()).filePath(LeftName + QStringLiteral(".wav"));
        if (c.taken) {
            QFile other(wav);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("someone else's");
        }
        const std::vector<LeftoverRecording> found = FinishLeftoverRecordings(folder.path());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found[0].error.isEmpty()) << found[0].error.toStdString();
        const QString expected = c.taken ? QDir(folder.path()).filePath(LeftName + QStringLiteral(" (2).wav")) : wav;
        EXPECT_EQ(found[0].path, expected);
        EXPECT_NEAR(found[0].seconds, 3.0 * BufferSamples / SampleRate, 1e-9);
        EXPECT_FALSE(QFileInfo::exists(part));
        EXPECT_TRUE(HeaderMatchesFile(expected));
        EXPECT_EQ(QFileInfo(expected).size(), 44 + 2 * static_cast<qint64>(fed.size()));
        EXPECT_EQ(ReadWav(expected).samples, fed);
        if (c.taken) {
            EXPECT_EQ(Contents(wav), QByteArray("someone else's"));
        }
        // Once finished, nothing is left to find.
        EXPECT_TRUE(FinishLeftoverRecordings(folder.path()).empty());
    }
}

// What is not a leftover of the recorder's is left exactly as it is: a file of another
// name or format, one with no header yet, a link, a FIFO (never opened).
TEST(LeftoverRecordings, AnythingElseIsLeftAlone)
{
    QTemporaryDir folder;
    const std::vector<int16_t> fed = Ramp(2 * BufferSamples);
    QStringList paths;
    paths << WritePart(folder.path(), fed, QStringLiteral("download"));
    paths << WritePart(folder.path(), fed, QStringLiteral("Sonagrove 2026-12-31 21-40-06"), 44100, 2);
    QFile empty(QDir(folder.path()).filePath(QStringLiteral("Sonagrove 2026-12-31 21-40-07.wav.part")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    paths << empty.fileName();
    QTemporaryDir elsewhere;
    const QString target = WritePart(elsewhere.path(), fed);
    const QString link = QDir(folder.path()).filePath(QStringLiteral("Sonagrove 2026-12-31 21-40-08.wav.part"));
    ASSERT_TRUE(QFile::link(target, link));
    paths << link;
    const QString fifo = QDir(folder.path()).filePath(QStringLiteral("Sonagrove 2026-12-31 21-40-09.wav.part"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    paths << fifo;
    const FifoWatch watch(fifo);

    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::vector<QByteArray> contents;
    for (const QString& p : paths.mid(0, 3))
        contents.push_back(Contents(p));
    EXPECT_TRUE(FinishLeftoverRecordings(folder.path()).empty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Contents(paths[i]), contents[static_cast<size_t>(i)]) << paths[i].toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(watch.Opened());
}

// A recording in progress, here or in another process, is never touched; once its writer
// is killed, what it wrote is finished.
TEST(LeftoverRecordings, ARecordingInProgressIsLeftToItsWriter)
{
    QTemporaryDir folder;
    const std::vector<int16_t> fed = Ramp(4 * BufferSamples);
    const QString part = QDir(folder.path()).filePath(LeftName + QStringLiteral(".wav.part"));
    {
        Outcomes outcomes;
        MicRecorder recorder;
        recorder.Start(folder.path(), LeftName, outcomes.Handler());
        Feed(recorder, fed);
        for (int i = 0; i < 1000 && QFileInfo(part).size() < 44 + 2 * static_cast<qint64>(fed.size()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(FinishLeftoverRecordings(folder.path()).empty());
        EXPECT_TRUE(QFileInfo::exists(part));
        ASSERT_TRUE(recorder.Finish(10000));
        const auto outcome = outcomes.Wait();
        ASSERT_TRUE(outcome && outcome->Ok());
        EXPECT_EQ(ReadWav(outcome->path).samples, fed);
        ASSERT_TRUE(QFile::remove(outcome->path));
    }

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        MicRecorder recorder;
        recorder.Start(folder.path(), LeftName, {});
        Feed(recorder, fed);
        while (QFileInfo(part).size() < 44 + 2 * static_cast<qint64>(fed.size()))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        (void)!::write(ready[1], "r", 1);
        for (;;)
            ::pause(); // killed while recording
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) {
        EXPECT_TRUE(FinishLeftoverRecordings(folder.path()).empty());
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started);
    EXPECT_TRUE(QFileInfo::exists(part));

    const std::vector<LeftoverRecording> found = FinishLeftoverRecordings(folder.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].error.isEmpty()) << found[0].error.toStdString();
    EXPECT_EQ(found[0].path, QDir(folder.path()).filePath(LeftName + QStringLiteral(".wav")));
    EXPECT_EQ(ReadWav(found[0].path).samples, fed);
    EXPECT_TRUE(HeaderMatchesFile(found[0].path));
}
