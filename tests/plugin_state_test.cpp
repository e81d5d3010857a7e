/*
 * Checks how the plugin's state is written, restored, migrated and refused. makeBlock, stateXml
 * and param build state blocks by hand, good or damaged; the tests hand them to a StateHost or a
 * full TavrineAudioProcessor and read back parameter values and the current preset. Observed takes
 * a snapshot of both, so a refused block can be shown to have changed nothing. The last tests give
 * malformed bytes, deep nesting and unreadable documents to SafeXml directly or by way of state
 * blocks and preset files.
 */
#include "engine/PluginState.h"
#include "engine/SafeXml.h"
#include "engine/TavrineAudioProcessor.h"
#include "support/StateHost.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    // Builds a block as four bytes of magic, four of length, the text in UTF-8 and a zero byte.
    // The length counts the text alone; passing lengthField writes another number while leaving
    // the text whole, so a test can make the header lie.
    juce::MemoryBlock makeBlock (const juce::String& xmlText,
                                 std::optional<juce::uint32> lengthField = {},
                                 juce::uint32 magic = PluginState::blockMagic)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) lengthField.value_or ((juce::uint32) xmlText.getNumBytesAsUTF8()));
        out << xmlText;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Takes raw bytes, because a juce::String could not carry malformed UTF-8 or UTF-16 through
    // unchanged.
    juce::MemoryBlock makeBlockOfBytes (const juce::MemoryBlock& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) PluginState::blockMagic);
        out.writeInt ((int) text.getSize());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock utf16WithByteOrderMark (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeText (text, true, true, nullptr);
        return out.getMemoryBlock();
    }

    juce::String stateXml (const juce::String& root, const juce::String& rootAttributes, const juce::String& params)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + " " + rootAttributes + ">" + params + "</" + root + ">";
    }

    juce::String param (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return PluginState::parseBlock (block.getData(), (int) block.getSize());
    }

    // Holds the normalised parameter values and what the preset manager says about the current
    // preset. Equality is exact, with no tolerance, because the tests use it to show that nothing
    // was written or that two hosts agree.
    struct Observed
    {
        std::vector<float> values;
        int currentIndex;
        bool currentIsFactory, modified;
        juce::String displayName;

        static Observed of (StateHost& host)
        {
            Observed o { {}, host.presetManager.currentIndex, host.presetManager.currentIsFactory,
                         host.presetManager.isModified(), host.presetManager.getCurrentDisplayName() };

            for (auto* p : host.getParameters())
                o.values.push_back (p->getValue());

            return o;
        }

        bool operator== (const Observed& other) const
        {
            return values == other.values && currentIndex == other.currentIndex
                && currentIsFactory == other.currentIsFactory && modified == other.modified
                && displayName == other.displayName;
        }
    };
}

class PluginStateTest : public ::testing::Test
{
protected:
    // Members are built in order and destroyed in reverse, so the temporary home is in place
    // before host exists and outlasts it.
    TemporaryHome home;
    StateHost host;

    void restore (const juce::MemoryBlock& block)
    {
        host.setStateInformation (block.getData(), (int) block.getSize());
    }

    // A state that differs from a new instance in every field the checks could reset.
    void moveAwayFromDefaults()
    {
        // Index 8 is a factory preset other than the default 0, and the changes after it turn on
        // the modified flag too. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE (host.presetManager.loadPreset (8));
        host.setPlainValue (ParamIDs::volume, -5.0f);
        host.setPlainValue (ParamIDs::bypass, 1.0f);
    }
};

