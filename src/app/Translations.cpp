#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString InstallTranslations()
{
    auto* own = new QTranslator(QCoreApplication::instance());
    for (QString language : QLocale().uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // A preference for the source language wins over any later one.
        if (language == QLatin1String("C") || language == QLatin1String("POSIX")
            || language.section(QLatin1Char('_'), 0, 0) == QLatin1String("en"))
            break;
        // "fr_CA" falls back to "fr" inside load().
        if (!own->load(QStringLiteral("sonagrove_") + language, QStringLiteral(":/i18n"))
            || own->language().isEmpty())
            continue;
        QCoreApplication::installTranslator(own);
        auto* qt = new QTranslator(QCoreApplication::instance());
        if (qt->load(QStringLiteral("qtbase_") + own->language(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
        return own->language();
    }
    delete own;
    return {};
}
