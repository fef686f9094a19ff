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
        QTest::addColumn<QStringList>("unknown");
        QTest::newRow("nothing") << QStringList{} << QString() << QStringList{};
        QTest::newRow("a file") << QStringList{"vowels.wav"} << "vowels.wav" << QStringList{};
        QTest::newRow("unknown options around a file")
            << QStringList{"--frobnicate", "vowels.wav", "-x"} << "vowels.wav" << QStringList{"--frobnicate", "-x"};
        QTest::newRow("a lone dash is an option") << QStringList{"-"} << QString() << QStringList{"-"};
        QTest::newRow("after --, a file may begin with a dash")
            << QStringList{"--", "-take 2.wav"} << "-take 2.wav" << QStringList{};
        QTest::newRow("the first file is played") << QStringList{"a.wav", "b.wav"} << "a.wav" << QStringList{};
    }

    void argumentsAreSorted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, recording);
        QFETCH(QStringList, unknown);
        arguments.prepend(QStringLiteral("sonagrove"));
        const StartArguments parsed = ParseStartArguments(arguments);
        QCOMPARE(parsed.recording, recording);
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
#include "CommandLineTest.moc"
