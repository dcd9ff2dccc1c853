// The classes the factory builds for each map kind. A kind whose class is
// not part of the game yet has an empty slot and builds nothing.
#include "world/data/map_objects.h"

MapFactoryParts DefaultMapFactoryParts()
{
    MapFactoryParts parts;
    return parts;
}
