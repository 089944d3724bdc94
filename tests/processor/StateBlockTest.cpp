/*
 * Tests the processor's saved state block and the reading and writing of its preset parameter
 * values. The block is a binary envelope holding a magic value, a text length, UTF-8 XML and a
 * zero byte. The XML holds a params list and an otherState element with preset and editor fields.
 * The tests save blocks and read them back, and feed hand-built or damaged envelopes to
 * setStateInformation. They check that out-of-range or non-numeric values are clamped, defaulted
 * or kept, and that unreadable blocks change nothing.
 */
#include "ProcessorFixtures.h"

#include "platform/SafeXmlReader.h"

using namespace kestrelon::test;

namespace
{
// The eleven parameter IDs in the order the defaults element lists them; the round-trip test pairs
// its values array with them by index.
const char* const allIds[] = { "in_level", "bypass", "out_level", "drive", "blend", "bass",
                               "middle", "treble", "presence", "overdrive", "level" };

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Builds the layout EnvelopeAndLayout checks: magic, text length, text, zero byte. For the text
// "<a/>" that is 4 + 4 + 4 + 1 = 13 bytes with a length field of 4, so each block is 9 bytes
// longer than its text.
juce::MemoryBlock envelope (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

// Normalised values, 0 to 1, of all eleven parameters; comparing two such maps compares every
// parameter at once.
std::map<juce::String, float> valuesOf (KestrelonProcessor& processor)
{
    std::map<juce::String, float> values;

    for (const auto* id : allIds)
        values[id] = processor.parameterTree.getParameter (id)->getValue();

    return values;
}

TEST (StateBlock, EnvelopeAndLayout)
{
    KestrelonProcessor processor;
    const auto block = stateOf (processor);

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (block.getData()), 0x21324356u);
    // The length field counts the text alone, leaving out the 8 header bytes and the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4)), block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "state");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "params");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 11);

    const auto* other = xml->getChildElement (1);
    EXPECT_EQ (other->getTagName(), "otherState");
    const char* const order[] = { "preset_uid", "wnd.x", "wnd.y", "ctrl.x", "ctrl.y" };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (other->getAttributeName (i), order[i]);

    // Fresh processor defaults: -1 for no saved editor width, and a control panel centre of 0.5,
    // 0.0.
    EXPECT_EQ (other->getStringAttribute ("wnd.x"), "-1");
    EXPECT_EQ (other->getStringAttribute ("ctrl.x"), "0.5");
    EXPECT_EQ (other->getStringAttribute ("ctrl.y"), "0.0");
}

TEST (StateBlock, RoundTripRestoresEverything)
{
    KestrelonProcessor source;
    // One normalised value per ID in allIds, in the same order, including both ends 0 and 1.
    const float values[] = { 0.25f, 1.0f, 0.9f, 0.07f, 0.33f, 0.0f, 1.0f, 0.61f, 0.5f, 0.99f, 0.12f };

    for (int i = 0; i < 11; ++i)
        setNormalised (source, allIds[i], values[i]);

    source.currentPresetUid = "{11111111-2222-3333-4444-555555555555}";
    source.currentPresetFile = "/home/p/User/a.kstl_preset";
    source.currentPresetFileDigest = "0123456789abcdef0123456789abcdef";
    source.lastEditorSize = { 1300, 700 };
    source.controlPanelCentre = { 0.123456789f, 0.75f };

    const auto block = stateOf (source);

    KestrelonProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    EXPECT_EQ (restored.currentPresetUid, source.currentPresetUid);
    EXPECT_EQ (restored.currentPresetFile, source.currentPresetFile);
    EXPECT_EQ (restored.currentPresetFileDigest, source.currentPresetFileDigest);
    EXPECT_EQ (restored.lastEditorSize, source.lastEditorSize);
    EXPECT_EQ (restored.controlPanelCentre, source.controlPanelCentre);
    // Restoring a state leaves no undo history behind.
    EXPECT_FALSE (restored.undoManager.canUndo());
}

// The root tag is matched regardless of case.
TEST (StateBlock, CapitalRootTagIsAccepted)
{
    KestrelonProcessor processor;
    const auto block = envelope ("<STATE><params><PARAM id=\"drive\" value=\"77\"/></params>"
                                 "<otherState preset_uid=\"x\" wnd.x=\"800\" wnd.y=\"650\"/></STATE>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("drive")->load(), 77.0f);
    EXPECT_EQ (processor.currentPresetUid, "x");
    EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (800, 650));
    EXPECT_EQ (processor.controlPanelCentre, juce::Point<float> (0.5f, 0.0f));   // absent: kept
}

// Appends the first byte of each int's storage, its low byte on a little-endian machine, to build
// raw bytes by hand.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
        block.append (&v, 1);

