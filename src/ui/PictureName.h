#pragma once

#include <QString>

class QFontMetrics;

// The label of a user picture's name button: the name whole when it is shorter than 50
// characters and fits available pixels, otherwise as many leading characters as fit next to
// "..." (at most 46) followed by "...".
QString PictureNameLabel(const QString& name, const QFontMetrics& metrics, int available);
// The file name part of a stored path.
QString PictureFileNamePart(const QString& path);
