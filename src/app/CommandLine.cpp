#include "app/CommandLine.h"

#include <QCoreApplication>

StartArguments ParseStartArguments(const QStringList& arguments)
{
    StartArguments result;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument.startsWith(QLatin1Char('-'))) {
            result.unknownOptions << argument;
        } else if (result.recording.isEmpty() && result.session.isEmpty()) {
            if (argument.endsWith(QStringLiteral(".sonagrove-session"), Qt::CaseInsensitive))
                result.session = argument;
            else
                result.recording = argument;
        }
    }
    return result;
}

QString UnknownOptionText(const QString& option)
{
    QString shown;
    for (const QChar c : option) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return QCoreApplication::translate("Startup", "sonagrove: unknown option %1 ignored (sonagrove --help lists the "
                                                  "options)")
        .arg(shown);
}
