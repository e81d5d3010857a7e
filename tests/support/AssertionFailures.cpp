/*
 * Routes the framework's assertion messages into GoogleTest. Each logged line is checked for the
 * assertion prefix, then its location is looked up in a mutex-guarded list that scoped expectation
 * objects fill and empty. A line that is no assertion, or an expected one, is just printed; the
 * rest fail the running test or end the process.
 */
#include "tests/support/AssertionFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    constexpr const char* assertionPrefix = "JUCE Assertion failure in ";

    // Assertions fire on whichever thread trips them, the audio and plug-in threads included.
    struct ExpectedLocations
    {
        std::mutex mutex;
        std::vector<std::string> locations;     // not the framework's types: they count as leaks at exit
    };

    ExpectedLocations& expectedLocations()
    {
        // Never destroyed, like the logger that reads it.
        static auto* const expected = new ExpectedLocations();
        return *expected;
    }

    bool isExpected (const juce::String& location)
    {
        auto& expected = expectedLocations();
        const std::lock_guard<std::mutex> lock (expected.mutex);
        return std::find (expected.locations.begin(), expected.locations.end(), location.toStdString())
                   != expected.locations.end();
    }

    class AssertionFailureLogger final : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            // Empty when the prefix is absent.
            const auto location = message.fromFirstOccurrenceOf (assertionPrefix, false, false);

            if (! message.startsWith (assertionPrefix) || isExpected (location))
            {
                std::cerr << message << std::endl;
                return;
            }

            if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            {
                ADD_FAILURE_AT (location.upToLastOccurrenceOf (":", false, false).toRawUTF8(),
                                location.fromLastOccurrenceOf (":", false, false).getIntValue())
                    << message;
                return;
            }

            std::cerr << message << " (outside any test)" << std::endl;
            // Skips static destructors and exit handlers, since this can run while they are
            // already under way.
            std::_Exit (EXIT_FAILURE);
        }
    };
}

void failTestsOnFrameworkAssertions()
{
    // Never deleted: assertions can still fire while static objects are destroyed after main.
    static auto* const logger = new AssertionFailureLogger();
    juce::Logger::setCurrentLogger (logger);
}

ExpectedFrameworkAssertion::ExpectedFrameworkAssertion (const char* fileAndLine)
    : location (fileAndLine)
{
    auto& expected = expectedLocations();
    const std::lock_guard<std::mutex> lock (expected.mutex);
    expected.locations.push_back (location);
}

ExpectedFrameworkAssertion::~ExpectedFrameworkAssertion()
{
    auto& expected = expectedLocations();
    const std::lock_guard<std::mutex> lock (expected.mutex);
    // Removes one entry only, so when two objects expect the same location, it stays expected
    // until both have gone.
    expected.locations.erase (std::find (expected.locations.begin(), expected.locations.end(), location));
}
