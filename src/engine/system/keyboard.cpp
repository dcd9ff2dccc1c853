// Placeholder until the keyboard layer lands.
#include "engine/system/keyboard.h"

std::atomic<int32_t> KeyboardReady{0};

int OnKeyEvent(int, int) { return 0; }
