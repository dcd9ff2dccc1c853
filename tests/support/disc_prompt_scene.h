// The disc prompt's surroundings over the fixture installation: the game
// directory as working directory, its first CD as drive E: (a CD-ROM drive
// whose directory a test may swap), the located label, maps and archive
// paths, the resource engine with the CD's vorn.rta and system.rta open, the
// text table and the campaigns loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/fixture_install.h"
#include "support/resource_fixture.h"

namespace testsupport {

class DiscPromptScene {
public:
    static constexpr int kDriveE = 4;
    // The tiny campaign's mission of the second disc (M02, archive M02X).
    static constexpr int32_t kSecondDiscMission = 0x00001;
    // The prompt for it over a 640 x 480 screen of background colour 3, as
    // a frame checksum (FrameChecksum).
    static constexpr uint8_t kBackground = 3;
    static constexpr uint32_t kShownFrameChecksum = 0x9c4295fb;

    DiscPromptScene();
    ~DiscPromptScene();

    // Puts another directory into drive E: ("" leaves it empty).
    void InsertDisc(const std::filesystem::path& directory);
    // An empty directory, and a disc with files but no label.
    std::filesystem::path EmptyDrive() const { return root_ / "empty"; }
    std::filesystem::path LabellessDisc() const { return root_ / "nolabel"; }

    const fixture::FixtureInstall& install() const { return install_; }
    ResourceFileSystem& fs() { return engine_.fs(); }

private:
    vorn::test::ResourceEngine engine_;
    std::filesystem::path root_;
    fixture::FixtureInstall install_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
};

// The text of a resource entry "FIXTURE.<file>" in the open archives, "" when
// no open archive holds one.
std::string FixtureOrigin(const std::string& file);

} // namespace testsupport
