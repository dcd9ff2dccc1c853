// The resource engine of resource_fixture.h with the run-time picture
// manager registered as type 34, for the scope.
#pragma once

#include "engine/vss/shared_rtimep.h"
#include "support/resource_fixture.h"

namespace vorn::test {

class RTimePEngine : public ResourceEngine {
public:
    explicit RTimePEngine(int32_t budget = kSharedDefaultBudget) : ResourceEngine(budget)
    {
        RegisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP), &manager_);
    }
    ~RTimePEngine()
    {
        PurgeSharedCache(kPurgeEverything);
        UnregisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP));
    }
    SharedRTimeP& manager() { return manager_; }

private:
    SharedRTimeP manager_;
};

} // namespace vorn::test
