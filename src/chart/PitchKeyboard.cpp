#include "chart/PitchKeyboard.h"

#include "analysis/VoiceResult.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace PitchKeyboard {

int KeyIndex(int n, bool* black)
{
    static constexpr int W[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    const int x = n + 1200;
    const int o = x / 12;
    const int r = x % 12;
    if (black)
        *black = r != 0 && W[r] == W[r - 1];
    return W[r] + 7 * o - 700;
}

int LowestWhiteKey() { return KeyIndex(LowestNote); }

int Width() { return (KeyIndex(HighestNote) + 1 - LowestWhiteKey()) * 5 + 1; }

int KeyX(int n) { return 5 * (KeyIndex(n) - LowestWhiteKey()); }

std::optional<int> NoteOfPitch(int pitchHz)
{
    if (pitchHz <= 0)
        return std::nullopt;
    const float ratio = static_cast<float>(pitchHz) / 261.6255f;
    const float octaves = std::log(ratio) / std::log(2.0f);
    return static_cast<int>(std::floor(12.0f * octaves + 0.5f));
}

namespace {
QRect BlackKeyRect(int kx)
{
    const int left = std::max(kx + 4, 0);
    const int right = std::min(kx + 7, Width());
    return QRect(left, 0, right - left, 9);
}
} // namespace

QImage MakeBitmap()
{
    QImage image(Width(), Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    bool black = false;
    for (int n = LowestNote; n <= HighestNote; ++n) {
        KeyIndex(n, &black);
        if (!black)   // outline of (kx, 0) to (kx + 6, 18), right and bottom exclusive
            painter.drawRect(KeyX(n), 0, 5, Height - 1);
    }
    for (int n = LowestNote; n <= HighestNote; ++n) {
        KeyIndex(n, &black);
        if (black)
            painter.fillRect(BlackKeyRect(KeyX(n)), Qt::black);
    }
    return image;
}

std::optional<Highlight> HighlightFor(int pitchHz, int pitchScore)
{
    if (pitchScore <= ShownPitchScore)
        return std::nullopt;
    const std::optional<int> n = NoteOfPitch(pitchHz);
    if (!n || *n < LowestNote || *n > HighestNote)
        return std::nullopt;
    bool black = false;
    KeyIndex(*n, &black);
    const int kx = KeyX(*n);
    if (black)
        return Highlight{BlackKeyRect(kx), OverlayColours::BlackKeyHighlight};
    return Highlight{QRect(kx + 1, 1, 4, 16), OverlayColours::WhiteKeyHighlight};
}

} // namespace PitchKeyboard
