#pragma once

#include "core/Geometry.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

// One reference picture's table: where the picture goes, its size and caption, and the
// mean formants of each vowel. The tables of the built-in pictures are also resources of the
// pictures library (":/vowel-tables/<name>.tsv"), so the chart can tell what their edge
// arrows stand for.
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

// The built-in pictures stand for BuiltinPictureArea's frequencies at their left, top, right
// and bottom edges (F2 horizontally, F1 vertically).
inline constexpr double PictureLeftHz = BuiltinPictureArea.left, PictureTopHz = BuiltinPictureArea.top,
                        PictureRightHz = BuiltinPictureArea.right, PictureBottomHz = BuiltinPictureArea.bottom;

// A vowel whose F2 lies beyond a side edge of the picture is drawn at that edge with an
// arrow towards it and its F2 in hertz: -1 beyond the left edge, 1 beyond the right, else 0.
int EdgeSide(const VowelTable::Vowel& vowel);

// Where such a vowel is drawn, in the picture's pixels, for a picture of height h whose
// symbol's ink is inkWidth wide: the centre of the symbol's ink along the picture's width,
// and the length of the arrow's head.
struct EdgeArrowLayout {
    double centreX = 0;
    double arrow = 0;
};
EdgeArrowLayout EdgeArrowAt(int side, int w, int h, double inkWidth);

// The size in pixels of the font the pictures' vowel symbols are drawn in, for height h.
inline double SymbolPixelSize(int h) { return h * 0.031; }

// The edge arrows of a built-in picture shown on the chart, with the part of the picture
// (its pixels) that each covers: the symbol, the arrow and the number, for the tooltip
// that explains the number.
struct EdgeArrow {
    QString symbol;
    int f2 = 0;
    QRectF area;
};
// inkOf: the size of a symbol's ink at the pictures' symbol size, as the caller measures it.
std::vector<EdgeArrow> EdgeArrows(const VowelTable& table, const std::function<QSizeF(const QString&)>& inkOf);