    return block;
}

struct MalformedCase
{
    const char* name;
    juce::MemoryBlock block;
};

// Each case starts from a processor with a drive change recorded in undo and a set editor size. A
// rejected block must then alter no parameter, keep the undo history and editor size, and leave
// the preset UID at its default.
TEST (StateBlock, MalformedBlocksChangeNothing)
{
    const juce::String goodXml ("<state><params><PARAM id=\"drive\" value=\"3\"/></params><otherState preset_uid=\"y\"/></state>");
    auto wrongMagic = envelope (goodXml);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = envelope (goodXml);
    // Overwrites the second 32-bit word, the length field, in the machine's byte order.
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    auto negativeLength = envelope (goodXml);
    // With only the top bit set, this length is negative when read as a signed int.
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;

    // Covers empty and short blocks, a wrong magic value, zero and negative lengths, non-XML text,
    // a different root, cut characters, a repeated attribute and a document type declaration that
    // defines an entity.
    const MalformedCase cases[] = {
        { "empty", {} },
        { "eight bytes", bytes ({ 0x56, 0x43, 0x32, 0x21, 4, 0, 0, 0 }) },
        { "other magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "not xml", envelope ("this is not xml <") },
        { "other root", envelope ("<preset><params><PARAM id=\"drive\" value=\"3\"/></params></preset>") },
        { "processing instruction and text", envelope ("<state><?x?>t</state>") },
        { "cut multi-byte character", envelope ("<state>\xF1") },
        { "cut character reference", envelope ("<state>&#x") },
        { "repeated attribute", envelope ("<state><params><PARAM id=\"drive\" value=\"nan\" value=\"nan\"/></params></state>") },
        { "DOCTYPE", envelope ("<!DOCTYPE state [<!ENTITY e \"3\">]><state><params><PARAM id=\"drive\" value=\"&e;\"/></params></state>") },
    };

    for (const auto& c : cases)
    {
        KestrelonProcessor processor;
        processor.undoManager.beginNewTransaction();
        setValue (processor, "drive", 60.0f);
        processor.parameterTree.copyState();   // records the change in the undo history
        ASSERT_TRUE (processor.undoManager.canUndo());
        processor.lastEditorSize = { 1100, 640 };
        const auto before = valuesOf (processor);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (valuesOf (processor), before) << c.name;
        EXPECT_TRUE (processor.undoManager.canUndo()) << c.name;
        EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (1100, 640)) << c.name;
        EXPECT_EQ (processor.currentPresetUid, cmn::PluginProcessor::defaultPresetUid) << c.name;
    }
}

// A length field of 100000 over a much shorter text still loads the text that is present.
TEST (StateBlock, LengthBeyondTheDataIsCut)
{
    KestrelonProcessor processor;
    auto block = envelope ("<state><params><PARAM id=\"level\" value=\"20\"/></params></state>");
    static_cast<juce::uint32*> (block.getData())[1] = 100000;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("level")->load(), 20.0f);
}

// Out-of-range parameter numbers are clamped to the range, a nan value counts as missing, and
// editor and panel fields are clamped or kept as the inline comments show.
TEST (StateBlock, UntrustedNumbersAreTamed)
{
    KestrelonProcessor processor;
    processor.controlPanelCentre = { 0.3f, 0.4f };
    const auto block = envelope ("<state><params>"
                                 "<PARAM id=\"drive\" value=\"nan\"/>"
                                 "<PARAM id=\"blend\" value=\"1e999\"/>"
                                 "<PARAM id=\"bass\" value=\"-40\"/>"
                                 "<PARAM id=\"in_level\" value=\"7\"/>"
                                 "</params>"
                                 "<otherState wnd.x=\"99999999\" wnd.y=\"2\" ctrl.x=\"inf\" ctrl.y=\"-3\"/></state>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto raw = [&] (const char* id) { return processor.parameterTree.getRawParameterValue (id)->load(); };
    EXPECT_FLOAT_EQ (raw ("drive"), 50.0f);      // not a number: missing, so the default
    EXPECT_FLOAT_EQ (raw ("blend"), 100.0f);
    EXPECT_FLOAT_EQ (raw ("bass"), 0.0f);        // clamped by the range
    EXPECT_FLOAT_EQ (raw ("in_level"), 1.0f);
    // The width is clamped down to maxEditorSize while a height of 2 passes unchanged.
    EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (cmn::PluginProcessor::maxEditorSize, 2));
    EXPECT_FLOAT_EQ (processor.controlPanelCentre.x, 0.3f);   // not finite: kept
    EXPECT_FLOAT_EQ (processor.controlPanelCentre.y, 0.0f);   // clamped to 0..1
}

