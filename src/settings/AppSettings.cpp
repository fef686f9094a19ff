#include "settings/AppSettings.h"

#include "core/TranslatableText.h"

const char* const DefaultRegistryPath = "HKEY_CURRENT_USER\\Software\\Sonagrove";

const std::array<Colour, PictureLayerCount> DefaultPicColours{
    0x2B00F2, 0x006F2D, 0xFF0000, 0xDE018B, 0x0091BB, 0xA88E00, 0x6F899E, 0xA0A0B4,
};

const std::array<const char*, PictureLayerCount> PictureLayerNames{
    SG_TR_NOOP("PictureLayers", "Austral. english (speak)"), SG_TR_NOOP("PictureLayers", "French (speak)"),
    SG_TR_NOOP("PictureLayers", "French (hear)"), SG_TR_NOOP("PictureLayers", "User picture 1"),
    SG_TR_NOOP("PictureLayers", "User picture 2"), SG_TR_NOOP("PictureLayers", "User picture 3"),
    SG_TR_NOOP("PictureLayers", "Grid level 1"), SG_TR_NOOP("PictureLayers", "Grid level 2"),
};

AppSettings::AppSettings()
    : ShowPicture{true, false, false, false, false, false, true, false},
      PicColour(DefaultPicColours),
      PicScale{DefaultViewArea, DefaultViewArea, DefaultViewArea},
      ViewArea(DefaultViewArea),
      RegistryPath(DefaultRegistryPath)
{
}

AppSettings& Settings()
{
    // Constructed on first use, so it is ready for any static initialiser that asks.
    static AppSettings settings;
    return settings;
}

void RestoreDefaultColours()
{
    Settings().PicColour = DefaultPicColours;
}

std::string CutAtCharacter(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // Back to the first byte of the character that does not fit; continuation bytes are
    // 10xxxxxx.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}
