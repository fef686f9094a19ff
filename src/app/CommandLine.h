#pragma once

#include <QString>
#include <QStringList>

// What `sonagrove` was asked on its command line, once Qt has taken out its own options
// (-platform, -style, ...). "--" ends the options, so a file may begin with "-".
// Of the files named, the first is taken: a session by its ending (.sonagrove-session), any
// other a sound file.
struct StartArguments {
    QString recording;           // the sound file to play in the microphone's place, or empty
    QString session;             // the session to open, or empty
    QStringList unknownOptions;  // ignored, but named to the user
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
StartArguments ParseStartArguments(const QStringList& arguments);

// The line written on standard error for an option that is ignored; control characters in
// it are shown as escapes, so that the command line cannot drive the terminal.
QString UnknownOptionText(const QString& option);