// Stray text and an unknown element before params stop neither known child from loading, whatever
// their order.
TEST (StateBlock, ChildrenAreFoundByTagNotPosition)
{
    KestrelonProcessor processor;
    const auto block = envelope ("<state>stray text<otherState preset_uid=\"p\" wnd.x=\"900\" wnd.y=\"600\"/>"
                                 "<extra/><params><PARAM id=\"drive\" value=\"12\"/></params></state>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("drive")->load(), 12.0f);
    EXPECT_EQ (processor.currentPresetUid, "p");
    EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (900, 600));
}

// Of duplicate PARAM entries only one is kept; unknown IDs and foreign elements are dropped on
// load.
TEST (StateBlock, OnlyKnownParametersAreKeptOneValueEach)
{
    KestrelonProcessor processor;
    const auto block = envelope ("<state><params>"
                                 "<PARAM id=\"drive\" value=\"70\"/>"
                                 "<PARAM id=\"drive\" value=\"20\"/>"
                                 "<PARAM id=\"not_a_parameter\" value=\"1\"/>"
                                 "<foreign x=\"1\"><deeper/></foreign>"
                                 "</params></state>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("drive")->load(), 70.0f);   // the first

    // What is written back is the state of the known parameters alone, and reads back.
    const auto written = stateOf (processor);
    // Skips the 8 header bytes and the closing zero so only the XML text is parsed.
    const auto xml = cmn::SafeXmlReader::parse (static_cast<const char*> (written.getData()) + 8, written.getSize() - 9);
    ASSERT_NE (xml, nullptr);
    const auto* params = xml->getChildByName ("params");
    ASSERT_NE (params, nullptr);
    // All eleven known parameters are written back, each as a PARAM with two attributes, and none
    // of the dropped entries return.
    EXPECT_EQ (params->getNumChildElements(), 11);

    for (const auto* param : params->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getNumAttributes(), 2);
    }

    KestrelonProcessor reread;
    reread.setStateInformation (written.getData(), (int) written.getSize());
    EXPECT_EQ (valuesOf (reread), valuesOf (processor));
}