TEST_F (PluginStateTest, NewInstanceStateIsTheDocumentedBlock)
{
    juce::MemoryBlock block;
    host.getStateInformation (block);

    // Eight header bytes and the closing zero make nine, so a larger block has text, and the
    // header reads below stay inside it.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);

    // Written out instead of using PluginState::blockMagic, so a change to the constant, which
    // would turn away states already saved, fails here.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t) length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAVRINE ")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("dualFilter"), "1");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Varn Standard");
    EXPECT_EQ (xml->getStringAttribute ("presetUser"), "0");
    EXPECT_EQ (xml->getStringAttribute ("presetModified"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 37);

    // The four marks follow the tree's own properties, in this order.
    const auto count = xml->getNumAttributes();
    ASSERT_GE (count, 4);
    EXPECT_EQ (xml->getAttributeName (count - 4), "dualFilter");
    EXPECT_EQ (xml->getAttributeName (count - 3), "presetName");
    EXPECT_EQ (xml->getAttributeName (count - 2), "presetUser");
    EXPECT_EQ (xml->getAttributeName (count - 1), "presetModified");

    StateHost other;
    other.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (other.presetManager.currentIndex, 0);
    EXPECT_TRUE (other.presetManager.currentIsFactory);
    EXPECT_FALSE (other.presetManager.isModified());
    EXPECT_TRUE (Observed::of (other) == Observed::of (host));
}

TEST_F (PluginStateTest, SavedStateRestoresValuesAndPresetIntoANewInstance)
{
    struct Case { const char* what; std::function<void (StateHost&)> setUp; juce::String name; bool user, modified; };

    const Case cases[] = {
        { "factory", [] (StateHost& h) { h.presetManager.loadPreset (5); }, "Crimson Tremolo", false, false },
        { "factory, changed", [] (StateHost& h) { h.presetManager.loadPreset (5); h.setPlainValue (ParamIDs::wear, 0.9f); },
          "Crimson Tremolo", false, true },
        { "user", [] (StateHost& h) { h.setPlainValue (ParamIDs::tone, 0.4f); h.presetManager.saveUserPreset ("Mine"); },
          "Mine", true, false },
        { "user, changed", [] (StateHost& h) { h.presetManager.saveUserPreset ("Mine"); h.setPlainValue (ParamIDs::fuzz, 0.1f); },
          "Mine", true, true },
        { "deleted user", [] (StateHost& h) { h.presetManager.saveUserPreset ("Old"); h.presetManager.deleteUserPreset(); },
          "Old", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StateHost source;
        // Random values come first, then setUp. In the user cases they are part of what gets saved
        // as the preset, so a restore cannot pass by landing on the defaults. The fixed seed gives
        // the same values in each run.
        juce::Random random (45);

        for (auto* p : source.getParameters())
            p->setValueNotifyingHost (random.nextFloat());

        c.setUp (source);

        juce::MemoryBlock block;
        source.getStateInformation (block);

        // Created while a saved user preset is still on disk, because the target must find "Mine"
        // there to make it the current entry.
        StateHost target;
        target.setStateInformation (block.getData(), (int) block.getSize());

        const auto& params = source.getParameters();

        for (int i = 0; i < params.size(); ++i)
        {
            auto* from = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
            auto* to = dynamic_cast<juce::RangedAudioParameter*> (target.getParameters()[i]);
            // Compared as plain values, which is what the state holds; a random normalised value
            // can lie between two steps of a parameter and come back rounded to one.
            EXPECT_EQ (to->convertFrom0to1 (to->getValue()), from->convertFrom0to1 (from->getValue())) << from->getParameterID();
        }

        EXPECT_EQ (target.presetManager.getCurrentDisplayName(), c.name);
        // A deleted preset does not count as a user preset here: its index is -1, although its
        // name "Old" is still shown.
        EXPECT_EQ (target.presetManager.currentIndex >= 0 && ! target.presetManager.currentIsFactory, c.user);
        EXPECT_EQ (target.presetManager.isModified(), c.modified);
        EXPECT_EQ (target.presetManager.currentIndex, source.presetManager.currentIndex);

        // Removes the preset so the next case does not start with "Mine" already in the list.
        if (c.user)
            source.presetManager.deleteUserPreset();
    }
}

TEST_F (PluginStateTest, BlocksThatFailTheChecksChangeNothing)
{
    moveAwayFromDefaults();
    const auto before = Observed::of (host);
    // Would set the volume to 9 if loaded, so a block wrongly accepted shows against the -5 set
    // above.
    const auto good = stateXml ("TAVRINE", "dualFilter=\"1\"", param (ParamIDs::volume, "9"));

    struct Case { const char* what; juce::MemoryBlock block; };

    auto eightBytes = makeBlock (good);
    eightBytes.setSize (8);

    // The two lengths with their top bit set are negative as signed numbers, and a length of 20
    // stops the text right after version="1.0", inside the XML declaration.
    const Case cases[] = {
        { "empty", {} },
        { "exactly 8 bytes", eightBytes },
        { "other magic", makeBlock (good, {}, 0x21324357) },
        { "length 0", makeBlock (good, 0u) },
        { "length with its top bit set", makeBlock (good, 0x80000010u) },
        { "length -1", makeBlock (good, 0xffffffffu) },
        { "text that does not parse", makeBlock ("<TAVRINE dualFilter=\"1\"><PARAM") },
        { "length cutting the text", makeBlock (good, 20u) },
        { "other root", makeBlock (stateXml ("TAVRINE2", "dualFilter=\"1\"", param (ParamIDs::volume, "9"))) },
        { "preset file instead of state", makeBlock (stateXml ("WeylanPreset", "dualFilter=\"1\"", param (ParamIDs::volume, "9"))) },
        { "attribute named twice (found by fuzzing)",
          makeBlock (stateXml ("TAVRINE", "dualFilter=\"1\"", "<PARAM id=\"volume\" value=\"-2\" value=\"9\"/>")) },
        { "not text", juce::MemoryBlock ("\x56\x43\x32\x21\x04\0\0\0\xff\xfe\xfd\xfc", 12) },
        // The text is UTF-8 by definition: a byte-order mark is a character before the root.
        { "UTF-8 byte-order mark", makeBlock (juce::String::charToString (0xfeff) + good) },
        { "UTF-16 text", makeBlockOfBytes (utf16WithByteOrderMark (good)) },
    };

    for (const auto& c : cases)
    {
        // The host is not set back between cases, so once a block gets through, later cases can
        // fail as well; the first failure is the one to look at.
        restore (c.block);
        EXPECT_TRUE (Observed::of (host) == before) << c.what;
    }

    // The size claims 100 bytes behind a null pointer, so the pointer has to be checked before
    // anything is read.
    host.setStateInformation (nullptr, 100);
    EXPECT_TRUE (Observed::of (host) == before) << "no data";
}

TEST_F (PluginStateTest, BlocksThatPassTheChecksLoad)
{
    struct Case { const char* what; juce::MemoryBlock block; };

    const auto text = stateXml ("TAVRINE", "dualFilter=\"1\"", param (ParamIDs::volume, "9"));
    auto noZero = makeBlock (text);
    // Without the closing zero the reader has to go by the length and the block's size.
    noZero.setSize (noZero.getSize() - 1);

    // A length of 100000 counts only as far as the block reaches; unlike one that is zero,
    // negative or too short, it does not get the block refused.
    const Case cases[] = {
        { "plain", makeBlock (text) },
        { "length beyond the block", makeBlock (text, 100000u) },
        { "no closing zero byte", noZero },
        { "root in lower case", makeBlock (stateXml ("tavrine", "dualFilter=\"1\"", param (ParamIDs::volume, "9"))) },
    };

    for (const auto& c : cases)
    {
        // Starts from 0 each time, or the 9 left by the case before would make the next one pass.
        host.setPlainValue (ParamIDs::volume, 0.0f);
        restore (c.block);
        EXPECT_EQ (host.plainValue (ParamIDs::volume), 9.0f) << c.what;
    }
}

TEST_F (PluginStateTest, StateWithoutTheDualFilterMarkIsMigrated)
{
    struct Case { const char* rootAttributes; const char* filterMode; float lowPass, highPass; };

    // Without the mark, filterMode picks the one filter that keeps its value and the other is
    // opened: mode 1 keeps the high-pass at 300 and moves the low-pass to 20000, mode 0 keeps the
    // low-pass at 5000 and moves the high-pass to 20. The presence of the mark counts, not its
    // value: with dualFilter="0" both stay.
    const Case cases[] = {
        { "", "1", 20000.0f, 300.0f },
        { "", "0", 5000.0f, 20.0f },
        { "", nullptr, 5000.0f, 20.0f },   // a missing mode keeps the low-pass mode set before
        { "dualFilter=\"0\"", "0", 5000.0f, 300.0f },
        { "dualFilter=\"1\"", "1", 5000.0f, 300.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rootAttributes) + " filterMode " + (c.filterMode != nullptr ? c.filterMode : "-"));
        // The row without a filterMode of its own relies on this 0 being in place before the
        // restore.
        host.setPlainValue (ParamIDs::filterMode, 0.0f);
        auto params = param (ParamIDs::lowPass, "5000") + param (ParamIDs::highPass, "300");

        if (c.filterMode != nullptr)
            params += param (ParamIDs::filterMode, c.filterMode);

        restore (makeBlock (stateXml ("TAVRINE", c.rootAttributes, params)));
        EXPECT_EQ (host.plainValue (ParamIDs::lowPass), c.lowPass);
        EXPECT_EQ (host.plainValue (ParamIDs::highPass), c.highPass);
    }
}

TEST_F (PluginStateTest, PresetPropertiesDecideTheCurrentEntry)
{
    // The first user preset takes index 14, right after the 14 factory presets at 0 to 13.
    ASSERT_TRUE (host.presetManager.saveUserPreset ("Kept"));
    host.presetManager.loadPreset (0);

    struct Case { const char* attributes; int index; juce::String name; bool modified; };

    // An entry becomes current only if name and kind both match. Otherwise the index is -1, the
    // name is still shown and the state counts as modified even when presetModified says 0, as
    // with "Gone". With a match, a missing presetUser means factory and a missing presetModified
    // means unchanged; "true" and "yes" count as 1.
    const Case cases[] = {
        { "", -1, "Untitled", true },
        { "presetName=\"AM Radio\" presetUser=\"0\" presetModified=\"0\"", 11, "AM Radio", false },
        { "presetName=\"AM Radio\" presetModified=\"1\"", 11, "AM Radio", true },
        { "presetName=\"AM Radio\" presetUser=\"1\"", -1, "AM Radio", true },   // no user preset of that name
        { "presetName=\"am radio\"", -1, "am radio", true },                     // names are compared exactly
        { "presetName=\"Kept\" presetUser=\"1\" presetModified=\"0\"", 14, "Kept", false },
        { "presetName=\"Kept\" presetUser=\"true\"", 14, "Kept", false },
        { "presetName=\"Kept\" presetUser=\"yes\"", 14, "Kept", false },
        { "presetName=\"Gone\" presetUser=\"1\" presetModified=\"0\"", -1, "Gone", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        restore (makeBlock (stateXml ("TAVRINE", juce::String ("dualFilter=\"1\" ") + c.attributes, {})));
        EXPECT_EQ (host.presetManager.currentIndex, c.index);
        EXPECT_EQ (host.presetManager.getCurrentDisplayName(), c.name);
        EXPECT_EQ (host.presetManager.isModified(), c.modified);
    }
}

TEST_F (PluginStateTest, NonFiniteValuesInStateGiveTheDefault)
{
    // 1e300 fits a double but not a float, so as a parameter value it is infinite.
    for (const char* text : { "nan", "NaN", "inf", "-inf", "1e300", "-1e300" })
    {
        SCOPED_TRACE (text);
        // Both parameters start away from their defaults, so the 0 and 320 expected below show a
        // reset and not a value left alone.
        host.setPlainValue (ParamIDs::volume, 7.0f);
        host.setPlainValue (ParamIDs::echoTime, 900.0f);

        restore (makeBlock (stateXml ("TAVRINE", "dualFilter=\"1\"", param (ParamIDs::volume, text) + param (ParamIDs::echoTime, text))));
        EXPECT_EQ (host.plainValue (ParamIDs::volume), 0.0f);
        EXPECT_EQ (host.plainValue (ParamIDs::echoTime), 320.0f);

        for (auto* p : host.getParameters())
            EXPECT_TRUE (std::isfinite (p->getValue()));
    }
}

//==============================================================================
class ProcessorStateTest : public ::testing::Test
{
protected:
    TemporaryHome home;   // before the processor: its preset manager lists the folder at once
    TavrineAudioProcessor processor;

    // The id must name an existing parameter, since the lookup's result is used directly.
    float plain (const char* id) const
    {
        auto* p = processor.apvts.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
};

TEST_F (ProcessorStateTest, NewInstanceRestoresIntoANewInstanceAsTheFirstFactoryPreset)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TAVRINE");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Varn Standard");
    EXPECT_EQ (xml->getStringAttribute ("presetUser"), "0");
    EXPECT_EQ (xml->getStringAttribute ("presetModified"), "0");

    TavrineAudioProcessor other;
    other.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (other.presetManager.currentIndex, 0);
    EXPECT_TRUE (other.presetManager.currentIsFactory);
    EXPECT_FALSE (other.presetManager.isModified());
    EXPECT_EQ (other.getCurrentProgram(), 0);
}

TEST_F (ProcessorStateTest, StateRoundTripThroughTheProcessorKeepsEveryValue)
{
    processor.setCurrentProgram (12);
    // Set after the program, because choosing a program clears the modified flag and these changes
    // must turn it on again. The 0.8 below is normalised: on the pitch range it is -8 + 0.8 * 16 =
    // 4.8%.
    processor.apvts.getParameter (ParamIDs::bypass)->setValueNotifyingHost (1.0f);
    processor.apvts.getParameter (ParamIDs::ttPitch)->setValueNotifyingHost (0.8f);

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    TavrineAudioProcessor other;
    other.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* p : processor.apvts.processor.getParameters())
    {
        auto* from = dynamic_cast<juce::RangedAudioParameter*> (p);
        auto* to = other.apvts.getParameter (from->getParameterID());
        EXPECT_EQ (to->convertFrom0to1 (to->getValue()), from->convertFrom0to1 (from->getValue())) << from->getParameterID();
    }

    EXPECT_EQ (other.getRawParam (ParamIDs::bypass), 1.0f) << "the engine sees the restored deck state";
    EXPECT_EQ (other.getCurrentProgram(), 12);
    EXPECT_TRUE (other.presetManager.isModified());
}

