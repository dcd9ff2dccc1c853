// What the view borders and the load meter hold for the running mission
// (kept in the mission world; tests read it).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vss/game_patterns.h"
#include "engine/vss/map_pattern.h"

class Sprite;

struct ViewBorderSprites {
    // top, bottom, left, right
    std::unique_ptr<MapPatternNT> edges[4];
    std::vector<uint8_t> edgePixels[4];
    Sprite* edgeSprites[4] = {};
    std::unique_ptr<SolidPattern> solids[4];
    Sprite* solidSprites[4] = {};

    std::unique_ptr<MapPatternNT> meter;
    std::vector<uint8_t> meterPixels;
    Sprite* meterSprite = nullptr;
};
