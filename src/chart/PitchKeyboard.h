#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>

namespace OverlayColours {
inline const QColor WhiteKeyHighlight{220, 207, 0};
inline const QColor BlackKeyHighlight{206, 92, 0};
} // namespace OverlayColours

// The pitch keyboard: semitones n from -22 (73.4 Hz) to 9 (440 Hz) relative to middle C.
namespace PitchKeyboard {
inline constexpr int LowestNote = -22;
inline constexpr int HighestNote = 9;
inline constexpr int Height = 18;
// White-key index of n and whether it is a black key (which carries the white key to its left).
int KeyIndex(int n, bool* black = nullptr);
int LowestWhiteKey();
int Width();          // 96
int KeyX(int n);      // 5 x (index - lowest white key)
// Semitone of a pitch, rounded to the nearest, in single precision; nullopt for no pitch.
std::optional<int> NoteOfPitch(int pitchHz);
// The keys with black outlines on white; made once per chart view.
QImage MakeBitmap();
// The highlight of the voice's key: nothing when the score is ShownPitchScore or less or the
// note is off the keyboard.
struct Highlight {
    QRect rect;
    QColor colour;
};
std::optional<Highlight> HighlightFor(int pitchHz, int pitchScore);
} // namespace PitchKeyboard
