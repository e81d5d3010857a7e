#include "SafeXml.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <set>
#include <vector>

namespace SafeXml
{

namespace
{
    constexpr juce::juce_wchar replacementCharacter = 0xfffd;

    bool isContinuation (juce::uint8 byte) noexcept    { return (byte & 0xc0) == 0x80; }

    // Length of the well-formed UTF-8 sequence at bytes[0], or 0 when it is malformed
    // (bad lead byte, missing or stray continuation, overlong form, surrogate, or a code
    // point beyond U+10FFFF). The sequence's code point goes to codePoint.
    size_t readSequence (const juce::uint8* bytes, size_t available, juce::juce_wchar& codePoint) noexcept
    {
        const auto lead = bytes[0];

        if (lead < 0x80)
        {
            codePoint = (juce::juce_wchar) lead;
            return 1;
        }

        size_t length;
        juce::uint32 value;
        juce::uint8 secondMin = 0x80, secondMax = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       { length = 2; value = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef)  { length = 3; value = lead & 0x0fu;
                                                  if (lead == 0xe0) secondMin = 0xa0;
                                                  if (lead == 0xed) secondMax = 0x9f; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { length = 4; value = lead & 0x07u;
                                                  if (lead == 0xf0) secondMin = 0x90;
                                                  if (lead == 0xf4) secondMax = 0x8f; }
        else                                    return 0;

        if (available < length || bytes[1] < secondMin || bytes[1] > secondMax)
            return 0;

        for (size_t i = 1; i < length; ++i)
        {
            if (! isContinuation (bytes[i]))
                return 0;

            value = (value << 6) | (bytes[i] & 0x3fu);
        }

        codePoint = (juce::juce_wchar) value;
        return length;
    }

    bool startsWith (const juce::uint8* bytes, size_t numBytes, std::initializer_list<juce::uint8> prefix) noexcept
    {
        if (numBytes < prefix.size())
            return false;

        return std::equal (prefix.begin(), prefix.end(), bytes);
    }
}

juce::String decodeText (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    auto* bytes = static_cast<const juce::uint8*> (data);

    // The framework turns UTF-16 into well-formed UTF-8 itself.
    if (startsWith (bytes, numBytes, { 0xff, 0xfe }) || startsWith (bytes, numBytes, { 0xfe, 0xff }))
        return juce::String::createStringFromData (data, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max()));

    if (startsWith (bytes, numBytes, { 0xef, 0xbb, 0xbf }))
        return decodeUtf8 (bytes + 3, numBytes - 3);

    return decodeUtf8 (bytes, numBytes);
}

juce::String decodeUtf8 (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::juce_wchar> codePoints;
    codePoints.reserve (numBytes + 1);

    for (size_t i = 0; i < numBytes && bytes[i] != 0;)
    {
        juce::juce_wchar codePoint = 0;
        const auto length = readSequence (bytes + i, numBytes - i, codePoint);

        codePoints.push_back (length > 0 ? codePoint : replacementCharacter);
        i += juce::jmax ((size_t) 1, length);
    }

    codePoints.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (codePoints.data()));
}

namespace
{
    // Follows the framework's XML parser through the text far enough to know how deep its
    // elements nest, without building anything and without recursion. Where the parser
    // gives up on a tag without reading its children, so does this; anything it cannot
    // tell counts as deeper, never as shallower. It also notes a processing instruction
    // after the first element has begun: inside an element the parser loops forever on
    // one that is followed by text ("<a>t<?p?>t</a>").
    class DocumentScanner
    {
    public:
        explicit DocumentScanner (const juce::String& source)
        {
            for (auto p = source.getCharPointer(); ! p.isEmpty();)
                text.push_back (p.getAndAdvance());
        }

        bool isSafe (int nestingLimit)
        {
            int depth = 0;

            while (pos < text.size() && ! sawLateInstruction)
            {
                if (at (0) != '<')
                {
                    ++pos;
                }
                else if (at (1) == '/')
                {
                    depth = juce::jmax (0, depth - 1);
                    skipPast (">");
                }
                else if (startsWith ("<![CDATA["))
                {
                    skipPast ("]]>");
                }
                else if (startsWith ("<!--"))
                {
                    skipPast ("-->");
                }
                else if (startsWith ("<?"))
                {
                    skipInstruction();
                }
                else if (readStartTagOpensElement() && ++depth > nestingLimit)
                {
                    return false;
                }
            }

            return ! sawLateInstruction;
        }

    private:
        std::vector<juce::juce_wchar> text;
        size_t pos = 0;
        bool sawElement = false, sawLateInstruction = false;

