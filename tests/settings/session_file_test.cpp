#include "settings/SessionFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

SessionRecord Sample()
{
    SessionRecord s;
    s.viewArea = {2800, 250, 600, 1000};
    s.showPicture = {true, false, true, true, false, false, true, false};
    s.picColour = DefaultPicColours;
    s.picColour[UserPicture1] = ORIGINAL_COLOURS;
    s.picColour[1] = MakeColour(0x12, 0xAB, 0xEF);
    s.userPicFile[0] = "/home/ana/Pictures/chart é.png";
    s.picScale[0] = {2500, 200, 700, 750};
    s.picScale[1] = {700, 750, 2500, 200};
    s.picScale[2] = {100, 100, 200, 200};
    s.drawings = {
        {SessionDrawing::Kind::Stroke, MakeColour(255, 140, 0), {{2000, 300}, {1990, 310}, {-40, 12000}}, {}},
        {SessionDrawing::Kind::Mark, MakeColour(0, 0, 255), {{1500, 500}}, {}},
        {SessionDrawing::Kind::VoiceStroke, MakeColour(0, 0, 255), {{1500, 500}, {1400, 520}}, {}},
        {SessionDrawing::Kind::Text, 0, {{1200, 650}}, "œuf, \"egg\""},
    };
    s.targets = {{"beet", VowelTarget::Kind::Target, 281.37, 2250.125, 12.5, 80.25, 0.3125, 14, 3},
                 {"bit", VowelTarget::Kind::Attempt, 410, 1900, 0, 0, 0, 1}};
    return s;
}

QByteArray Edited(const char* key, const QJsonValue& value)
{
    QJsonObject root = QJsonDocument::fromJson(SessionToJson(Sample())).object();
    root.insert(QLatin1String(key), value);
    return QJsonDocument(root).toJson();
}

} // namespace

TEST(SessionFile, ComesBackExactlyAsItWasSaved)
{
    const SessionRecord saved = Sample();
    QString error;
    const auto opened = SessionFromJson(SessionToJson(saved), &error);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(*opened, saved);
    // Its text names the format and the version, for a later reader and for people.
    const QJsonObject root = QJsonDocument::fromJson(SessionToJson(saved)).object();
    EXPECT_EQ(root.value("format").toString(), "sonagrove-session");
    EXPECT_EQ(root.value("version").toInt(), 1);
}

// A session saved before the frames captured were kept opens as it was: every frame averaged.
TEST(SessionFile, OpensTargetsWithoutTheFramesCaptured)
{
    QJsonObject root = QJsonDocument::fromJson(SessionToJson(Sample())).object();
    QJsonArray targets = root.value("targets").toArray();
    QJsonObject first = targets[0].toObject();
    first.remove("captured");
    targets[0] = first;
    root.insert("targets", targets);
    QString error;
    const auto opened = SessionFromJson(QJsonDocument(root).toJson(), &error);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(opened->targets[0].count, 14);
    EXPECT_EQ(opened->targets[0].Captured(), 14);
}

TEST(SessionFile, RefusesALaterVersionSayingSo)
{
    QString error;
    EXPECT_FALSE(SessionFromJson(Edited("version", 2), &error));
    EXPECT_EQ(error, "It was saved by a later version of Sonagrove (session format 2); this version reads format 1. "
                     "Nothing was changed.");
}

