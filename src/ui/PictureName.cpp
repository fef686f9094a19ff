#include "ui/PictureName.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int WholeNameLimit = 50;
constexpr int ElidedNameLimit = 46;

} // namespace

QString PictureNameLabel(const QString& name, const QFontMetrics& metrics, int available)
{
    if (name.size() < WholeNameLimit && metrics.horizontalAdvance(name) <= available)
        return name;
    const QString dots = QStringLiteral("...");
    const int room = available - metrics.horizontalAdvance(dots);
    int count = 0;
    while (count < name.size() && count < ElidedNameLimit && metrics.horizontalAdvance(name.left(count + 1)) <= room)
        ++count;
    // Never split a character that takes two UTF-16 units.
    if (count > 0 && count < name.size() && name.at(count - 1).isHighSurrogate())
        --count;
    return name.left(count) + dots;
}

QString PictureFileNamePart(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (slash >= 0)
        return path.mid(slash + 1);
    return path;
}