TEST_F (ProcessorStateTest, ProgramsAreTheFactoryPresets)
{
    ASSERT_EQ (processor.getNumPrograms(), 14);
    const auto& factory = PresetManager::getFactoryPresets();

    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (processor.getProgramName (i), juce::String (factory[(size_t) i].name));
        processor.setCurrentProgram (i);
        EXPECT_EQ (processor.getCurrentProgram(), i);
        EXPECT_EQ (processor.presetManager.currentIndex, i);
        EXPECT_FALSE (processor.presetManager.isModified());
    }

    EXPECT_EQ (processor.getProgramName (1), "Think For Yourself");
    // Loading a program must not keep values from the one before, or the sound would depend on the
    // order in which programs were visited.
    EXPECT_EQ (plain (ParamIDs::lowPass), 20000.0f) << "the last program resets what program 1 set";

    processor.setCurrentProgram (13);
    const auto before = plain (ParamIDs::echoDiv);

    // One below the range, one past it, far outside, and the lowest int. The name comes back
    // empty, and the current program and its values stay.
    for (int index : { -1, 14, 1000, std::numeric_limits<int>::min() })
    {
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 13) << index;
        EXPECT_EQ (plain (ParamIDs::echoDiv), before);
    }

    // Renaming has no effect: the program names are fixed.
    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Surf Spring");

    // The program number stays within 0 to 13, so a user preset, whose index lies past 13, and no
    // preset at all, at -1, are both reported as 0.
    ASSERT_TRUE (processor.presetManager.saveUserPreset ("Mine"));
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "a user preset is no program";
    ASSERT_TRUE (processor.presetManager.deleteUserPreset());
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "nor is no preset";
}

