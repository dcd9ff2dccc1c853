// `BonusObjectsOn`: whether the current mission run makes the map's bonus
// objects; set by the main flow before each run, read by the map-object
// builder and the status bar.
#pragma once

#include <cstdint>

int32_t& BonusObjectsOn();
