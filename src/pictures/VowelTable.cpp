/*
 * Reads a tab-separated vowel list and works out where the vowels beyond the picture's F2 range
 * get their markers at its left and right edges. LoadVowelTable must succeed first, since the
 * layout takes its width and height from table.size. EdgeArrows then asks EdgeSide which vowels
 * lie outside, measures each symbol through the caller's inkOf, and places it with EdgeArrowAt.
 * Vowels within the range yield no entry.
 */
#include "pictures/VowelTable.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

bool LoadVowelTable(const QString& path, VowelTable& table, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Cleared only once the file is open: a failed open leaves the caller's table untouched, while
    // a later failure leaves it partly filled.
    table = VowelTable{};
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int symbolCol = -1, f1Col = -1, f2Col = -1;
    int lineNo = 0;
    auto fail = [&](const QString& why) {
        error = QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(why);
        return false;
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Settings may stand before or after the header, and a repeated key overrides the earlier
        // value.
        if (line.startsWith(u'@')) {
            const QString key = line.section(u' ', 0, 0);
            const QString value = line.section(u' ', 1).trimmed();
            if (key == u"@output") {
                table.output = value;
            } else if (key == u"@caption") {
                table.caption = value;
            } else if (key == u"@size") {
                const QStringList wh = value.split(u' ', Qt::SkipEmptyParts);
                bool okW = false, okH = false;
                if (wh.size() == 2)
                    table.size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
                if (!okW || !okH || table.size.isEmpty())
                    return fail(QStringLiteral("bad size"));
            } else {
                return fail(QStringLiteral("unknown key %1").arg(key));
            }
            continue;
        }
        const QStringList cells = line.split(u'\t');
        // The first line that is neither blank, comment nor setting is the header. Names must
        // match exactly, but columns may come in any order, with extra ones ignored.
        if (symbolCol < 0) {
            symbolCol = cells.indexOf(QStringLiteral("symbol"));
            f1Col = cells.indexOf(QStringLiteral("F1"));
            f2Col = cells.indexOf(QStringLiteral("F2"));
            if (symbolCol < 0 || f1Col < 0 || f2Col < 0)
                return fail(QStringLiteral("header must name symbol, F1 and F2"));
            continue;
        }
        // With the columns at 0, 3 and 4, a row needs at least five cells.
        if (cells.size() <= std::max({symbolCol, f1Col, f2Col}))
            return fail(QStringLiteral("too few columns"));
        VowelTable::Vowel v;
        bool ok1 = false, ok2 = false;
        v.symbol = cells[symbolCol].trimmed();
        v.f1 = cells[f1Col].toInt(&ok1);
        v.f2 = cells[f2Col].toInt(&ok2);
        if (v.symbol.isEmpty() || !ok1 || !ok2 || v.f1 <= 0 || v.f2 <= 0)
            return fail(QStringLiteral("bad row"));
        table.vowels.push_back(v);
    }
    if (table.output.isEmpty() || table.size.isEmpty() || table.vowels.empty())
        return fail(QStringLiteral("needs @output, @size and at least one vowel"));
    return true;
}

// F2 falls from left to right, so a value above the left limit lies off the left edge. A value
// equal to either limit counts as inside.
int EdgeSide(const VowelTable::Vowel& vowel)
{
    if (vowel.f2 > PictureLeftHz)
        return -1;
    if (vowel.f2 < PictureRightHz)
        return 1;
    return 0;
}

// For w 1000, h 800 and ink 20 wide, arrow is 20 and margin 34, so centreX is 34 on the left or
// 966 on the right.
EdgeArrowLayout EdgeArrowAt(int side, int w, int h, double inkWidth)
{
    EdgeArrowLayout layout;
    layout.arrow = h * 0.025;
    const double margin = layout.arrow + 4 + inkWidth / 2;
    layout.centreX = side < 0 ? margin : w - margin;
    return layout;
}

std::vector<EdgeArrow> EdgeArrows(const VowelTable& table, const std::function<QSizeF(const QString&)>& inkOf)
{
    std::vector<EdgeArrow> arrows;
    const int w = table.size.width();
    const int h = table.size.height();
    for (const VowelTable::Vowel& v : table.vowels) {
        const int side = EdgeSide(v);
        if (side == 0)
            continue;
        const QSizeF ink = inkOf(v.symbol);
        const double inkWidth = ink.width(), inkHeight = ink.height();
        const EdgeArrowLayout layout = EdgeArrowAt(side, w, h, inkWidth);
        // The clamp keeps the symbol 2 pixels inside the top and bottom; it requires h to be at
        // least inkHeight + 4.
        const double y = std::clamp((v.f1 - PictureTopHz) * h / (PictureBottomHz - PictureTopHz), inkHeight / 2 + 2,
                                    h - inkHeight / 2 - 2);
        // From the edge past the symbol, from above the symbol to below the number under it.
        const double inner = layout.centreX + (side < 0 ? 1 : -1) * (inkWidth / 2 + 2);
        const double left = side < 0 ? 0 : inner, right = side < 0 ? inner : w;
        arrows.push_back({v.symbol, v.f2, QRectF(left, y - inkHeight / 2 - 2, right - left, inkHeight + h * 0.03 + 4)});
    }
    return arrows;
}
