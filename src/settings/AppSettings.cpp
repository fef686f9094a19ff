#include "settings/AppSettings.h"

const Rect DefaultViewArea{2500, 200, 700, 750};
const Rect BuiltinPictureArea{2300, 100, 700, 1000};
const char* const DefaultRegistryPath = "HKEY_CURRENT_USER\\Software\\Sonagrove";

const std::array<Colour, PictureLayerCount> DefaultPicColors{
    0x2B00F2, 0x006F2D, 0xFF0000, 0xDE018B, 0x0091BB, 0xA88E00, 0x6F899E, 0xA0A0B4,
};

const std::array<const char*, PictureLayerCount> PictureLayerNames{
    "Austral. english (speak)", "French (speak)", "French (hear)",
    "User picture 1", "User picture 2", "User picture 3",
    "Grid level 1", "Grid level 2",
};

AppSettings::AppSettings()
    : ShowPicture{true, false, false, false, false, false, true, false},
      PicColor(DefaultPicColors),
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

void RestoreDefaultColors()
{
    Settings().PicColor = DefaultPicColors;
}
