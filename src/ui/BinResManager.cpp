#include "ui/BinResManager.h"

#include <zlib.h>

namespace cmn
{

namespace
{
    const EmbeddedResource* findResource (int id)
    {
        if (id < 1 || id > numEmbeddedResources)
            return nullptr;

        return &EmbeddedResourceTable[id];
    }

    bool isStoredAsIs (const EmbeddedResource& resource)
    {
        return resource.storedSize == resource.unpackedSize;
    }
}

const void* BinResManager::getData (int id)
{
    auto* resource = findResource (id);
    return resource != nullptr ? resource->data : nullptr;
}

int BinResManager::getDataSize (int id)
{
    auto* resource = findResource (id);
    return resource != nullptr ? resource->storedSize : -1;
}

int BinResManager::getUnpackedSize (int id)
{
    auto* resource = findResource (id);
    return resource != nullptr ? resource->unpackedSize : -1;
}

bool BinResManager::getResource (int id, juce::MemoryBlock& block)
{
    auto* resource = findResource (id);
    return resource != nullptr && unpack (*resource, block);
}

bool BinResManager::unpack (const EmbeddedResource& resource, juce::MemoryBlock& block)
{
    if (resource.data == nullptr || resource.storedSize < 0 || resource.unpackedSize < 0
         || resource.unpackedSize == std::numeric_limits<std::int32_t>::max())
        return false;

    if (isStoredAsIs (resource))
    {
        block.replaceAll (resource.data, (size_t) resource.storedSize);
        return true;
    }

    // Room for one byte more than declared, so a stream longer than declared shows.
    // The stream counts only when zlib reached its end, which means the Adler-32
    // trailer was there and matched, with no bytes left over: a declared size of 0
    // thus takes an empty stream, not any bytes at all.
    const auto wanted = (size_t) resource.unpackedSize;
    block.setSize (wanted + 1);

    z_stream stream {};

    if (inflateInit (&stream) != Z_OK)
    {
        block.setSize (0);
        return false;
    }

    stream.next_in = const_cast<Bytef*> (resource.data);
    stream.avail_in = (uInt) resource.storedSize;
    stream.next_out = static_cast<Bytef*> (block.getData());
    stream.avail_out = (uInt) (wanted + 1);

    const auto result = inflate (&stream, Z_FINISH);
    const auto numInflated = (size_t) stream.total_out;
    const auto complete = result == Z_STREAM_END && stream.avail_in == 0 && numInflated == wanted;
    inflateEnd (&stream);

    // The block keeps exactly what was inflated, so no stale bytes trail the data.
    block.setSize (juce::jmin (wanted, numInflated));
    return complete;
}

juce::Image BinResManager::getImage (int id)
{
    juce::MemoryBlock block;

    if (! getResource (id, block))
        return {};

    juce::MemoryInputStream stream (block, false);
    return juce::ImageFileFormat::loadFrom (stream);
}

std::unique_ptr<juce::Drawable> BinResManager::createSvgDrawable (const juce::XmlElement* svg, float opacity)
{
    if (svg == nullptr)
        return nullptr;

    juce::XmlElement copy (*svg);

    // The icons keep their shapes (or one group of them) right under the root, so
    // fading the root's direct children fades the whole picture once. A NaN counts
    // as "not 1", as it compares unequal to everything.
    if (opacity != 1.0f)
        for (auto* child : copy.getChildIterator())
            child->setAttribute ("fill-opacity", juce::String (opacity));

    return juce::Drawable::createFromSVG (copy);
}

std::unique_ptr<juce::XmlElement> BinResManager::parseSvg (const juce::MemoryBlock& bytes)
{
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    juce::XmlDocument outer (text);

    if (auto root = outer.getDocumentElement (true); root == nullptr || ! root->getTagName().equalsIgnoreCase ("svg"))
        return nullptr;

    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> BinResManager::getInfoIconSvg()
{
    juce::MemoryBlock block;

    if (! getResource (infoIconId, block))
        return nullptr;

    return parseSvg (block);
}

std::unique_ptr<juce::Drawable> BinResManager::createInfoIconDrawable (float opacity)
{
    auto svg = getInfoIconSvg();
    return createSvgDrawable (svg.get(), opacity);
}

} // namespace cmn
