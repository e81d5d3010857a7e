#include "editor/HouseFonts.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
    // The free look-alikes come first, whatever else is installed, so the window is the same
    // picture on every machine; the scripts install them from Debian packages
    // (fonts-texgyre, fonts-urw-base35, fonts-dejavu-core). The designed families only stand
    // in when none of the look-alikes is there.
    const char* const sansFamilies[]  { "TeX Gyre Heros", "Nimbus Sans", "Nimbus Sans L", "Helvetica Neue",
                                        "Helvetica", "Liberation Sans", "DejaVu Sans" };
    const char* const serifFamilies[] { "TeX Gyre Schola", "C059", "Century Schoolbook L", "Georgia",
                                        "DejaVu Serif", "Liberation Serif" };

    // The framework lists only the fonts below the <dir> folders of fonts.conf itself, but
    // Debian's fonts-texgyre puts its files in the TeX tree and announces that folder to
    // fontconfig through conf.d, which the framework does not read.
    const char* const lookAlikeFolders[] { "/usr/share/texmf/fonts/opentype/public/tex-gyre" };
    const char* const lookAlikesInFolders[] { "TeX Gyre Heros", "TeX Gyre Schola" };

    // The family that supplies characters the chosen family has no glyph for; it covers
    // far more of Unicode than the Helvetica and Georgia look-alikes do.
    const char* const glyphFallbackFamily = "DejaVu Sans";

    // A code point no font maps, so asking for it yields the family's "missing glyph" shape.
    constexpr juce::juce_wchar unmappedCharacter = 0x10fffd;

    // Once, before the editor looks up any family.
    void registerLookAlikeFolders()
    {
        static const bool registered = []
        {
            const auto listed = juce::Font::findAllTypefaceNames();
            const auto isListed = [&listed] (const char* family) { return listed.contains (family, false); };

            // A machine whose font folders already hold them gets no second copy of each face.
            if (! std::all_of (std::begin (lookAlikesInFolders), std::end (lookAlikesInFolders), isListed))
                for (auto* folder : lookAlikeFolders)
                    if (juce::File (folder).isDirectory())
                        juce::Typeface::scanFolderForFonts (juce::File (folder));

            return true;
        }();

        juce::ignoreUnused (registered);
    }

    bool isInstalled (const juce::String& family)
    {
        registerLookAlikeFolders();
        static const juce::StringArray installed = juce::Font::findAllTypefaceNames();
        return installed.contains (family, false);
    }

    juce::String withoutWord (juce::String style, const juce::String& word)
    {
        return style.replace (word, {}, true).trim().replace ("  ", " ");
    }

    float advanceOf (juce::Typeface& typeface, juce::juce_wchar c)
    {
        return typeface.getStringWidth (juce::String::charToString (c));
    }

    /*  A typeface that draws every character the primary family has with the primary's own
        outline and advance, and takes every other character from a fallback family. The
        framework's own fallback only steps in when a glyph fails to load, but a font file
        answers an unmapped character with its (often empty) "missing glyph" shape, which
        would leave gaps in the text.
    */
    class FallbackGlyphTypeface final : public juce::CustomTypeface
    {
    public:
        FallbackGlyphTypeface (juce::Typeface::Ptr primaryToUse, juce::Typeface::Ptr fallbackToUse)
            : primary (std::move (primaryToUse)), fallback (std::move (fallbackToUse))
        {
            setCharacteristics (primary->getName(), primary->getStyle(), primary->getAscent(), L' ');
            primary->getOutlineForGlyph ((int) unmappedCharacter, missingShape);
            missingAdvance = advanceOf (*primary, unmappedCharacter);
        }

    protected:
        bool loadGlyphIfPossible (juce::juce_wchar c) override
        {
            auto& source = primaryHasGlyph (c) ? *primary : *fallback;

            juce::Path outline;
            source.getOutlineForGlyph ((int) c, outline);
            addGlyph (c, outline, advanceOf (source, c));

            // Kerning is only meaningful between two glyphs of the same family.
            for (const auto& [other, otherSource] : loaded)
            {
                if (otherSource != &source)
                    continue;

                addKerningPair (c, other, pairKerning (source, c, other));
                addKerningPair (other, c, pairKerning (source, other, c));
            }

            loaded.emplace_back (c, &source);
            return true;
        }

    private:
        bool primaryHasGlyph (juce::juce_wchar c)
        {
            if (juce::CharacterFunctions::isWhitespace (c) || c < 32)
                return true;

            juce::Path outline;
            primary->getOutlineForGlyph ((int) c, outline);

            if (outline.isEmpty())
                return false;

            return ! (outline.getBounds() == missingShape.getBounds()
                      && juce::approximatelyEqual (advanceOf (*primary, c), missingAdvance));
        }

        static float pairKerning (juce::Typeface& source, juce::juce_wchar first, juce::juce_wchar second)
        {
            const auto pair = juce::String::charToString (first) + juce::String::charToString (second);
            return source.getStringWidth (pair) - advanceOf (source, first) - advanceOf (source, second);
        }

        juce::Typeface::Ptr primary, fallback;
        juce::Path missingShape;
        float missingAdvance = 0.0f;
        std::vector<std::pair<juce::juce_wchar, juce::Typeface*>> loaded;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackGlyphTypeface)
    };

    // The resolved typefaces live until the framework shuts down, like its own typeface cache.
    class ResolvedTypefaces final : private juce::DeletedAtShutdown
    {
    public:
        ResolvedTypefaces() = default;
        ~ResolvedTypefaces() override { clearSingletonInstance(); }

        juce::Typeface::Ptr get (const juce::String& family, const juce::String& style)
        {
            const auto key = family + "\n" + style;
            auto found = typefaces.find (key);

            if (found == typefaces.end())
                found = typefaces.emplace (key, create (family, style)).first;

            return found->second;
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ResolvedTypefaces)

    private:
        static juce::Typeface::Ptr systemTypeface (const juce::String& requestedFamily, const juce::String& requestedStyle)
        {
            const auto family = houseFonts::resolveFamily (requestedFamily);
            return juce::Font (family, houseFonts::resolveStyle (family, requestedStyle), 10.0f).getTypefacePtr();
        }

        static juce::Typeface::Ptr create (const juce::String& family, const juce::String& style)
        {
            auto primary = systemTypeface (family, style);
            auto fallback = systemTypeface (glyphFallbackFamily, style);

            // Text the framework draws with its own fonts gets the same safety net.
            juce::Font::setFallbackFontName (houseFonts::resolveFamily (glyphFallbackFamily));

            if (primary == nullptr || fallback == nullptr || primary.get() == fallback.get())
                return primary != nullptr ? primary : fallback;

            return new FallbackGlyphTypeface (primary, fallback);
        }

        std::map<juce::String, juce::Typeface::Ptr> typefaces;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResolvedTypefaces)
    };

    JUCE_IMPLEMENT_SINGLETON (ResolvedTypefaces)
}

