#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  Reading XML from bytes that come from outside the program (saved state from a host,
    preset files from disk).

    The framework keeps UTF-8 text byte for byte as it is given, and its string and XML
    code steps through it by lead bytes alone: a malformed sequence (a stray 0xFF, a
    sequence cut off by the end) makes it step past the end of the text. So outside bytes
    are decoded here first, with every byte that does not belong to a well-formed
    sequence replaced by U+FFFD. The clean text is then parsed by pugixml, a parser made
    for untrusted input (it loads no outside files and expands no declared entities, and
    its reading takes time in proportion to the text), not by the framework's own parser,
    which can loop forever or recurse without bound on hostile text; the framework's
    elements are built from pugixml's tree.
*/
namespace SafeXml
{
    /** Decodes numBytes of outside text: UTF-16 with a byte-order mark as the framework
        reads it, anything else as UTF-8 (a leading byte-order mark skipped) with every
        malformed byte replaced. Stops at the first zero byte. Any thread. */
    juce::String decodeText (const void* data, size_t numBytes);

    /** Decodes numBytes as UTF-8 whatever they begin with, as the framework's state block
        reader takes its text: a byte-order mark is no mark (a UTF-8 one stays in the text
        as U+FEFF, which the parser refuses), every malformed byte is replaced. Stops at
        the first zero byte. Any thread. */
    juce::String decodeUtf8 (const void* data, size_t numBytes);

    /** The document element of outside bytes decoded as decodeText does (so as a file is
        read), or nullptr when they are no well-formed XML document, nest elements more
        than 64 levels deep (the framework's own walks over a tree recurse once per
        level), give one element more than 1024 attributes or name one twice, hold a
        character reference to
        something that is no character, or declare entities of their own. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);

    /** As parse, for bytes that are UTF-8 text by definition (see decodeUtf8). */
    std::unique_ptr<juce::XmlElement> parseUtf8 (const void* data, size_t numBytes);

    /** The document element of a file, or nullptr when it cannot be read, holds more than
        maximumBytes, or is no XML document by the checks above. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, size_t maximumBytes);
}
