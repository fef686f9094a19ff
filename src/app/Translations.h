#pragma once

#include <QString>
#include <QStringList>

// The language of the program's translation for these preferences (QLocale::uiLanguages(),
// most wanted first): the first that has a translation in :/i18n ("fr" also for "fr-CA"), or
// empty for English. English is the source, so an English, C or POSIX preference ends the
// search: a later language is not taken over it.
QString ChooseTranslation(const QStringList& uiLanguages);

// Installs the translation that ChooseTranslation picks for QLocale() (the system's language,
// unless QLocale::setDefault chose another) and Qt's own for the same language, so that
// standard buttons and dialogs match; Qt's are optional (a system without them still gets the
// program's own). Returns the language installed, or an empty text for none. Call once, before
// any window is made.
QString InstallTranslations();
