#include "SafeXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>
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
    // Far deeper than any document this program writes (two levels), far shallower than
    // what exhausts a small thread stack in the framework's recursive walks over a tree
    // (copying, writing and deleting an element all recurse once per level).
    constexpr int maximumNesting = 64;

    // Far more than any element this program writes (six), few enough that the framework,
    // which looks through an element's attributes each time it adds one, stays quick.
    constexpr size_t maximumAttributes = 1024;

    // Character references are decoded, CDATA kept, line ends made "\n" (as the framework
    // reads text); attribute values keep their tabs and line breaks, and whitespace-only
    // text is sorted out below, where text split by a comment is joined again. The
    // document type is kept only to see whether it declares entities.
    constexpr unsigned int parseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol
                                        | pugi::parse_ws_pcdata | pugi::parse_doctype;

    bool isWellFormedUtf8 (const char* text) noexcept
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
        const auto numBytes = std::strlen (text);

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

    // Builds the framework's element from the parsed tree, without recursion (the tree
    // may nest as deep as the text did). Null when an element is nested too deep, has too
    // many attributes or names one twice (XML forbids it, and the framework would keep
    // only the last), or when a character reference produced something that is no
    // character.
    class ElementBuilder
    {
    public:
        std::unique_ptr<juce::XmlElement> build (const pugi::xml_node& source)
        {
            auto root = createElement (source);

            if (root == nullptr)
                return {};

            pending.push_back ({ source, root.get(), 1 });

            while (! pending.empty())
            {
                const auto next = pending.back();
                pending.pop_back();

                if (! addChildren (next))
                    return {};
            }

            return root;
        }

    private:
        struct Pending
        {
            pugi::xml_node source;
            juce::XmlElement* target;
            int depth;
        };

        std::vector<Pending> pending;
        std::set<std::string_view> attributeNames;

        std::unique_ptr<juce::XmlElement> createElement (const pugi::xml_node& source)
        {
            if (! isWellFormedUtf8 (source.name()))
                return {};

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (source.name()));
            attributeNames.clear();

            for (const auto& attribute : source.attributes())
            {
                if (attributeNames.size() >= maximumAttributes
                    || ! attributeNames.insert (attribute.name()).second
                    || ! isWellFormedUtf8 (attribute.name()) || ! isWellFormedUtf8 (attribute.value()))
                    return {};

                element->setAttribute (juce::String::fromUTF8 (attribute.name()), juce::String::fromUTF8 (attribute.value()));
            }

            return element;
        }

        // The framework appends a child by walking the list of those before it; children
        // are gathered first and put in front one by one, so that a document with very
        // many of them costs no more than one with few.
        bool addChildren (const Pending& parent)
        {
            // An element one level below the limit may stand there as long as it is empty.
            if (parent.depth > maximumNesting)
                return ! parent.source.first_child();

            std::vector<std::unique_ptr<juce::XmlElement>> children;
            std::string text;

            const auto flushText = [&]
            {
                const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());

                if (content.containsNonWhitespaceChars())
                    children.emplace_back (juce::XmlElement::createTextElement (content));

                text.clear();
            };

            for (const auto& child : parent.source.children())
            {
                switch (child.type())
                {
                    case pugi::node_pcdata:
                        if (! isWellFormedUtf8 (child.value()))
                            return false;

                        text += child.value();
                        break;

                    case pugi::node_cdata:
                        flushText();
                        children.emplace_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (child.value())));
                        break;

                    case pugi::node_element:
                        flushText();
                        children.push_back (createElement (child));

                        if (children.back() == nullptr)
                            return false;

                        pending.push_back ({ child, children.back().get(), parent.depth + 1 });
                        break;

                    case pugi::node_null:
                    case pugi::node_document:
                    case pugi::node_comment:
                    case pugi::node_pi:
                    case pugi::node_declaration:
                    case pugi::node_doctype:
                        break;
                }
            }

            flushText();

            for (auto it = children.rbegin(); it != children.rend(); ++it)
                parent.target->prependChildElement (it->release());

            return true;
        }
    };

    // Text before the document element, a byte-order mark left in text that is UTF-8 by
    // definition included, makes no document, as it always has for these readers.
    bool startsWithMarkup (const juce::String& text)
    {
        auto p = text.getCharPointer();
        p.incrementToEndOfWhitespace();
        return *p == '<';
    }

    std::unique_ptr<juce::XmlElement> parseDecoded (const juce::String& text)
    {
        if (text.isEmpty() || ! startsWithMarkup (text))
            return {};

        pugi::xml_document document;
        const auto* utf8 = text.toRawUTF8();

        if (! document.load_buffer (utf8, std::strlen (utf8), parseOptions, pugi::encoding_utf8))
            return {};

        // Entities a document declares for itself are not expanded; rather than read such
        // a document with its references left as they stand, it is refused.
        const auto doctype = document.find_child ([] (const pugi::xml_node& n) { return n.type() == pugi::node_doctype; });

        if (doctype && std::strstr (doctype.value(), "<!ENTITY") != nullptr)
            return {};

        const auto root = document.find_child ([] (const pugi::xml_node& n) { return n.type() == pugi::node_element; });

        if (! root)
            return {};

        return ElementBuilder().build (root);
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