//==============================================================================
TEST (OutsideText, MalformedUtf8IsReplacedAndNeverReadPastTheEnd)
{
    struct Case { std::vector<juce::uint8> bytes; std::vector<juce::juce_wchar> decoded; };

    const juce::juce_wchar r = 0xfffd;

    // Each malformed byte becomes its own U+FFFD, so the cut-off 0xe2 0x82 gives two and the
    // surrogate three. In the well-formed pair 0xc3 0xa9, 0x03 << 6 | 0x29 is 0xe9. A byte-order
    // mark at the start is dropped.
    const Case cases[] = {
        { { 'a', 'b' }, { 'a', 'b' } },
        { { 0xc3, 0xa9 }, { 0xe9 } },                                  // well-formed two bytes
        { { 0xf0, 0x9f, 0x8e, 0xb5 }, { 0x1f3b5 } },                   // well-formed four bytes
        { { 'a', 0xff }, { 'a', r } },                                 // stray lead byte at the end
        { { 'a', 0xe2, 0x82 }, { 'a', r, r } },                        // sequence cut off by the end
        { { 0xc0, 0x80, 'x' }, { r, r, 'x' } },                        // overlong zero
        { { 0xed, 0xa0, 0x80 }, { r, r, r } },                         // surrogate
        { { 0xf4, 0x90, 0x80, 0x80 }, { r, r, r, r } },                // beyond U+10FFFF
        { { 0x80, 'y' }, { r, 'y' } },                                 // stray continuation
        { { 0xef, 0xbb, 0xbf, 'z' }, { 'z' } },                        // byte-order mark
        { { 'a', 0, 'b' }, { 'a' } },                                  // text ends at a zero byte
    };

    for (const auto& c : cases)
    {
        const auto text = SafeXml::decodeText (c.bytes.data(), c.bytes.size());
        std::vector<juce::juce_wchar> decoded;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            decoded.push_back (p.getAndAdvance());

        EXPECT_EQ (decoded, c.decoded) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }
}

