// What `sonagrove` takes from its command line once Qt has taken its own options out.
#include "app/CommandLine.h"

#include <QtTest>

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void argumentsAreSorted_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("unknown");
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << QStringList{};
        QTest::newRow("a file") << QStringList{"vowels.wav"} << "vowels.wav" << QString() << QStringList{};
        QTest::newRow("unknown options around a file")
            << QStringList{"--frobnicate", "vowels.wav", "-x"} << "vowels.wav" << QString()
            << QStringList{"--frobnicate", "-x"};
        QTest::newRow("a lone dash is an option") << QStringList{"-"} << QString() << QString() << QStringList{"-"};
        QTest::newRow("after --, a file may begin with a dash")
            << QStringList{"--", "-take 2.wav"} << "-take 2.wav" << QString() << QStringList{};
        QTest::newRow("the first file is played")
            << QStringList{"a.wav", "b.wav"} << "a.wav" << QString() << QStringList{};
        QTest::newRow("a session is opened")
            << QStringList{"lesson 3.sonagrove-session"} << QString() << "lesson 3.sonagrove-session" << QStringList{};
        QTest::newRow("whatever its ending's case")
            << QStringList{"A.Sonagrove-Session"} << QString() << "A.Sonagrove-Session" << QStringList{};
        QTest::newRow("the first file decides")
            << QStringList{"a.sonagrove-session", "b.wav"} << QString() << "a.sonagrove-session" << QStringList{};
    }

    void argumentsAreSorted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, recording);
        QFETCH(QString, session);
        QFETCH(QStringList, unknown);
        arguments.prepend(QStringLiteral("sonagrove"));
        const StartArguments parsed = ParseStartArguments(arguments);
        QCOMPARE(parsed.recording, recording);
        QCOMPARE(parsed.session, session);
        QCOMPARE(parsed.unknownOptions, unknown);
    }

    // An option is shown as typed, except that it cannot send the terminal a control sequence.
    void unknownOptionTextIsOneHarmlessLine()
    {
        QCOMPARE(UnknownOptionText(QStringLiteral("--frobnicate")),
                 QStringLiteral("sonagrove: unknown option --frobnicate ignored (sonagrove --help lists the options)"));
        const QString shown = UnknownOptionText(QStringLiteral("-x\x1b[31m\nred\u0085"));
        QVERIFY2(shown.contains(QStringLiteral("-x\\x1b[31m\\x0ared\\x85 ignored")), qPrintable(shown));
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
