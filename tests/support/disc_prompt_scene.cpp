/*
 * Sets up process-wide state (working directory, drive map, data location, text table, campaigns)
 * over an installation built below the resource engine's own directory, and takes it down again in
 * the destructor. Swapping the disc changes the directory behind drive E: and leaves the located
 * label and archive paths alone.
 */
#include "support/disc_prompt_scene.h"

#include "engine/mem_res/file_resource.h"
#include "game/campaign.h"
#include "game/data_location.h"
#include "game/game_archives.h"
#include "game/text_table.h"
#include "platform/dos_path.h"

namespace testsupport {

DiscPromptScene::DiscPromptScene()
{
    root_ = std::filesystem::path(engine_.dir().Path()) / "install";
    install_ = fixture::BuildFixtureInstallation(root_);
    std::filesystem::create_directories(EmptyDrive());
    fixture::WriteBytes(LabellessDisc() / "readme.txt", {'n', 'o', ' ', 'l', 'a', 'b', 'e', 'l'});
    cwd_ = std::make_unique<ScopedWorkingDir>(install_.gameDir.string());
    platform::ClearDriveMap();
    InsertDisc(install_.cdDir);

    ResetDataLocation();
    DataLocationState& d = DataLocation();
    d.cdDrive = kDriveE;
    d.labelPath = "e:\\vorn_cd.lbl";
    d.cdMapsDir = "e:\\maps\\";
    for (int i = 0; i < kGameArchiveCount; ++i) {
        d.archivePaths[static_cast<size_t>(i)] = std::string("e:\\r\\") + GameArchiveFileName(static_cast<GameArchive>(i));
    }
    LoadTextTable(1);
    OpenArchive(fs(), ArchivePath(GameArchive::Vorn).c_str());
    OpenArchive(fs(), ArchivePath(GameArchive::System).c_str());
    LoadCampaigns();
    ResetArchiveHandles();
}

DiscPromptScene::~DiscPromptScene()
{
    FreeCampaigns();
    ResetArchiveHandles();
    FreeTextTable();
    ResetDataLocation();
    // Ends the working directory's scope before the drive map is cleared; the engine is declared
    // first, so it outlives all of this.
    cwd_.reset();
    platform::ClearDriveMap();
}

void DiscPromptScene::InsertDisc(const std::filesystem::path& directory)
{
    platform::SetDriveDirectory(kDriveE, directory.string(), true);
}

std::string FixtureOrigin(const std::string& file)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    const std::string name = "FIXTURE." + file;
    if (!fs || !ResourceExists(*fs, name.c_str())) return "";
    FileResource r;
    r.Open(name.c_str(), FileResource::kMemoryMode);
    // The length comes from the resource, so the text needs no closing zero. It is copied before
    // Close, as data is not to be used afterwards.
    std::string text(reinterpret_cast<const char*>(r.data), r.size);
    r.Close(true);
    return text;
}

} // namespace testsupport
