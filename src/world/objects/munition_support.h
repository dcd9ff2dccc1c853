// What the munitions share: the sensor they carry on the mission's first
// collision plane, the contact rule (never the shooter, never media 1, 5
// and 6), the wall test of low munitions, the place on a launcher, the
// launch smoke and their launch sounds.
#pragma once

#include "common/fixed.h"

#include <cstdint>

class ObjectSensor;
class PhysBody;
class VOSObject;
struct WeaponPars;

// A sensor of width by height centred on the body's rounded place,
// attached to the mission's first plane.
ObjectSensor* AttachMunitionSensor(const PhysBody& body, int32_t width, int32_t height);
// Moves the sensor to the body's rounded place and marks it moved.
void FollowBody(ObjectSensor* sensor, const PhysBody& body);
// The owner of the first new contact that a munition of the shooter with
// this object id may hit; null when none. The ring is left with the
// contacts after that one (the caller empties it).
VOSObject* FirstHittableContact(ObjectSensor* sensor, int32_t shooterId);
// Below altitude 10 a munition stops on a line of the wall layer within 3
// pixels.
bool HitsWall(int32_t altitude, const PhysBody& body);

// The flight of a munition: relative to its heading at the weapon's
// direction, from speed 0 up to the weapon's speed, for the flight time.
void AddFlightMovement(PhysBody& body, const WeaponPars& weapon);
// The launcher's place plus the sideways offset (whole pixels, positive to
// the right of heading 0-255), and heading << 16; the body is marked changed.
void PlaceOnLauncher(PhysBody& body, const int32_t launcherPlace[3], int32_t offset);
// The puff a launch leaves behind the munition: "SmokeCloud0" at level 0x90,
// twice the hit length back along its heading.
void LaunchSmoke(const PhysBody& body, const WeaponPars& weapon, int32_t priority, uint32_t period);
// Record 0 of a weapon's six sounds at (x, y), once; the emitter id or -1.
int32_t LaunchSound(bool gun, int32_t weaponWord, Fixed x, Fixed y);
