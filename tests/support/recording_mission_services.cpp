/*
 * Answers camera and position requests with fixed-point values a test can predict, and logs each
 * message in the list the soul was given.
 */
#include "support/recording_mission_services.h"

#include "world/core/satt_view.h"

namespace vorn::test {

intptr_t RecordingSoul::HandleMessage(int32_t code, intptr_t argument)
{
    // The argument is the address to fill in, so the log names the request instead. Soul 3 answers
    // x = 0x30000; the position is the same for each soul.
    if (code == SM_GET_CAMERA) {
        *reinterpret_cast<CameraTarget*>(argument) = CameraTarget{number << 16, 2 << 16, heading};
        log_->push_back(std::to_string(number) + " camera");
    } else if (code == SM_GET_POSITION) {
        *reinterpret_cast<CameraPosition*>(argument) = CameraPosition{3 << 16, 4 << 16};
        log_->push_back(std::to_string(number) + " position");
    } else {
        log_->push_back(std::to_string(number) + " " + std::to_string(code) + " " + std::to_string(argument));
    }
    return 1;
}

} // namespace vorn::test
