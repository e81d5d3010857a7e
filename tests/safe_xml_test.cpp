#include "engine/SafeXml.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace
{
    // What a reader hands on: the document element written out on one line, or "refused".
    std::string readAs (const std::string& bytes, bool utf8Only)
    {
        const auto xml = utf8Only ? SafeXml::parseUtf8 (bytes.data(), bytes.size())
                                  : SafeXml::parse (bytes.data(), bytes.size());

        if (xml == nullptr)
            return "refused";

        return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    }

    // Processor time this thread has spent, in milliseconds. A hang shows in it just as in
    // the wall clock, but the other programs of a loaded machine do not stretch it.
    double threadMilliseconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }

    std::string nested (const char* open, int levels, const char* inner, const char* close)
    {
        std::string text;

        for (int i = 0; i < levels; ++i)
            text += open;

        text += inner;

        for (int i = 0; i < levels; ++i)
            text += close;

        return text;
    }

    std::string withAttributes (int count)
    {
        std::string text = "<a";

        for (int i = 0; i < count; ++i)
            text += " b" + std::to_string (i) + "=\"\"";

        return text + "/>";
    }

    std::string utf16LittleEndian (const std::string& ascii)
    {
        std::string bytes { "\xff\xfe" };

        for (auto c : ascii)
            bytes += { c, '\0' };

        return bytes;
    }
}

// Every document that the readers of preset files and state blocks took before must read
// as it did, and every one they refused must stay refused.
TEST (OutsideXml, DocumentsReadAsTheyAlwaysHave)
{
    struct Case { std::string bytes; std::string file; std::string state; };

    const std::string deep64 = nested ("<a x='>'>", 64, "<b/>", "</a>");
    const std::string deep65 = nested ("<a x='>'>", 65, "<b/>", "</a>");

    const Case cases[] = {
        // As this program writes them.
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<WeylanPreset name=\"A &amp; B\" version=\"1.0.0\" dualFilter=\"1\">\r\n"
          "  <PARAM id=\"wear\" value=\"0.25\"/>\n  <PARAM id=\"volume\" value=\"-3.5\"/>\n</WeylanPreset>\n",
          "<WeylanPreset name=\"A &amp; B\" version=\"1.0.0\" dualFilter=\"1\"><PARAM id=\"wear\" value=\"0.25\"/><PARAM id=\"volume\" value=\"-3.5\"/></WeylanPreset>",
          "<WeylanPreset name=\"A &amp; B\" version=\"1.0.0\" dualFilter=\"1\"><PARAM id=\"wear\" value=\"0.25\"/><PARAM id=\"volume\" value=\"-3.5\"/></WeylanPreset>" },
        { "<TAVRINE presetName=\"x&#1;&#10;y\"><PARAM id=\"a\" value=\"1.0\"/></TAVRINE>",
          "<TAVRINE presetName=\"x&#1;&#10;y\"><PARAM id=\"a\" value=\"1.0\"/></TAVRINE>",
          "<TAVRINE presetName=\"x&#1;&#10;y\"><PARAM id=\"a\" value=\"1.0\"/></TAVRINE>" },

        // What else a well-formed document may hold.
        { "  \n<?xml version=\"1.0\"?>\n<a/>", "<a/>", "<a/>" },
        { "\xef\xbb\xbf<a b=\"\xc3\xa9\"/>", "<a b=\"&#233;\"/>", "refused" },
        { utf16LittleEndian ("<a b='1'/>"), "<a b=\"1\"/>", "refused" },
        { "<!-- c --><?pi x?>\n<a/><!-- after -->", "<a/>", "<a/>" },
        { "<!DOCTYPE a>\n<a/>", "<a/>", "<a/>" },
        { "<a b=\"&lt;&gt;&amp;&quot;&apos;\">&lt;x&gt;</a>", "<a b=\"&lt;&gt;&amp;&quot;'\">&lt;x&gt;</a>", "<a b=\"&lt;&gt;&amp;&quot;'\">&lt;x&gt;</a>" },
        { "<a b=\"&#xe9;&#233;\">&#x1f3b5;</a>", "<a b=\"&#233;&#233;\">&#127925;</a>", "<a b=\"&#233;&#233;\">&#127925;</a>" },
        { "<a  b = '1'\n c=\"2\" ><d\t/></a >", "<a b=\"1\" c=\"2\"><d/></a>", "<a b=\"1\" c=\"2\"><d/></a>" },
        { "<a>  t  <b/> \n </a>", "<a>  t  <b/></a>", "<a>  t  <b/></a>" },
        { "<a>x<!-- c -->y</a>", "<a>xy</a>", "<a>xy</a>" },
        { "<a>x\r\ny\rz</a>", "<a>x\ny\nz</a>", "<a>x\ny\nz</a>" },
        { "<a><![CDATA[<x>&]]></a>", "<a>&lt;x&gt;&amp;</a>", "<a>&lt;x&gt;&amp;</a>" },
        { "<a b=\"x\ny\"/>", "<a b=\"x&#10;y\"/>", "<a b=\"x&#10;y\"/>" },
        { "<a/> after", "<a/>", "<a/>" },
        { "<a>\xe2\x82</a>", "<a>&#65533;&#65533;</a>", "<a>&#65533;&#65533;</a>" },
        { std::string ("<a/>\0<b/>", 9), "<a/>", "<a/>" },
        { deep64, "ok", "ok" },
        { withAttributes (1024), "ok", "ok" },
        { "<a/><b/>", "<a/>", "<a/>" },
        { "<a>&#0;</a>", "<a/>", "<a/>" },
        { "<a b=\"<\"/>", "<a b=\"&lt;\"/>", "<a b=\"&lt;\"/>" },

        // What neither reader takes.
        { "", "refused", "refused" },
        { " \n ", "refused", "refused" },
        { "plain text", "refused", "refused" },
        { "<a>", "refused", "refused" },
        { "<a><b></a>", "refused", "refused" },
        { "<a b=\"1\" b=\"2\"/>", "refused", "refused" },
        { "<a><c b=\"1\" b=\"1\"/></a>", "refused", "refused" },
        { "<a b=\"&#x7fffffff;\"/>", "refused", "refused" },
        { "<a>&#xd800;</a>", "refused", "refused" },
        { "<a <?p?> b=\"1\"/>", "refused", "refused" },
        { deep65, "refused", "refused" },

        // Malformed text that the framework's own parser used to guess at.
        { "<a", "refused", "refused" },                             // was <a/>
        { "<a><b></c></a>", "refused", "refused" },                 // was <a><b/></a>
        { "<a b=c/>", "refused", "refused" },                       // was <a/>
        { "<a>&foo;</a>", "<a>&amp;foo;</a>", "<a>&amp;foo;</a>" },   // was <a>foo</a>
        { "<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>", "refused", "refused" },   // was <a>v</a>
        { "<a>x & y</a>", "<a>x &amp; y</a>", "<a>x &amp; y</a>" },   // was refused
        { "<a>t<?p?>t</a>", "<a>tt</a>", "<a>tt</a>" },             // never returned
        { withAttributes (1025), "refused", "refused" },             // took quadratic time
    };

    for (const auto& c : cases)
    {
        const auto shown = c.bytes.size() > 200 ? c.bytes.substr (0, 60) + "..." : c.bytes;
        const auto file = readAs (c.bytes, false);
        const auto state = readAs (c.bytes, true);

        EXPECT_EQ (c.file == "ok" ? (file != "refused" ? "ok" : file) : file, c.file) << "as a file: " << shown;
        EXPECT_EQ (c.state == "ok" ? (state != "refused" ? "ok" : state) : state, c.state) << "as a state: " << shown;
    }
}

