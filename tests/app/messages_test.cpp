// Message formatting and the internal-error report, through a recording presenter.
#include "messages/Messages.h"

#include <QWidget>
#include <QtTest>

#include <string>

namespace {

struct Recorder final : MessagePresenter {
    int Present(QWidget* owner, unsigned style, const QString& caption, const QString& text) override
    {
        lastOwner = owner;
        lastStyle = style;
        lastCaption = caption;
        lastText = text;
        return AnswerYes;
    }
    QWidget* lastOwner = nullptr;
    unsigned lastStyle = 0;
    QString lastCaption;
    QString lastText;
};

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { SetMessagePresenter(&recorder); }
    void cleanup()
    {
        SetMessagePresenter(nullptr);
        SetMessageMainWindow(nullptr);
    }

    void formatsAndReturnsTheAnswer()
    {
        QWidget owner;
        QCOMPARE(ShowMessage(&owner, MsgYesNo | MsgIconQuestion, "Caption", "%s has %d vowels (%02d%%)", "Français", 12, 7),
                 int(AnswerYes));
        QCOMPARE(recorder.lastOwner, &owner);
        QCOMPARE(recorder.lastStyle, unsigned(MsgYesNo | MsgIconQuestion));
        QCOMPARE(recorder.lastCaption, QStringLiteral("Caption"));
        QCOMPARE(recorder.lastText, QStringLiteral("Français has 12 vowels (07%)"));
    }

    // A finished text is not a format: its '%' signs are shown, and it is cut as one.
    void finishedTextIsShownAsItIs()
    {
        QWidget owner;
        const QString text = QStringLiteral("Fichier « 100%s %d.png » introuvable");
        QCOMPARE(ShowMessage(&owner, MsgIconError, QStringLiteral("Sonagrove: ERRÉUR"), text), int(AnswerYes));
        QCOMPARE(recorder.lastOwner, &owner);
        QCOMPARE(recorder.lastStyle, unsigned(MsgIconError));
        QCOMPARE(recorder.lastCaption, QStringLiteral("Sonagrove: ERRÉUR"));
        QCOMPARE(recorder.lastText, text);

        ShowMessage(nullptr, MsgOk, QStringLiteral("Long"), QString(2998, 'a') + QStringLiteral("ééé"));
        QCOMPARE(recorder.lastText.toUtf8().size(), 2998);
    }

    void longTextsAreCutAtAWholeCharacter_data()
    {
        QTest::addColumn<int>("asciiBefore");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("expectedBytes");
        // "é" is two bytes, "€" three: the cut at 2999 bytes falls before, inside or after one.
        QTest::newRow("plain") << 4000 << QByteArray() << 2999;
        QTest::newRow("two-byte character cut") << 2998 << QByteArray("ééé") << 2998;
        QTest::newRow("two-byte character fits") << 2997 << QByteArray("ééé") << 2999;
        QTest::newRow("three-byte character cut after one byte") << 2998 << QByteArray("€€") << 2998;
        QTest::newRow("three-byte character cut after two bytes") << 2997 << QByteArray("€€") << 2997;
    }

    void longTextsAreCutAtAWholeCharacter()
    {
        QFETCH(int, asciiBefore);
        QFETCH(QByteArray, tail);
        QFETCH(int, expectedBytes);
        const std::string text = std::string(static_cast<size_t>(asciiBefore), 'a') + tail.toStdString();
        ShowMessage(nullptr, MsgOk, "Long", "%s", text.c_str());
        const QByteArray shown = recorder.lastText.toUtf8();
        QCOMPARE(shown.size(), expectedBytes);
        QVERIFY(!recorder.lastText.contains(QChar::ReplacementCharacter));
    }

    void internalErrorIsOwnedByTheMainWindow()
    {
        QWidget mainWindow;
        SetMessageMainWindow(&mainWindow);
        ShowInternalError(InternalError::PlacementClash);
        QCOMPARE(recorder.lastOwner, &mainWindow);
        QCOMPARE(recorder.lastStyle, unsigned(MsgIconError));
        QCOMPARE(recorder.lastCaption, QStringLiteral("Error"));
        QCOMPARE(recorder.lastText, QStringLiteral("Internal error #04 occurred.\nThe application may be unstable."));
    }

private:
    Recorder recorder;
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
