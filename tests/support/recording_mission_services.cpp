#include "support/recording_mission_services.h"

#include "world/core/satt_view.h"

namespace vorn::test {

intptr_t RecordingPlayerSouls::SendSoulMessage(Soul* soul, int32_t message, intptr_t argument)
{
    const intptr_t number = reinterpret_cast<intptr_t>(soul);
    if (message == kSoulGetCamera) {
        auto* camera = reinterpret_cast<CameraTarget*>(argument);
        *camera = CameraTarget{static_cast<int32_t>(number) << 16, 2 << 16, cameraHeading};
        log.push_back(std::to_string(number) + " camera");
    } else if (message == kSoulGetPosition) {
        auto* position = reinterpret_cast<CameraPosition*>(argument);
        *position = CameraPosition{3 << 16, 4 << 16};
        log.push_back(std::to_string(number) + " position");
    } else {
        log.push_back(std::to_string(number) + " " + std::to_string(message) + " " + std::to_string(argument));
    }
    return 1;
}

} // namespace vorn::test