namespace houseFonts
{
    juce::String resolveFamily (const juce::String& requestedFamily)
    {
        auto pickFrom = [] (const auto& families) -> juce::String
        {
            for (auto* family : families)
                if (isInstalled (family))
                    return family;

            return {};
        };

        juce::String substitute;

        if (requestedFamily.equalsIgnoreCase ("Helvetica Neue") || requestedFamily.equalsIgnoreCase ("Helvetica"))
            substitute = pickFrom (sansFamilies);
        else if (requestedFamily.equalsIgnoreCase ("Georgia"))
            substitute = pickFrom (serifFamilies);
        else if (isInstalled (requestedFamily))
            substitute = requestedFamily;

        return substitute.isNotEmpty() ? substitute : juce::Font::getDefaultSansSerifFontName();
    }

    juce::String resolveStyle (const juce::String& installedFamily, const juce::String& requestedStyle)
    {
        registerLookAlikeFolders();
        const auto styles = juce::Font::findAllTypefaceStyles (installedFamily);

        if (styles.isEmpty())
            return requestedStyle;

        juce::StringArray candidates { requestedStyle,
                                       requestedStyle.replace ("Italic", "Oblique", true),
                                       requestedStyle.replace ("Oblique", "Italic", true) };

        // Weights between regular and bold fall back to the regular weight of the same slant.
        for (auto* weight : { "Medium", "Semibold", "SemiBold", "Demi", "Book", "Light" })
        {
            const auto slant = withoutWord (requestedStyle, weight);

            if (slant != requestedStyle)
                candidates.addArray ({ slant.isEmpty() ? juce::String ("Regular") : slant,
                                       slant.replace ("Italic", "Oblique", true) });
        }

        candidates.addArray ({ "Regular", "Book", "Roman", "Normal" });

        for (const auto& candidate : candidates)
            for (const auto& style : styles)
                if (style.equalsIgnoreCase (candidate))
                    return style;

        return styles[0];
    }

    juce::Typeface::Ptr getTypeface (const juce::String& requestedFamily, const juce::String& requestedStyle)
    {
        return ResolvedTypefaces::getInstance()->get (requestedFamily, requestedStyle);
    }
}
