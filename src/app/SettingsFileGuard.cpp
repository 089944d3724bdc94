#include "app/SettingsFileGuard.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathKind.h"
#include "platform/SafeFileReader.h"
#include "platform/SafeXmlReader.h"

#include <cstring>
#include <vector>

namespace cmn
{
namespace
{
// The framework's settings file layout.
const juce::String fileTag { "PROPERTIES" };
const juce::String valueTag { "VALUE" };
const juce::Identifier nameAttribute { "name" };
const juce::Identifier valueAttribute { "val" };

/** The framework writes a value as a child element when its text parses as XML,
    and it parses each value again on every save: such a value must be XML the
    safe reader accepts, and is kept as that reader's tree. */
bool looksLikeXml (const juce::String& text)
{
    return text.trimStart().startsWithChar ('<');
}

/** Whether the framework's one-line writer can write the tree. It cannot always
    when an element directly follows a text node: it then writes that element, and
    all inside it, as if indented, and where it would break a line (before a child
    element, or between long attributes) it writes a line break it does not have (a
    null pointer) and crashes. The framework writes every XML value of the settings
    on one line, when it loads the file and when it stores a value; the program's
    own values never mix text and elements. */
bool canBeWrittenOnOneLine (const juce::XmlElement& element)
{
    bool afterText = false;

    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }

        if (afterText || ! canBeWrittenOnOneLine (*child))
            return false;
    }

    return true;
}

/** The text the framework's loader makes of one VALUE element, or nothing when it
    would crash making it. */
std::optional<juce::String> valueTextOf (const juce::XmlElement& value)
{
    if (auto* child = value.getFirstChildElement(); child != nullptr && ! child->isTextElement())
    {
        if (! canBeWrittenOnOneLine (*child))
            return std::nullopt;

        return child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    return value.getStringAttribute (valueAttribute);
}

bool sameBytes (const std::vector<char>& bytes, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    const auto length = utf8.sizeInBytes() - 1;
    return bytes.size() == length && std::memcmp (bytes.data(), utf8.getAddress(), length) == 0;
}

/** Removes what writes of the file left behind when the program was killed between
    writing aside and renaming: temporary files of a writer that is gone, beside the file
    and beside the file a link to it names, where a save writes. Other temporary files
    (of a copy of the program that runs, of other files) stay. */
void removeWriteLeftovers (const juce::File& file)
{
    for (const auto& written : { file, file.isSymbolicLink() ? file.getLinkedTarget() : file })
    {
        const auto prefix = "." + written.getFileName() + ".tmp-";

        for (const auto& found : written.getParentDirectory().findChildFiles (juce::File::findFiles, false, prefix + "*",
                                                                             juce::File::FollowSymlinks::no))
            if (found.getFileName().startsWith (prefix) && AtomicFileWriter::isLeftoverOfGoneWriter (found.getFileName()))
                found.deleteFile();
    }
}
} // namespace

std::optional<juce::StringPairArray> SettingsFileGuard::readValues (const juce::XmlElement& fileTree)
{
    if (! fileTree.hasTagName (fileTag))
        return std::nullopt;

    juce::StringPairArray values (false);

    for (const auto* value : fileTree.getChildWithTagNameIterator (valueTag))
    {
        const auto name = value->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        const auto text = valueTextOf (*value);

        if (! text.has_value())
            return std::nullopt;

        values.set (name, *text);
    }

    return values;
}

std::unique_ptr<juce::XmlElement> SettingsFileGuard::createDocument (const juce::StringPairArray& values)
{
    auto document = std::make_unique<juce::XmlElement> (fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        const auto& text = values.getAllValues()[i];
        auto* entry = document->createNewChildElement (valueTag);
        entry->setAttribute (nameAttribute, values.getAllKeys()[i]);

        if (! looksLikeXml (text))
        {
            entry->setAttribute (valueAttribute, text);
            continue;
        }

        auto xml = SafeXmlReader::parse (text);

        if (xml == nullptr || ! canBeWrittenOnOneLine (*xml))
            return nullptr;

        entry->addChildElement (xml.release());
    }

    return document;
}

juce::Result SettingsFileGuard::save (juce::PropertiesFile& settings)
{
    const juce::ScopedLock sl (settings.getLock());
    const auto written = write (settings.getFile(), settings.getAllProperties());

    if (written.wasOk())
        settings.setNeedsToBeSaved (false);

    return written;
}

juce::Result SettingsFileGuard::write (const juce::File& file, const juce::StringPairArray& values)
{
    const auto document = createDocument (values);

    if (document == nullptr)
        return juce::Result::fail ("a value in it is XML that cannot be stored safely");

    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("its folder could not be made (" + folder.getErrorMessage() + ")");

    return AtomicFileWriter::replace (file, document->toString());
}

juce::String SettingsFileGuard::describeFailedSave (const juce::File& settingsFile, const juce::Result& result)
{
    return "The settings file\n" + settingsFile.getFullPathName() + "\ncould not be written: "
           + result.getErrorMessage() + ".";
}

juce::File SettingsFileGuard::asideName (const juce::File& settingsFile, juce::Time when)
{
    const auto base = settingsFile.getFileName() + ".bad-" + when.formatted ("%Y%m%d-%H%M%S");
    auto aside = settingsFile.getSiblingFile (base);

    for (int n = 2; pathIsTaken (aside); ++n)
        aside = settingsFile.getSiblingFile (base + "-" + juce::String (n));

    return aside;
}

SettingsFileGuard::Result SettingsFileGuard::prepare (const juce::File& settingsFile)
{
    removeWriteLeftovers (settingsFile);

    // A regular file may be a link to one (settings kept with other dot-files often
    // are): it is read through the link, and a save replaces the file it names, keeping the link.
    if (! pathIsTaken (settingsFile) || (isRegularFile (settingsFile) && settingsFile.getSize() == 0))
        return {};

    // Read once: parsed, and compared with the file's own form.
    const auto bytes = SafeFileReader::read (settingsFile, SafeXmlReader::Limits{}.maxBytes);

    if (const auto tree = bytes.has_value() ? SafeXmlReader::parse (bytes->data(), bytes->size()) : nullptr)
    {
        const auto values = readValues (*tree);

        if (const auto document = values.has_value() ? createDocument (*values) : nullptr)
        {
            const auto text = document->toString();

            if (sameBytes (*bytes, text) || AtomicFileWriter::replace (settingsFile, text))
                return { Outcome::accepted, {} };
        }
    }

    const auto aside = asideName (settingsFile, juce::Time::getCurrentTime());

    if (::rename (settingsFile.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
        return { Outcome::movedAside, aside };

    return { Outcome::unusable, {} };
}
} // namespace cmn
