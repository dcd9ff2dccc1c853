// The shared-data manager of run-time pictures (type 34): loads each picture
// once at the manager's scale, and rescales every loaded picture in place
// when the view's zoom changes.
#pragma once

#include "common/fixed.h"
#include "engine/mem_res/shared_data.h"
#include "engine/vss/runtime_picture.h"

#include <cstdint>
#include <vector>

class SharedRTimeP : public SharedManager {
public:
    // Scale 1.0, 1.0.
    SharedRTimeP() = default;
    ~SharedRTimeP() override;

    // LoadRuntimePicture with the manager's scale pair; the load argument is
    // the resolution flag.
    uint32_t Load(const char* name, void* record, uint32_t resolutionFlag) override;
    void FreeData(void* record) override;
    uint32_t RecordSize() const override { return sizeof(RuntimePicture); }
    // Stores the pair; every loaded picture that is not fixed-scale gets the
    // effective scale base x pair >> 16 and its angle tables rebuilt.
    virtual void SetScale(Fixed x, Fixed y);

    Fixed scaleX = kFixedOne;
    Fixed scaleY = kFixedOne;

private:
    std::vector<RuntimePicture*> pictures_; // every loaded item's record
};
