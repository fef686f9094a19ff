#pragma once

#include <QString>

// Installs the program's translation for the user's languages (QLocale().uiLanguages(), in
// order of preference) and Qt's own for the same language, so that standard buttons and dialogs
// match. English is the source: an English, C or POSIX preference, or a language with no
// translation, installs nothing and the texts stay as written. Qt's translations are optional
// (a system without them still gets the program's own). Returns the language installed
// ("fr"), or an empty text. Call once, before any window is made.
QString InstallTranslations();
