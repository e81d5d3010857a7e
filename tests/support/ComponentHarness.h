#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DisplayTurn;

/*  Runs one component headless as it would run in a host window: the component gets bounds
    and a real window (a peer) on the desktop of the virtual X server the tests run under,
    mouse and key events go through that peer (and the X server's real pointer follows them) (so hover, clicks, double-clicks and drags are
    what the framework makes of real input), the message loop is pumped on demand, and the
    component is rendered with createComponentSnapshot.

    Positions are in the coordinates of the top-level component; pointIn() converts from a
    child's. Every event gets a time stamp from the harness's own clock, so separate clicks
    never merge into double-clicks by accident and double-clicks are recognised reliably.
*/
class ComponentHarness
{
public:
    /** Gives the component the size and puts it on the desktop in a window of its own. */
    ComponentHarness (juce::Component& component, int width, int height);
    ~ComponentHarness();

    juce::Component& getComponent() noexcept             { return component; }
    juce::ComponentPeer& getPeer() const;

    /** The component as it paints now (children included). */
    juce::Image render (float scale = 1.0f);

    /** Dispatches pending messages (timers, asynchronous calls, repaints) for a while. */
    void pump (int milliseconds = 20)     { pumpMessages (milliseconds); }

    /** The same, for when no harness exists (after a component has gone, say). */
    static void pumpMessages (int milliseconds);

    /** Pumps until the condition holds or the time runs out; returns the condition. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);

    /** Brings the window to the front and waits until it has the keyboard focus. */
    bool focusWindow();

    //==============================================================================
    /** A point given in a child's coordinates, in the top-level component's. */
    juce::Point<float> pointIn (const juce::Component& child, juce::Point<float> local) const;
    juce::Point<float> centreOf (const juce::Component& child) const;

    void moveTo (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void press (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void dragTo (juce::Point<float> position);
    void release();
    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void doubleClick (juce::Point<float> position);
    void wheel (juce::Point<float> position, float deltaX, float deltaY);

    /** Moves the mouse out of the window, as when the pointer leaves it. */
    void moveAway();

    void pressKey (const juce::KeyPress& key);
    void type (const juce::String& text);

    /** Time of the next event; advance it to separate gestures. */
    void advanceClock (int milliseconds) noexcept   { clock += milliseconds; }

private:
    void send (juce::Point<float> position, juce::ModifierKeys modifiers);
    void moveRealPointer (juce::Point<float> position);
    void dispatchServerEvents();

    // The test programs share one X server and so one pointer: a harness holds the display
    // from before its window opens until it has closed, so parallel tests take turns.
    std::unique_ptr<DisplayTurn> turn;

    juce::Component& component;
    juce::Point<float> lastPosition;
    juce::ModifierKeys heldButtons;
    juce::int64 clock;
    juce::int64 lastClickTime = 0;

    JUCE_DECLARE_NON_COPYABLE (ComponentHarness)
};

/** Number of pixels of the image whose alpha is above the threshold and that differ from
    the background colour by more than the tolerance in any channel. */
int countInkPixels (const juce::Image& image, juce::Colour background, int tolerance = 40);

/** True when both images have the same size and every pixel is equal. */
bool imagesEqual (const juce::Image& a, const juce::Image& b);

/** Writes the image as a PNG into the test output folder (build/renders); returns the file. */
juce::File writeRender (const juce::Image& image, const juce::String& name);
