#pragma once

#include <juce_core/juce_core.h>

#include <string>

/*  With the framework's assertions compiled in (Debug builds), a failed jassert only writes
    "JUCE Assertion failure in FILE:LINE" to the current logger and carries on, because no
    debugger is attached to a test program. failTestsOnFrameworkAssertions installs a logger
    that turns that line into a failure of the running test or, outside any test (the leak
    checks after main), into a failed exit of the whole program. Call it once at the start of
    main; the logger stays installed until the process ends.
*/
void failTestsOnFrameworkAssertions();

/*  One framework assertion, named as the framework reports it ("juce_String.cpp:2134"), that
    is expected while this object lives: it is printed but fails nothing. For assertions that
    a test provokes on purpose, or that the framework raises about itself.
*/
class ExpectedFrameworkAssertion final
{
public:
    explicit ExpectedFrameworkAssertion (const char* fileAndLine);
    ~ExpectedFrameworkAssertion();

private:
    std::string location;

    JUCE_DECLARE_NON_COPYABLE (ExpectedFrameworkAssertion)
};
