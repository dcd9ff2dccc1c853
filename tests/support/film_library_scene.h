// The film library of a small installation, for the headless and the
// real-window tests: a working directory with the fixture's text table, the
// last mission's film and two films (one of two players), and the hub of
// variant 0 with the library's pictures. Make it once the input layer and
// the display are up (the hub binds its keys and takes the screen).
#pragma once

#include "frontend/hub/hub_data.h"
#include "support/resource_fixture.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <memory>

namespace testsupport {

class FilmLibraryScene {
public:
    // FrameChecksum of the whole screen once the list has faded in.
    static constexpr uint32_t kListFrameChecksum = 0x1d7e0397;

    FilmLibraryScene();
    ~FilmLibraryScene();
    FilmLibraryScene(const FilmLibraryScene&) = delete;
    FilmLibraryScene& operator=(const FilmLibraryScene&) = delete;

    // Lists the films and runs the library; its result.
    int32_t Run();
    EOM_Data& hub() { return *hub_; }

private:
    TempDir dir_;
    ScopedWorkingDir cwd_;
    vorn::test::ResourceEngine engine_;
    std::unique_ptr<EOM_Data> hub_;
};

} // namespace testsupport
