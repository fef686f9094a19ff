#pragma once

#include "pictures/VowelTable.h"

#include <QImage>
#include <QSize>
#include <QString>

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
