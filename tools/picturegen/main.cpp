// picturegen DATA_DIR OUTPUT_DIR
// Draws one reference picture for every *.tsv vowel table in DATA_DIR into OUTPUT_DIR, at its
// own size and at twice that for scaled screens.
#include "VowelPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: picturegen DATA_DIR OUTPUT_DIR\n");
        return 2;
    }
    QString error;
    const QString family = LoadPictureFont(error);
    if (family.isEmpty()) {
        std::fprintf(stderr, "picturegen: %s\n", qPrintable(error));
        return 1;
    }
    const QDir data(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QStringList tables = data.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    if (tables.isEmpty()) {
        std::fprintf(stderr, "picturegen: no *.tsv tables in %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const QString& name : tables) {
        VowelTable table;
        if (!LoadVowelTable(data.filePath(name), table, error)) {
            std::fprintf(stderr, "picturegen: %s\n", qPrintable(error));
            ++failures;
            continue;
        }
        for (int scale : {1, 2}) {
            const QImage image = DrawVowelPicture(table, family, scale);
            const QString target = out.filePath(ScaledPictureName(table.output, scale));
            QImageWriter writer(target, "png");
            if (image.isNull() || !writer.write(image)) {
                std::fprintf(stderr, "picturegen: cannot write %s: %s\n", qPrintable(target),
                             qPrintable(writer.errorString()));
                ++failures;
                continue;
            }
            std::printf("%s\n", qPrintable(target));
        }
    }
    return failures == 0 ? 0 : 1;
}
