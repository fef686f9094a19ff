#include "app/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString Folder = QStringLiteral(":/i18n");

QString TranslationFile(const QString& language)
{
    return Folder + QStringLiteral("/sonagrove_") + language + QStringLiteral(".qm");
}

} // namespace

QString ChooseTranslation(const QStringList& uiLanguages)
{
    for (QString language : uiLanguages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString base = language.section(QLatin1Char('_'), 0, 0);
        if (language == QLatin1String("C") || language == QLatin1String("POSIX") || base == QLatin1String("en"))
            return {};
        // "pt_BR" before "pt"; a script or region the translation does not name falls back.
        for (const QString& name : {language, base}) {
            if (!name.isEmpty() && QFile::exists(TranslationFile(name)))
                return name;
        }
    }
    return {};
}

QString InstallTranslations()
{
    const QString language = ChooseTranslation(QLocale().uiLanguages());
    if (language.isEmpty())
        return {};
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(TranslationFile(language))) {
        delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return language;
}