TEST_F (PluginStateTest, MalformedTextInStateOrPresetFileStillLoads)
{
    // Found by fuzzing: a run of 0xff bytes inside the state's closing tag made the
    // framework's parser read past the end of the text. There the bytes leave a closing
    // tag that matches no element, so the block is no document and changes nothing;
    // where they leave a document, it loads with the bytes replaced.
    const auto restoreBytes = [this] (const std::string& state)
    {
        restore (makeBlockOfBytes (juce::MemoryBlock (state.data(), state.size())));
    };

    restoreBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAVRINE dualFilter=\"1\" presetName=\"Bad\xff\">"
                  "<PARAM id=\"volume\" value=\"4\"/></TAVRINE\xff\xff\xff\xff>");
    EXPECT_EQ (host.plainValue (ParamIDs::volume), 0.0f);

    restoreBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAVRINE dualFilter=\"1\" presetName=\"Bad\xff\">"
                  "<PARAM id=\"volume\" value=\"4\"/>\xff\xff\xff\xff</TAVRINE>");
    EXPECT_EQ (host.plainValue (ParamIDs::volume), 4.0f);
    // The 0xff became U+FFFD, which is 0xef 0xbf 0xbd in UTF-8. The name is kept although no
    // preset is called that.
    EXPECT_EQ (host.presetManager.currentName, juce::String (juce::CharPointer_UTF8 ("Bad\xef\xbf\xbd")));

    // 0xe2 0x82 are the first two bytes of a three-byte character, cut off right before the
    // closing tag.
    const std::string preset = "<WeylanPreset dualFilter=\"1\"><PARAM id=\"wear\" value=\"0.25\"/>\xe2\x82</WeylanPreset>";
    host.presetManager.getUserPresetFolder().createDirectory();
    ASSERT_TRUE (host.presetManager.getUserPresetFolder().getChildFile ("Bad.weylan").replaceWithData (preset.data(), preset.size()));
    // The file was written without the manager, so the list has to be read again before the preset
    // can be found; its name is the file's name without the extension.
    host.presetManager.refreshList();
    ASSERT_TRUE (host.presetManager.loadPreset (host.presetManager.findIndex ("Bad", false)));
    EXPECT_EQ (host.plainValue (ParamIDs::wear), 0.25f);
}

