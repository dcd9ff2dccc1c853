// The game's one palette system: made by the main flow at start-up and
// reached by every screen that fades, loads or copies the palette.
#pragma once

class PaletteSystem;

// Null until the main flow (or a test) installs one.
PaletteSystem* GetGamePalette();
// Installs palette (nullptr: none) and returns the previous one.
PaletteSystem* SetGamePalette(PaletteSystem* palette);
