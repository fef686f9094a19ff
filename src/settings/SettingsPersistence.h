#pragma once

#include "settings/SettingsStore.h"

// Loading and saving the persistent part of Settings() under the key named by its
// RegistryPath. Both run on the user-interface thread.

// Overwrites the defaults value by value from the stored key; a value that is missing, of
// the wrong size or out of range keeps its current value. True (and Loaded set) when the
// key could be opened; false leaves every field as it was.
bool LoadSettings();

// Writes every persistent value. Saved when the values reached the store; otherwise the
// store keeps what it held and the outcome gives the reason, for the caller to show.
SaveOutcome SaveSettings();

// Bits of the stored "Flags" value.
inline constexpr unsigned FlagShowAltFormants = 1u << 16;
inline constexpr unsigned FlagShowSpectrum = 1u << 17;
inline constexpr unsigned FlagMaximized = 1u << 18;
inline constexpr unsigned FlagAutoResetSoundCard = 1u << 19;
inline constexpr unsigned FlagShowPitch = 1u << 20;
inline constexpr unsigned FlagCurrentVersion = 1u << 21;

// The layer flags run from bit 7 (layer 0) down to bit 0 (layer 7).
constexpr unsigned LayerFlag(int layer) { return 1u << (7 - layer); }