TEST_F (PluginStateTest, DeeplyNestedInputIsRefusedInsteadOfExhaustingTheStack)
{
    moveAwayFromDefaults();
    const auto before = Observed::of (host);

    // Each pattern opens one more level per repetition for the framework's parser, which
    // recurses once per level: 200000 of them overflow the stack.
    for (const char* level : { "<a>", "< a\n b = 'x' >", "<a b=\"1\"><!-- > -->" })
    {
        SCOPED_TRACE (level);
        // The elements are never closed, so the text is no document anyway; what matters is that
        // it is turned away before the recursion starts. The patterns also vary the tags with line
        // breaks, single quotes and a > inside a comment.
        const auto deep = juce::String::repeatedString (level, 200000);
        restore (makeBlock (stateXml ("TAVRINE", "dualFilter=\"1\"", param (ParamIDs::volume, "9") + deep)));
        EXPECT_TRUE (Observed::of (host) == before);

        const auto file = host.presetManager.getUserPresetFolder().getChildFile ("Deep.weylan");
        host.presetManager.getUserPresetFolder().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<WeylanPreset dualFilter=\"1\">" + param (ParamIDs::volume, "9") + deep + "</WeylanPreset>"));
        host.presetManager.refreshList();
        EXPECT_FALSE (host.presetManager.loadPreset (host.presetManager.findIndex ("Deep", false)));
        host.presetManager.loadPreset (8);
        host.setPlainValue (ParamIDs::volume, -5.0f);
    }

    struct Case { int levels; bool safe; };

    for (const auto& c : { Case { 64, true }, Case { 65, false } })
    {
        // 64 open elements are accepted and 65 are not. The > inside the quotes must not count as
        // the end of the tag, and the 1000 self-closing elements at the deepest point must not add
        // levels.
        const auto text = juce::String::repeatedString ("<a x='>'>", c.levels) + juce::String::repeatedString ("<b/>", 1000)
                        + juce::String::repeatedString ("</a>", c.levels);
        const auto bytes = text.toStdString();
        EXPECT_EQ (SafeXml::parse (bytes.data(), bytes.size()) != nullptr, c.safe) << c.levels;
    }
}

