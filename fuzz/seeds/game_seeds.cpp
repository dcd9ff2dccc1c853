// Seeds for the readers of campaign data, top-gun files and help resources,
// and the word wrap.
#include "seeds/seeds.h"

#include "support/campaign_writer.h"
#include "support/help_writer.h"
#include "support/top_gun_writer.h"

#include <string>

namespace {

// The five resources after four u16 lengths, as fuzz_campaign cuts them.
std::vector<uint8_t> CampaignSeed(const fixture::CampaignImages& img)
{
    // The lengths take 8 bytes, low byte first, so a part of 300 bytes is written as 0x2C, 1.
    // Scores has no length and must come last, since it is whatever remains.
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>* part : {&img.campaign, &img.days, &img.names, &img.mapNames}) {
        out.push_back(static_cast<uint8_t>(part->size()));
        out.push_back(static_cast<uint8_t>(part->size() >> 8));
    }
    // The first four parts must keep the order of the loop above, or the lengths would cut the
    // wrong resources.
    for (const std::vector<uint8_t>* part : {&img.campaign, &img.days, &img.names, &img.mapNames, &img.scores}) {
        out.insert(out.end(), part->begin(), part->end());
    }
    return out;
}

} // namespace

VORN_FUZZ_SEEDS(campaign)
{
    sink.Put(0, CampaignSeed(fixture::BuildCampaign(fixture::TinyCampaign(0))));
    // The same kind of campaign reduced to a single day and with its scores list emptied.
    fixture::CampaignDesc one = fixture::TinyCampaign(1);
    one.days.resize(1);
    one.scores.clear();
    sink.Put(1, CampaignSeed(fixture::BuildCampaign(one)));
}

VORN_FUZZ_SEEDS(text_layout)
{
    // width / 2, line room, pool room / 4, font; then the text.
    auto seed = [](std::vector<uint8_t> head, const std::string& text) {
        head.insert(head.end(), text.begin(), text.end());
        return head;
    };
    // The head bytes are scaled: 40 means a width of 80 and 64 a pool of 256.
    sink.Put(0, seed({40, 16, 64, 0}, "Two words\nand a longer line that has to wrap somewhere"));
    // Ten letters without a space meet a width of 4 and a pool of 16, so there is no blank to wrap
    // at. A tab and a control byte follow.
    sink.Put(1, seed({2, 8, 4, 0}, "abcdefghij\t\x01z"));
    sink.Put(2, seed({0x80, 3, 1, 1}, " \n\n "));
}

VORN_FUZZ_SEEDS(top_gun)
{
    sink.Put(0, fixture::TopGunFileBytes({{1, "pilot", 5000, 12, 4000, 2}}, "Nobody"));
    // The resize fixes the file at 100 bytes whatever the writer produced, so a longer file ends
    // in mid-record.
    std::vector<uint8_t> shortFile = fixture::TopGunFileBytes({}, "x");
    shortFile.resize(100);
    sink.Put(1, shortFile);
}

VORN_FUZZ_SEEDS(online_helper)
{
    fixture::HelpDesc desc;
    fixture::HelpTopicDesc topic{"Mission_Tips.Eng", {}, 3, {}};
    // Both items must be added before the topic goes into desc.topics, which takes a copy.
    topic.items.push_back({2, 4, 100, 50, 40, 20, 0, 110, 10, 105, 120, "", "First tip"});
    topic.items.push_back({5, 1, 10, 10, 30, 12, 5, 0, 0, 0, 0, "BODY", "PIC"});
    desc.topics = {topic, {"Other", {}, 0, {{}}}};
    // Both images come from the same description, so they agree with each other. The size of the
    // first goes in front in two bytes; the texts run to the end.
    std::vector<uint8_t> d = fixture::HelpDescriptionBytes(desc), t = fixture::HelpTextsBytes(desc);
    std::vector<uint8_t> seed = {static_cast<uint8_t>(d.size()), static_cast<uint8_t>(d.size() >> 8)};
    seed.insert(seed.end(), d.begin(), d.end());
    seed.insert(seed.end(), t.begin(), t.end());
    sink.Put(0, seed);
}
