#pragma once

#include <QString>
#include <QStringList>

// What `sonagrove` was asked on its command line, once Qt has taken out its own options
// (-platform, -style, ...). "--" ends the options, so a file may begin with "-".
struct StartArguments {
    QString recording;           // the sound file to play in the microphone's place, or empty
    QStringList unknownOptions;  // ignored, but named to the user
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
StartArguments ParseStartArguments(const QStringList& arguments);

// The line written on standard error for an option that is ignored; control characters in
// it are shown as escapes, so that the command line cannot drive the terminal.
QString UnknownOptionText(const QString& option);
