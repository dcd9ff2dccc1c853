// Run-time pictures for a fixture world: a type-34 manager registered once
// per mission and dropped with it, so several parts of a test (or several
// soak contributors) can open archives of pictures side by side.
#pragma once

namespace worldtest {

class FixtureWorld;

void UseRuntimePictures(FixtureWorld& fixture);

} // namespace worldtest