// A width at the int minimum gives no size, a 20-digit width clamps to maxEditorSize, and 800.9 is
// cut to 800 while a height with no number becomes 1.
TEST (StateBlock, EditorSizeTextOfAnyLength)
{
    const std::pair<const char*, juce::Point<int>> cases[] = {
        { "wnd.x=\"-2147483648\" wnd.y=\"5\"", { -1, -1 } },
        { "wnd.x=\"99999999999999999999\" wnd.y=\"700\"", { cmn::PluginProcessor::maxEditorSize, 700 } },
        { "wnd.x=\"800.9\" wnd.y=\"abc\"", { 800, 1 } },
    };

    for (const auto& [attributes, expected] : cases)
    {
        KestrelonProcessor processor;
        const auto block = envelope (juce::String ("<state><params/><otherState ") + attributes + "/></state>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.lastEditorSize, expected) << attributes;
    }
}

TEST (StateBlock, NumbersWithEndlessExponents)
{
    // The framework's own number reading overflows an int on such exponents.
    KestrelonProcessor processor;
    processor.controlPanelCentre = { 0.3f, 0.4f };
    const auto block = envelope ("<state><params><PARAM id=\"drive\" value=\"5.74081e8202495575\"/></params>"
                                 "<otherState ctrl.x=\"1e-8202495575\" wnd.x=\"1e99999999999\" wnd.y=\"600\"/></state>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("drive")->load(), 50.0f);   // too large: the default
    EXPECT_FLOAT_EQ (processor.controlPanelCentre.x, 0.0f);                                    // too small: 0
    // Unlike the 20-digit width, an overflowing exponent gives no size, -1 by -1.
    EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (-1, -1));
}

// With wnd.y absent, the lone width is not used and the earlier 1000 by 700 becomes no size.
TEST (StateBlock, HalfAnEditorSizeIsNoSize)
{
    KestrelonProcessor processor;
    processor.lastEditorSize = { 1000, 700 };
    const auto block = envelope ("<state><params/><otherState wnd.x=\"1200\"/></state>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (-1, -1));
}

//==============================================================================
TEST (ParameterValues, DefaultsAreWrittenInListOrder)
{
    KestrelonProcessor processor;
    const auto& defaults = processor.defaultParameterValues;

    // Attributes follow allIds in order and hold normalised values, so drive's default is written
    // as "0.5".
    EXPECT_EQ (defaults.getTagName(), "Vexmora-Kestrelon");
    ASSERT_EQ (defaults.getNumAttributes(), 11);

    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (defaults.getAttributeName (i), allIds[i]);

    EXPECT_EQ (defaults.getStringAttribute ("bypass"), "0.0");
    EXPECT_EQ (defaults.getStringAttribute ("blend"), "1.0");
    EXPECT_EQ (defaults.getStringAttribute ("drive"), "0.5");
    // The written defaults match the processor they came from.
    EXPECT_TRUE (processor.matchesParameterValues (defaults));
}

TEST (ParameterValues, MatchFollowsEveryParameter)
{
    KestrelonProcessor processor;
    juce::XmlElement values ("preset");
    values.setAttribute ("uid", "keep me");
    // Writing adds parameter attributes beside existing ones such as uid without removing them.
    processor.writeParameterValues (values);
    EXPECT_EQ (values.getStringAttribute ("uid"), "keep me");
    EXPECT_TRUE (processor.matchesParameterValues (values));

    values.setAttribute ("not_a_parameter", 0.3);
    // Attributes that name no parameter are ignored by the match.
    EXPECT_TRUE (processor.matchesParameterValues (values));

    setValue (processor, "drive", 51.0f);
    // One step of drive, 50 to 51, breaks the match; setting it back restores it.
    EXPECT_FALSE (processor.matchesParameterValues (values));
    setValue (processor, "drive", 50.0f);
    EXPECT_TRUE (processor.matchesParameterValues (values));

    // A missing, nan or infinite value for any one parameter makes the match fail.
    for (const auto* broken : { "missing", "nan", "inf" })
    {
        juce::XmlElement copy (values);

        if (juce::String (broken) == "missing")
            copy.removeAttribute ("bypass");
        else
            copy.setAttribute ("bypass", broken);

        EXPECT_FALSE (processor.matchesParameterValues (copy)) << broken;
    }
}

TEST (ParameterValues, ApplySetsOnlyWhatIsThere)
{
    KestrelonProcessor processor;
    setValue (processor, "level", 80.0f);
    const auto before = valuesOf (processor);

    juce::XmlElement onlyDrive ("preset");
    onlyDrive.setAttribute ("drive", 0.25);
    // Only drive is present, so drive becomes 0.25 while level stays at 80 and the rest as before.
    processor.applyParameterValues (onlyDrive);

    auto expected = before;
    expected["drive"] = 0.25f;
    EXPECT_EQ (valuesOf (processor), expected);
}

TEST (ParameterValues, ApplyTamesUntrustedNumbers)
{
    KestrelonProcessor processor;
    juce::XmlElement values ("preset");
    values.setAttribute ("drive", "nan");
    values.setAttribute ("blend", "-2");
    values.setAttribute ("bass", "1e300");
    values.setAttribute ("middle", "abc");
    processor.applyParameterValues (values);

    const auto now = valuesOf (processor);
    EXPECT_FLOAT_EQ (now.at ("drive"), 0.5f);    // not finite: kept
    // -2 and 1e300 are clamped to the normalised ends 0 and 1.
    EXPECT_FLOAT_EQ (now.at ("blend"), 0.0f);
    EXPECT_FLOAT_EQ (now.at ("bass"), 1.0f);
    EXPECT_FLOAT_EQ (now.at ("middle"), 0.0f);   // no number reads as 0
}

// Pending updates are run before and after applying, then prepareToPlay; the smoothed overdrive
// must then read 90, the applied 0.9 in its own units.
TEST (ParameterValues, ApplyReachesTheSmoothing)
{
    KestrelonProcessor processor;
    runPendingUpdate (processor);
    juce::XmlElement values ("preset");
    values.setAttribute ("overdrive", 0.9);
    processor.applyParameterValues (values);
    runPendingUpdate (processor);
    processor.prepareToPlay (48000.0, 16);

    EXPECT_FLOAT_EQ (processor.findSmoothedParameter ("overdrive")->value.getCurrentValue(), 90.0f);
}
} // namespace