        void skipInstruction() noexcept
        {
            sawLateInstruction = sawLateInstruction || sawElement;
            skipPast ("?>");
        }

        juce::juce_wchar at (size_t offset) const noexcept
        {
            return pos + offset < text.size() ? text[pos + offset] : 0;
        }

        bool startsWith (const char* ascii) const noexcept
        {
            for (size_t i = 0; ascii[i] != 0; ++i)
                if (at (i) != (juce::juce_wchar) ascii[i])
                    return false;

            return true;
        }

        void skipPast (const char* ascii) noexcept
        {
            while (pos < text.size() && ! startsWith (ascii))
                ++pos;

            pos = juce::jmin (text.size(), pos + std::strlen (ascii));
        }

        static bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            if (c >= 0x80 && c < 0xa0)
                return false;

            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        void skipWhitespaceAndComments() noexcept
        {
            for (;;)
            {
                while (pos < text.size() && juce::CharacterFunctions::isWhitespace (text[pos]))
                    ++pos;

                if (startsWith ("<!--"))
                    skipPast ("-->");
                else if (startsWith ("<?"))
                    skipInstruction();
                else
                    return;
            }
        }

        void skipIdentifier() noexcept
        {
            while (pos < text.size() && isIdentifierChar (text[pos]))
                ++pos;
        }

        // At a '<' that starts a tag: reads the tag as the parser does. True when the tag
        // ends with '>' after well-formed attributes, which is when the parser goes on to
        // read children; false for an empty tag and for any tag it abandons.
        bool readStartTagOpensElement() noexcept
        {
            ++pos;
            skipWhitespaceAndComments();

            if (! isIdentifierChar (at (0)))
                return false;

            sawElement = true;
            skipIdentifier();

            for (;;)
            {
                skipWhitespaceAndComments();
                const auto c = at (0);

                if (c == '/' && at (1) == '>')
                {
                    pos += 2;
                    return false;
                }

                if (c == '>')
                {
                    ++pos;
                    return true;
                }

                if (! isIdentifierChar (c))
                    return false;

                skipIdentifier();
                skipWhitespaceAndComments();

                if (pos >= text.size() || text[pos++] != '=')
                    return false;

                skipWhitespaceAndComments();
                const auto quote = at (0);

                if (quote == '"' || quote == '\'')
                {
                    ++pos;

                    while (pos < text.size() && text[pos] != quote)
                        ++pos;

                    ++pos;
                }
            }
        }
    };

    // Far deeper than any document this program writes (two levels), far shallower than
    // what exhausts a small thread stack in the parser's recursion.
    constexpr int maximumNesting = 64;
}

bool isSafeToParse (const juce::String& text)
{
    return DocumentScanner (text).isSafe (maximumNesting);
}

namespace
{
    bool isWellFormedUtf8 (const juce::String& s) noexcept
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (s.toRawUTF8());
        const auto numBytes = std::strlen (s.toRawUTF8());

        for (size_t i = 0; i < numBytes;)
        {
            juce::juce_wchar codePoint = 0;
            const auto length = readSequence (bytes + i, numBytes - i, codePoint);

            if (length == 0)
                return false;

            i += length;
        }

        return true;
    }
}

bool isCleanDocument (const juce::XmlElement& root)
{
    // Walked without recursion: a document from outside may nest as deep as it likes.
    std::vector<const juce::XmlElement*> pending { &root };
    std::set<juce::String> names;

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        names.clear();

        if (element->isTextElement() && ! isWellFormedUtf8 (element->getText()))
            return false;

        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (! names.insert (element->getAttributeName (i)).second || ! isWellFormedUtf8 (element->getAttributeValue (i)))
                return false;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return true;
}

namespace
{
    std::unique_ptr<juce::XmlElement> parseDecoded (const juce::String& text)
    {
        if (text.isEmpty())
            return {};

        // The parser recurses once per level: a document nested deeply enough, which needs
        // only a few hundred kilobytes of "<a>", exhausts the stack.
        if (! isSafeToParse (text))
            return {};

        auto xml = juce::parseXML (text);

        if (xml != nullptr && ! isCleanDocument (*xml))
            return {};

        return xml;
    }
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes)
{
    return parseDecoded (decodeText (data, numBytes));
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const void* data, size_t numBytes)
{
    return parseDecoded (decodeUtf8 (data, numBytes));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, size_t maximumBytes)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maximumBytes)
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    // Read no more than allowed, whatever the file claims: a device or a file that grows
    // while it is read would otherwise fill the memory.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maximumBytes + 1);

    if (bytes.getSize() > maximumBytes)
        return {};

    return parse (bytes.getData(), bytes.getSize());
}

}
