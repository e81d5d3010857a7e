// The framework's own connection to the X server, whose events the harness waits for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/support/ComponentHarness.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/DisplayTurn.h"

namespace juce
{
    // The framework's own dispatcher of one message; its public loops are compiled out
    // because the plug-in forbids modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Windows open near the top-left corner of the virtual screen and the real pointer is
    // parked in the opposite corner, so the X server never reports crossings of its own.
    const juce::Point<int> windowOrigin { 24, 24 };

    void parkRealPointer()
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        warpRealPointer (screen.getRight() - 2, screen.getBottom() - 2);
    }
}

ComponentHarness::ComponentHarness (juce::Component& componentToRun, int width, int height)
    : component (componentToRun), clock (juce::Time::currentTimeMillis())
{
    createWindowManagerAtoms();
    turn = std::make_unique<DisplayTurn>();
    parkRealPointer();
    component.setBounds (windowOrigin.x, windowOrigin.y, width, height);
    component.addToDesktop (0);
    component.setVisible (true);
    pumpUntil ([this] { return component.isShowing(); }, 1000);
    pump (10);

    // The framework only queues the window's mapping; it is on the screen, and its first
    // events are handled, before the pointer first moves.
    dispatchServerEvents();
}

ComponentHarness::~ComponentHarness()
{
    if (heldButtons.isAnyMouseButtonDown())
        release();

    moveAway();
    component.removeFromDesktop();
    pump (5);
    turn.reset();
}

juce::ComponentPeer& ComponentHarness::getPeer() const
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);
    return *peer;
}

juce::Image ComponentHarness::render (float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

void ComponentHarness::pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

bool ComponentHarness::pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        pump (2);
    }

    return true;
}

bool ComponentHarness::focusWindow()
{
    component.toFront (true);
    getPeer().grabFocus();
    return pumpUntil ([this] { return getPeer().isFocused(); }, 2000);
}

//==============================================================================
juce::Point<float> ComponentHarness::pointIn (const juce::Component& child, juce::Point<float> local) const
{
    return component.getLocalPoint (&child, local);
}

juce::Point<float> ComponentHarness::centreOf (const juce::Component& child) const
{
    return pointIn (child, child.getLocalBounds().toFloat().getCentre());
}

void ComponentHarness::send (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    clock += 10;
    lastPosition = position;

    // Handlers that ask for the current modifiers see the same keys as the event carries.
    juce::ModifierKeys::currentModifiers = modifiers;

    getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, clock);
}

void ComponentHarness::moveRealPointer (juce::Point<float> position)
{
    // Hover checks ask the X server where the pointer is, so the real pointer follows the
    // events. The crossing and motion events that the move causes are dispatched here,
    // before the harness's own event for the same place, so none of them can arrive later
    // (in the middle of a drag, or after the next click, say).
    const auto screen = component.localPointToGlobal (position).roundToInt();
    warpRealPointer (screen.x, screen.y);
    dispatchServerEvents();
}

void ComponentHarness::dispatchServerEvents()
{
    // Waiting a fixed time is not enough on a loaded machine, and the events may already
    // sit in the framework's queue, read there by a round trip (a hover check's question
    // where the pointer is), where its message loop does not look for them.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (fetchServerEvents (display, getPeer().getNativeHandle()) > 0)
        pumpUntil ([display] { return countUnhandledEvents (display) == 0; }, 2000);

    pump (1);
}

void ComponentHarness::moveTo (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    if (! heldButtons.isAnyMouseButtonDown())
        moveRealPointer (position);

    send (position, modifiers.withoutMouseButtons().withFlags (heldButtons.getRawFlags()));
}

void ComponentHarness::press (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    moveTo (position, modifiers);
    heldButtons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    send (position, modifiers.withoutMouseButtons().withFlags (juce::ModifierKeys::leftButtonModifier));
}

void ComponentHarness::dragTo (juce::Point<float> position)
{
    send (position, juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (heldButtons.getRawFlags()));
}

void ComponentHarness::release()
{
    heldButtons = {};
    send (lastPosition, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
    juce::ModifierKeys::currentModifiers = {};
    moveRealPointer (lastPosition);
}

void ComponentHarness::click (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // Far enough from the previous click that the two never count as a double-click.
    if (clock - lastClickTime < 2000)
        clock = lastClickTime + 2000;

    press (position, modifiers);
    release();
    lastClickTime = clock;
}

void ComponentHarness::doubleClick (juce::Point<float> position)
{
    click (position);
    press (position);
    release();
    lastClickTime = clock;
}

void ComponentHarness::wheel (juce::Point<float> position, float deltaX, float deltaY)
{
    moveTo (position);
    clock += 10;

    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;

    getPeer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, clock, details);
}

void ComponentHarness::moveAway()
{
    moveTo ({ -20.0f, -20.0f });
}

void ComponentHarness::pressKey (const juce::KeyPress& key)
{
    getPeer().handleKeyPress (key);
}

void ComponentHarness::type (const juce::String& text)
{
    for (auto c : text)
        pressKey (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
}

//==============================================================================
int countInkPixels (const juce::Image& image, juce::Colour background, int tolerance)
{
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);

            if (std::abs ((int) c.getRed() - (int) background.getRed()) > tolerance
                || std::abs ((int) c.getGreen() - (int) background.getGreen()) > tolerance
                || std::abs ((int) c.getBlue() - (int) background.getBlue()) > tolerance
                || std::abs ((int) c.getAlpha() - (int) background.getAlpha()) > tolerance)
                ++count;
        }
    }

    return count;
}

bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width; ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}

juce::File writeRender (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TAVRINE_TEST_OUTPUT_DIR);
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);

    return file;
}
