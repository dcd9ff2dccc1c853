// Stand-in for the engine's name checksum until it is linked in.
#pragma once
namespace fixture {
void UseStandInChecksum();
}
