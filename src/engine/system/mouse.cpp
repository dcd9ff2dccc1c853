// Placeholder until the mouse layer lands.
#include "engine/system/mouse.h"

void OnMouseEvent(uint32_t, int, int) {}
