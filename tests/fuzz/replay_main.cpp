#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
    // Where the framework's assertions are compiled in (Debug builds) they only write a line
    // to the logger; an input that trips one is a finding, so the replay stops there.
    struct StopOnAssertion final : juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (message.startsWith ("JUCE Assertion failure in "))
                std::abort();
        }
    };
}

// Plain-program stand-in for libFuzzer's driver: runs every file named on the command
// line, or found directly in a folder named there, through the fuzz target once, so
// CI keeps the seed corpus and every crash found so far passing.
int main (int argc, char** argv)
{
    juce::Array<juce::File> inputs;

    for (int i = 1; i < argc; ++i)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i]));

        if (path.isDirectory())
        {
            auto files = path.findChildFiles (juce::File::findFiles, false, "*");
            files.sort();
            inputs.addArray (files);
        }
        else if (path.existsAsFile())
        {
            inputs.add (path);
        }
        else
        {
            std::fprintf (stderr, "no such input: %s\n", argv[i]);
            return 1;
        }
    }

    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "no inputs to replay\n");
        return 1;
    }

    StopOnAssertion logger;
    juce::Logger::setCurrentLogger (&logger);

    for (const auto& file : inputs)
    {
        std::fprintf (stderr, "%s\n", file.getFileName().toRawUTF8());
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
        {
            std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }

    juce::Logger::setCurrentLogger (nullptr);
    std::printf ("replayed %d inputs\n", inputs.size());
    return 0;
}
