#pragma once

#include <QtGlobal>

// The launcher entry's and the software centres' texts (resources/desktop), written here so
// that they are translated with the program's own; a test checks that those files carry each
// translation as the .ts file has it.
struct DesktopText {
    const char* key;   // the desktop entry's key
    const char* text;  // its English value
};

inline constexpr DesktopText DesktopTexts[] = {
    {"GenericName", QT_TRANSLATE_NOOP("Desktop", "Vowel analyser")},
    // Also the metainfo's summary.
    {"Comment", QT_TRANSLATE_NOOP("Desktop", "See where your vowels fall on a vowel chart as you speak")},
    {"Keywords", QT_TRANSLATE_NOOP("Desktop", "vowel;formant;pitch;pronunciation;phonetics;speech;")},
};
