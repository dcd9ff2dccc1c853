// Seeds for the game's readers of campaign data.
#include "seeds/seeds.h"

#include "support/campaign_writer.h"

namespace {

// The five resources after four u16 lengths, as fuzz_campaign cuts them.
std::vector<uint8_t> CampaignSeed(const fixture::CampaignImages& img)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>* part : {&img.campaign, &img.days, &img.names, &img.mapNames}) {
        out.push_back(static_cast<uint8_t>(part->size()));
        out.push_back(static_cast<uint8_t>(part->size() >> 8));
    }
    for (const std::vector<uint8_t>* part : {&img.campaign, &img.days, &img.names, &img.mapNames, &img.scores}) {
        out.insert(out.end(), part->begin(), part->end());
    }
    return out;
}

} // namespace

VORN_FUZZ_SEEDS(campaign)
{
    sink.Put(0, CampaignSeed(fixture::BuildCampaign(fixture::TinyCampaign(0))));
    fixture::CampaignDesc one = fixture::TinyCampaign(1);
    one.days.resize(1);
    one.scores.clear();
    sink.Put(1, CampaignSeed(fixture::BuildCampaign(one)));
}
