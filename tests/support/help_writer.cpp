/*
 * Turns a help description into the bytes of its two resources, which match up by order alone: the
 * n-th string of the texts belongs to the n-th item counted across the topics.
 */
#include "support/help_writer.h"

#include "common/byte_io.h"

namespace fixture {

namespace {
void Text(vorn::ByteWriter& w, const std::string& s)
{
    w.bytes(s.data(), s.size());
    w.u8(0);
}
} // namespace

std::vector<uint8_t> HelpDescriptionBytes(const HelpDesc& desc)
{
    vorn::ByteWriter w;
    Text(w, desc.defaultFont);
    for (const HelpTopicDesc& t : desc.topics) {
        Text(w, t.name);
        // A given itemCount is written as it is, even if it differs from the items that follow.
        w.i32(t.itemCount ? *t.itemCount : static_cast<int32_t>(t.items.size()));
        w.i32(t.initialDelay);
        for (const HelpItemDesc& i : t.items) {
            for (int32_t v : {i.delay, i.duration, i.boxX, i.boxY, i.boxWidth, i.boxHeight, i.kind, i.targetX, i.targetY,
                              i.baseStart, i.baseEnd}) {
                w.i32(v);
            }
            Text(w, i.font);
        }
    }
    // An empty topic name marks the end, so a real topic needs a name.
    w.u8(0);
    return w.take();
}

std::vector<uint8_t> HelpTextsBytes(const HelpDesc& desc)
{
    vorn::ByteWriter w;
    for (const HelpTopicDesc& t : desc.topics)
        for (const HelpItemDesc& i : t.items) Text(w, i.text);
    return w.take();
}

} // namespace fixture
