/*
 * Turns a campaign description into five parallel byte streams and their resource names, which
 * AddCampaign then stores. Flag words, titles and map names lie in separate streams without
 * indexes, so a reader pairs them by order alone; one loop over the days and missions writes them
 * all to keep them in step. The disc label is built separately.
 */
#include "support/campaign_writer.h"

#include "common/byte_io.h"
#include "game/disc_label.h"

namespace fixture {

namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<MissionDesc> AllMissions(const DayDesc& day)
{
    std::vector<MissionDesc> all = day.missions;
    // The bonus mission goes last, after the day's regular ones.
    if (day.bonus) all.push_back(day.bonusMission);
    return all;
}

} // namespace

CampaignImages BuildCampaign(const CampaignDesc& desc, const std::string& lang)
{
    CampaignImages img;
    const std::string n = std::to_string(desc.id);
    img.campaignName = "M_Campaign." + n;
    img.daysName = "M_Days." + n;
    img.namesName = "M_DaysNames." + n + "." + lang;
    img.mapNamesName = "M_MapNames." + n;
    img.scoresName = "M_Scores." + n;

    vorn::ByteWriter head;
    head.u32(static_cast<uint32_t>(desc.days.size()));
    head.u32(desc.flags);
    img.campaign = head.take();

    vorn::ByteWriter days;
    PutText(img.names, desc.name);
    PutText(img.names, desc.description);
    for (const DayDesc& day : desc.days) {
        // The count leaves out the bonus mission, though its flag word follows too. The tiny
        // campaign's second day is five words: 1, 1, 1, 0x0102, 0x0100.
        days.u32(static_cast<uint32_t>(day.missions.size()));
        days.i32(day.unlockCount);
        days.u32(day.bonus ? 1 : 0);
        PutText(img.names, day.name);
        for (const MissionDesc& m : AllMissions(day)) {
            days.u32(m.flagWord);
            PutText(img.names, m.title);
            PutText(img.mapNames, m.mapName);
            // An empty archive name is still written as a single zero, so each mission keeps two
            // strings here.
            PutText(img.mapNames, m.archiveName);
        }
    }
    img.days = days.take();

    for (const auto& [name, value] : desc.scores) {
        PutText(img.scores, name);
        vorn::ByteWriter v;
        v.i32(value);
        // The value follows the name's zero directly, without alignment: "M01" and 1500 take 4 + 4
        // bytes.
        img.scores.insert(img.scores.end(), v.data().begin(), v.data().end());
    }
    // This lone zero reads as an empty name and ends the list; without it the list ends only where
    // the data does.
    if (desc.scoresEnd) img.scores.push_back(0);
    return img;
}

void AddCampaign(vorn::test::ArchiveWriter& archive, const CampaignImages& img)
{
    archive.Add(img.campaignName, img.campaign);
    archive.Add(img.daysName, img.days);
    archive.Add(img.namesName, img.names);
    archive.Add(img.mapNamesName, img.mapNames);
    archive.Add(img.scoresName, img.scores);
}

CampaignDesc TinyCampaign(int id)
{
    CampaignDesc c;
    c.id = id;
    c.name = "Tiny campaign";
    c.description = "Two days of the fixture";
    DayDesc day0;
    day0.name = "First day";
    day0.unlockCount = 1;
    day0.missions = {{"Harbour", "M01", "", 0x0100}, {"Bridge", "M02", "M02X", 0x0110}};
    DayDesc day1;
    day1.name = "Second day";
    day1.unlockCount = 1;
    day1.missions = {{"Island", "M03", "M03", 0x0102}};
    day1.bonus = true;
    day1.bonusMission = {"Bonus run", "M04", "", 0x0100};
    c.days = {day0, day1};
    c.scores = {{"M01", 1500}, {"M03", 3000}};
    return c;
}

std::vector<uint8_t> DiscLabelBytes(int disc)
{
    std::vector<uint8_t> label = {'V', 'O', 'R', 'N', 'C', 'D', 0, 'L', 'A', 'B', 'E', 'L', 0, 0, 0, 0};
    label[kDiscLabelByte] =
        static_cast<uint8_t>((static_cast<uint8_t>(disc) ^ kDiscLabelXorKey) + kDiscLabelSubtractKey);
    return label;
}

} // namespace fixture