TEST(SessionFile, RefusesDamagedFilesSayingWhat)
{
    const QByteArray good = SessionToJson(Sample());
    QJsonObject badDrawing = QJsonDocument::fromJson(good).object();
    QJsonArray drawings = badDrawing.value("drawings").toArray();
    QJsonObject second = drawings[1].toObject();
    second.insert("type", "circle");
    drawings[1] = second;
    badDrawing.insert("drawings", drawings);

    const struct {
        QByteArray text;
        QString error;
    } cases[] = {
        {good.left(good.size() / 2), "It is not a Sonagrove session, or it is damaged"},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "It is not a Sonagrove session, or it is damaged"},
        {"[1, 2]", "It is not a Sonagrove session."},
        {Edited("format", "something-else"), "It is not a Sonagrove session."},
        {Edited("version", "one"), "It is damaged: it names no format version."},
        {Edited("viewArea", QJsonObject{{"left", 700}, {"top", 200}, {"right", 705}, {"bottom", 750}}),
         "It is damaged: the view area spans less than 10 Hz."},
        {Edited("viewArea", QJsonObject{{"left", 700}, {"top", 200}, {"right", 12000}, {"bottom", 750}}),
         "It is damaged: the view area right is not a whole number from 0 to 9999."},
        {Edited("targets", QJsonArray{QJsonObject{{"label", "i"}, {"kind", "target"}, {"f1", 300}, {"f2", 2200},
                                                  {"sdF1", 1}, {"sdF2", 1}, {"correlation", 3}, {"count", 2}}}),
         "It is damaged: the correlation of target 1 is not a number from -1 to 1."},
        {Edited("targets", QJsonArray{QJsonObject{{"label", "i"}, {"kind", "target"}, {"f1", 300}, {"f2", 2200},
                                                  {"sdF1", 1}, {"sdF2", 1}, {"correlation", 0}, {"count", 4},
                                                  {"captured", 3}}}),
         "It is damaged: the number of frames captured for target 1 is not a whole number from 4 to 2147483647."},
        // Refused by the same limits as a target loaded from a list of targets.
        {Edited("targets", QJsonArray{QJsonObject{{"label", "a\tb"}, {"kind", "target"}, {"f1", 300}, {"f2", 2200},
                                                  {"sdF1", 1}, {"sdF2", 1}, {"correlation", 0}, {"count", 2}}}),
         "It is damaged: target 1: the label is empty, too long or holds control characters."},
        {Edited("targets", QJsonArray{QJsonObject{{"label", "i"}, {"kind", "target"}, {"f1", 0.5}, {"f2", 2200},
                                                  {"sdF1", 1}, {"sdF2", 1}, {"correlation", 0}, {"count", 2}}}),
         "It is damaged: the F1 of target 1 is not a number from 1 to 9999."},
        {Edited("drawings", QJsonValue()), "It is damaged: the list of drawings is missing."},
        {QJsonDocument(badDrawing).toJson(), "It is damaged: drawing 2 is of no known type."},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(SessionFromJson(c.text, &error)) << c.error.toStdString();
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
    }
}

// A layer the list leaves out opens as at first start, so that the session saved again opens
// again.
TEST(SessionFile, GivesLayersLeftOutTheirDefaults)
{
    QJsonObject root = QJsonDocument::fromJson(SessionToJson(Sample())).object();
    const QJsonArray all = root.value("pictures").toArray();
    root.insert("pictures", QJsonArray{all[1], all[UserPicture2]});
    QString error;
    const auto opened = SessionFromJson(QJsonDocument(root).toJson(), &error);
    ASSERT_TRUE(opened) << error.toStdString();
    const SessionRecord sample = Sample();
    const AppSettings defaults;
    for (int layer = 0; layer < PictureLayerCount; ++layer) {
        const bool listed = layer == 1 || layer == UserPicture2;
        EXPECT_EQ(opened->showPicture[layer], listed ? sample.showPicture[layer] : defaults.ShowPicture[layer]) << layer;
        EXPECT_EQ(opened->picColour[layer], listed ? sample.picColour[layer] : defaults.PicColour[layer]) << layer;
    }
    for (int k = 0; k < UserPictureCount; ++k) {
        const bool listed = k == UserPicture2 - UserPicture1;
        EXPECT_EQ(opened->picScale[k], listed ? sample.picScale[k] : defaults.PicScale[k]) << k;
        EXPECT_EQ(opened->userPicFile[k], listed ? sample.userPicFile[k] : std::string()) << k;
    }
    const auto again = SessionFromJson(SessionToJson(*opened), &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(*again, *opened);
}

// A file larger than any session is refused before it is read, saying so.
TEST(SessionFile, ReadsNoFileLargerThanASession)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.sonagrove-session");
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(MaxSessionFileBytes + 1));   // sparse: costs no disk
    }
    QString reason;
    EXPECT_FALSE(ReadSessionFile(path, &reason));
    EXPECT_EQ(reason, "it is larger than 64 MiB, the most a session holds");

    const QString small = dir.filePath("small.sonagrove-session");
    ASSERT_TRUE(WriteSessionFile(small, Sample(), &reason)) << reason.toStdString();
    const auto bytes = ReadSessionFile(small, &reason);
    ASSERT_TRUE(bytes) << reason.toStdString();
    EXPECT_EQ(*bytes, SessionToJson(Sample()));
}
