#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// One reference picture's table: where the picture goes, its size and caption, and the
// mean formants of each vowel.
struct VowelTable {
    struct Vowel {
        QString symbol;
        int f1 = 0;   // hertz
        int f2 = 0;
    };
    QString output;   // file name of the picture
    QSize size;
    QString caption;
    std::vector<Vowel> vowels;
};

// Reads a table: "#" comment lines, "@output", "@size w h" and "@caption" lines, then a
// tab-separated header naming at least the columns symbol, F1 and F2, then one row per vowel.
bool LoadVowelTable(const QString& path, VowelTable& table, QString& error);

// Loads the font the pictures are drawn in, by file, so that the output does not depend on
// the fonts installed. Needs a QGuiApplication. Returns the family, or empty with error set.
QString LoadPictureFont(QString& error);

// Draws the picture: black ink on white, calibrated so that the left, top, right and bottom
// edges stand for 2300, 100, 700 and 1000 Hz (F2 horizontally, F1 vertically).
// Grayscale; null when the font is not loaded. At a scale above 1 the same drawing has that
// many times the pixels each way, for scaled screens.
QImage DrawVowelPicture(const VowelTable& table, const QString& fontFamily, int scale = 1);

// The file name of a picture drawn at a scale above 1: "name@2x.png" for "name.png".
QString ScaledPictureName(const QString& output, int scale);