// Neither reader may take long over any text: the framework's parser looped forever on
// the first (a preset file found by fuzzing: a declaration inside an unquoted attribute
// value), and the framework's elements, built one attribute or child at a time, cost
// time in proportion to the square of their number. Each of the others is about as
// large as a preset file may be.
TEST (OutsideXml, NoTextKeepsTheReadersBusy)
{
    juce::MemoryOutputStream hanging;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (hanging,
        "PD94bWwg/29klm5nPSJVVEYtOCI/Pg0KDQo8V2V5bGFuUHJlc2V0IGR1YWxGaWx0ZXI9IjEiPg0KPHBhcmFtIGlkPUVFRUVFRUVFRUVFRW1ldGVy"
        "Qm9vdmFsdWU9IjFlMzAuPD94bWxu3iI/Pv9kPSJieXBhc3MiIHZhbHVlPUEvIi8+PFBBUkFNIGl0PSIiIHZhbHVlPSIyIi8+PFBBUkFNLz48L1dl"
        "eWxhblByZXNl/////////z90Pg0K"));

    // Under AddressSanitizer in a debug build every copy of memory is checked and costs many
    // times more, so the texts there are an eighth as long and the bound is wider: the
    // readers' memory use is checked on texts of every kind, and a hang still shows.
   #if defined (__SANITIZE_ADDRESS__)
    static constexpr size_t textBytes = 1000000 / 8;
    constexpr double boundMilliseconds = 30000.0;
   #else
    static constexpr size_t textBytes = 1000000;
    constexpr double boundMilliseconds = 5000.0;
   #endif

    const auto repeated = [] (const std::string& head, const std::string& unit, const std::string& tail)
    {
        std::string text = head;
        std::string numbered;

        for (int i = 0; text.size() < textBytes; ++i)
        {
            numbered = unit;
            const auto mark = numbered.find ('@');

            if (mark != std::string::npos)
                numbered.replace (mark, 1, std::to_string (i));

            text += numbered;
        }

        return text + tail;
    };

    const std::string texts[] = {
        std::string (static_cast<const char*> (hanging.getData()), hanging.getDataSize()),
        repeated ("<a>", "t<?p?>", "</a>"),
        repeated ("<a>", "<b c=\"1\"/>", "</a>"),
        repeated ("", "<a>", ""),
        repeated ("", "<a>", "") + repeated ("", "</a>", ""),
        repeated ("<a>", "&#x1f3b5;&amp;", "</a>"),
        repeated ("<!DOCTYPE a [", "<!ELEMENT a ANY>", "]><a/>"),
        repeated ("<a>", "<!--c-->x", "</a>"),
        repeated ("<a>", "<![CDATA[x]]>", "</a>"),
        repeated ("<a b=\"", "&lt;", "\"/>"),
        repeated ("<a>", "<b c@=\"1\"/>", "</a>"),
        repeated ("<a", " b@=\"1\"", "/>"),
        repeated ("<a>", "<b@/>", "</a>"),
    };

    // A bound far above the time these take in a release build (under 0.2 s each, the
    // unique names under 2 s as the framework pools every name it meets), far below a hang.
    for (const auto& text : texts)
    {
        for (const auto utf8Only : { false, true })
        {
            const auto started = threadMilliseconds();
            readAs (text, utf8Only);
            EXPECT_LT (threadMilliseconds() - started, boundMilliseconds) << text.substr (0, 40);
        }
    }
}