TEST (OutsideText, DocumentsTheParserCannotReadSafelyAreRefused)
{
    struct Case { const char* text; bool accepted; };

    // Processing instructions are accepted before the root and inside an element's text, but not
    // inside a tag. A reference must name a real character: 0x7fffffff is beyond U+10FFFF and
    // 0xd800 is half of a surrogate pair, while 0xe9 and 0x1f3b5 pass.
    const Case cases[] = {
        { "<?xml version=\"1.0\"?><!-- c --><a b=\"1\"><c/>t</a>", true },
        { "<?xml version=\"1.0\"?><?other?><a/>", true },
        { "<a>t<?p?>t</a>", true },                       // found by fuzzing: the framework's parser never returned
        { "<a><!-- c -->t<?p?>x</a>", true },
        { "<a <?p?> b=\"1\"/>", false },
        { "<a b=\"1\" b=\"2\"/>", false },                 // found by fuzzing: attribute named twice
        { "<a><c b=\"1\" b=\"1\"/></a>", false },
        { "<a b=\"&#x7fffffff;\"/>", false },               // a reference to no character
        { "<a>&#xd800;</a>", false },
        { "<a b=\"&#xe9;\">&#x1f3b5;</a>", true },
    };

    for (const auto& c : cases)
    {
        const std::string bytes (c.text);
        EXPECT_EQ (SafeXml::parse (bytes.data(), bytes.size()) != nullptr, c.accepted) << c.text;
    }
}
