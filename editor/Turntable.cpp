/*
 * Draws a record player and animates it from three values: bypass arrives through an attachment
 * callback, while speed and pitch are polled from atomics on each tick. Layout computes the
 * geometry and renders two cached pictures; ticks then ease the arm, motor level and platter
 * speed, and painting reads that state. Drawing and hit testing share one arm frame: origin at the
 * pivot, y along the arm, x across it, stylus at (-6, armLength). A click sets the parameter, and
 * the callback that follows restarts the animation. The first layout has to come before any
 * animation.
 */
#include "Turntable.h"

#include "DrawingKit.h"

#include <cmath>

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // 33 1/3 rpm in radians per second: the label's turning rate at speed factor 1.
    constexpr float radiansPerSecondAt33 = 3.4906585f;

    // Time in which an eased value covers about 63% of its remaining distance; the next constant
    // works the same way. The two after that are durations of full linear ramps.
    constexpr float armTimeConstant = 0.11f;
    constexpr float speedTimeConstant = 0.12f;
    constexpr float spinUpSeconds = 0.6f;
    constexpr float runDownSeconds = 1.2f;
    constexpr float longestStepSeconds = 0.05f;
    // In radians. With an arm 300 px long this is 0.12 px at the stylus, so the final snap to the
    // target can't be seen.
    constexpr float settledArmDifference = 0.0004f;

    // Slightly more than the 22 px radius of the pivot's drawn base.
    constexpr float pivotHitRadius = 24.0f;

    // The record picture holds twice the drawn resolution; the label covers 0.36 of the radius.
    constexpr float labelRadiusRatio = 0.36f;

    // Takes the top left corner of the bounding box, unlike strokeRing, which takes the centre.
    void fillDisc (juce::Graphics& g, float x, float y, float diameter)
    {
        g.fillEllipse (x, y, diameter, diameter);
    }

    void strokeRing (juce::Graphics& g, juce::Point<float> centre, float radius, float lineWidth)
    {
        g.drawEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f, lineWidth);
    }

    // This and the next shapes are built in the arm frame, so negative y lies behind the pivot.
    // The weight spans y = -50 to -24, and the tube begins at its front edge.
    juce::Path makeCounterweight()
    {
        juce::Path p;
        p.addRoundedRectangle (-11.0f, -50.0f, 22.0f, 26.0f, 4.0f);
        return p;
    }

    juce::Path makePolygon (std::initializer_list<juce::Point<float>> corners)
    {
        juce::Path p;
        auto first = true;

        for (auto corner : corners)
        {
            if (first)
                p.startNewSubPath (corner);
            else
                p.lineTo (corner);

            first = false;
        }

        p.closeSubPath();
        return p;
    }

    // The far end is shifted by -4.92 so that the tube leans towards the stylus offset of -6. It
    // ends 2 px inside the headshell, which starts at length - 32, so no gap opens at the joint.
    juce::Path makeTube (float length)
    {
        return makePolygon ({ { -2.6f, -24.0f }, { 2.6f, -24.0f },
                              { -2.32f, length - 30.0f }, { -7.52f, length - 30.0f } });
    }

    // Centred on x = -6 like the stylus, and reaching 4 px beyond it.
    juce::Path makeHeadshell (float length)
    {
        return makePolygon ({ { -13.5f, length - 32.0f }, { 1.5f, length - 32.0f },
                              { 0.5f, length + 4.0f }, { -12.5f, length + 4.0f } });
    }

    juce::Path makeFingerLift (float length)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, length - 22.0f);
        p.lineTo (11.0f, length - 17.0f);
        return p;
    }

    juce::Path makeCartridge (float length)
    {
        juce::Path p;
        p.addRectangle (-10.5f, length - 12.0f, 9.0f, 12.0f);
        return p;
    }
}

//==============================================================================
Turntable::Turntable (juce::RangedAudioParameter& bypassParameter,
                      const std::atomic<float>* rawRpmValue,
                      const std::atomic<float>* rawPitchValue,
                      EditorClock& clockToRunOn)
    : bypassAttachment (bypassParameter, [this] (float value) { bypassChanged (value); }, nullptr),
      rpmValue (rawRpmValue),
      pitchValue (rawPitchValue),
      clock (clockToRunOn)
{
    setTitle ("Bypass");
    setDescription ("Tonearm: on the record = effects on, on the rest = bypassed");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Before the first layout this only records the deck state, so the first picture
    // already shows the arm where it belongs.
    bypassAttachment.sendInitialUpdate();
}

Turntable::~Turntable()
{
    // The clock is used here for the last time, so it has to outlive this component.
    clock.stopTimer (*this);
}

//==============================================================================
void Turntable::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The pivot keeps a fixed distance from the top right corner, whatever the size of the record.
    armPivot = { w - 38.0f, 58.0f };

    // The smaller of a height limit and a width limit. At 400 x 300 these are 138 and 150.4, so r
    // = 138 and the centre is (152, 146), which leaves 8 px above the record and 16 px below.
    const auto r = juce::jmin ((h - 12.0f) * 0.5f - 6.0f, (w - 24.0f) * 0.4f);
    platterRadius = r;
    platterCentre = { r + 14.0f, h - 12.0f - r - 4.0f };

    // y grows downwards, so the angle of -0.7 puts the target in the upper right of the record, at
    // 80% of its radius.
    const auto stylusTarget = platterCentre + juce::Point<float> (std::cos (-0.7f), std::sin (-0.7f)) * (0.8f * r);
    const auto d = armPivot.getDistanceFrom (stylusTarget);

    // The stylus sits 6 px across the arm's axis, so the length along the axis is shorter
    // than the distance from the pivot to the target.
    armLength = std::sqrt (juce::jmax (d * d - 36.0f, 1.0f));
    // The direction from pivot to target minus the stylus's direction in the unturned arm frame
    // gives the rotation that lays the stylus on the target. In the 400 x 300 example, 3.01 - 1.62
    // gives about 1.39 rad. Angle 0 points straight down, and positive angles swing the arm left
    // over the record.
    armAngleOnRecord = std::atan2 (stylusTarget.y - armPivot.y, stylusTarget.x - armPivot.x)
                     - std::atan2 (armLength, -6.0f);
    armAngleAtRest = -0.06f;

    // Twice the drawn diameter; r = 138 gives 552 px. For very small components r is negative, and
    // so is this size.
    const auto recordSize = juce::roundToInt (4.0f * r);

    if (recordSize <= 0)
    {
        // Too small to hold a record: draw no pictures rather than empty images.
        recordImage = {};
        labelImage = {};
    }
    else if (recordImage.isNull() || recordImage.getWidth() != recordSize)
    {
        // Rendering is expensive, so both pictures are kept until the record's pixel size changes.
        // The label size follows from the same r: 138 gives 199 px.
        recordImage = renderRecordImage (recordSize);
        labelImage = renderLabelImage (juce::roundToInt (r * 2.0f * labelRadiusRatio * 2.0f));
    }

    // The first layout puts arm and motor straight into their final state, so the player doesn't
    // open with a swing. Later layouts leave armAngle alone, and the running ticks ease it to the
    // new target.
    if (! laidOut)
    {
        laidOut = true;
        armAngle = deckOn ? armAngleOnRecord : armAngleAtRest;
        runLevel = deckOn ? 1.0f : 0.0f;
        speed = getSpeedFactor();

        if (deckOn)
            startAnimation();
    }
}

float Turntable::getSpeedFactor() const
{
    // 45 and 78 divided by the single-precision 33 1/3.
    static constexpr float thirtyThree = 100.0f / 3.0f;
    static constexpr float ratios[] = { 1.0f, 45.0f / thirtyThree, 78.0f / thirtyThree };

    // Rounding and clamping keep the array index valid for out-of-range raw values. Index 1 with a
    // pitch of +8 gives 1.08 * 1.35 = 1.458.
    const auto index = juce::jlimit (0, 2, juce::roundToInt (rpmValue->load()));
    return (1.0f + pitchValue->load() * 0.01f) * ratios[index];
}

//==============================================================================
void Turntable::bypassChanged (float value)
{
    // The parameter means "bypassed", so the deck runs while it is low.
    deckOn = value < 0.5f;

    // Before the first layout the arm angles aren't computed yet; resized() starts the ticks
    // itself if the deck is on.
    if (laidOut)
        startAnimation();
}

void Turntable::startAnimation()
{
    // Reading the clock afresh keeps the idle time since the last tick out of the first step.
    lastTickMs = clock.getMilliseconds();

    if (! clock.isTimerRunning (*this))
        clock.startTimer (*this, 16);
}

void Turntable::timerCallback()
{
    const auto now = clock.getMilliseconds();
    // Milliseconds to seconds, limited on both sides: a clock that steps back gives 0, and a 2 s
    // stall of the message thread counts as 0.05 s, so the arm doesn't jump.
    const auto dt = juce::jlimit (0.0f, longestStepSeconds, (float) ((now - lastTickMs) * 0.001));
    lastTickMs = now;

    const auto target = deckOn ? armAngleOnRecord : armAngleAtRest;
    const auto diff = target - armAngle;
    const auto moving = std::abs (diff) > settledArmDifference;

    // Exponential easing that depends on elapsed time, not on the number of ticks: a 16 ms step
    // covers 13.5% of the gap, and two 8 ms steps cover the same. It never quite arrives, hence
    // the snap below.
    if (moving)
        armAngle += (1.0f - std::exp (-dt / armTimeConstant)) * diff;
    else
        armAngle = target;

    const auto goal = deckOn ? 1.0f : 0.0f;

    // Linear ramp: a 16 ms step adds about 0.027. A deck switched on during its run-down continues
    // from the level it has reached.
    if (goal > runLevel)
        runLevel = juce::jmin (runLevel + dt / spinUpSeconds, goal);

    // The limit makes the level land exactly on 0, which the equality test that stops the timer
    // relies on.
    if (runLevel > goal)
        runLevel = juce::jmax (runLevel - dt / runDownSeconds, goal);

    // Polling here makes rpm and pitch changes glide in without a listener. A change made while
    // the timer is stopped is eased in after the next start.
    speed += (getSpeedFactor() - speed) * (1.0f - std::exp (-dt / speedTimeConstant));
    // At factor 1 and full level a 16 ms step turns the label by 0.056 rad, about 3.2 degrees. The
    // wrap keeps the angle small, so float precision doesn't fade over a long run.
    spinAngle = std::fmod (speed * runLevel * radiansPerSecondAt33 * dt + spinAngle, twoPi);

    // The second condition catches the step on which the arm snaps to its target, which still
    // needs a full repaint.
    if (moving || moving != armWasMoving)
    {
        repaint();
        armWasMoving = moving;

        // Leaving here skips the stop test below, so the ticks go on until the arm has settled,
        // even if the motor level is already 0.
        if (moving)
            return;
    }
    else if (runLevel > 0.0f)
    {
        // Only the label turns once the arm has settled.
        const auto side = labelRadiusRatio * 2.0f * platterRadius;
        // The label's square plus 2 px on each side for rounding and soft edges; r = 138 gives 103
        // px. The limit at 0 covers a negative radius.
        repaint (juce::roundToInt (platterCentre.x - side * 0.5f - 2.0f),
                 juce::roundToInt (platterCentre.y - side * 0.5f - 2.0f),
                 juce::roundToInt (juce::jmax (side + 4.0f, 0.0f)),
                 juce::roundToInt (juce::jmax (side + 4.0f, 0.0f)));
        armWasMoving = moving;
    }
    else
    {
        // At level 0 the angle didn't advance in this step, so the picture on screen is still
        // right.
        armWasMoving = moving;
    }

    // Reached only with a settled arm. startAnimation() starts the ticks again.
    if (runLevel == 0.0f)
        clock.stopTimer (*this);
}

//==============================================================================
bool Turntable::hitTest (int x, int y)
{
    // JUCE asks this for hover, cursor and clicks alike, so all three apply to the arm only and
    // the rest of the component lets the mouse through.
    const auto point = juce::Point<float> ((float) x, (float) y);

    if (point.getDistanceFrom (armPivot) < pivotHitRadius)
        return true;

    // Inverse of the transform used for painting, taken at the current angle, so the clickable
    // area follows the arm while it swings. With armLength 126.5 and along = 100 the band's centre
    // is at across = -4.74, which accepts about -15.7 to 6.3.
    const auto toFrame = juce::AffineTransform::rotation (armAngle)
                             .translated (armPivot)
                             .inverted();
    auto across = point.x;
    auto along = point.y;
    toFrame.transformPoint (across, along);

    // A band 22 px wide around the line from the pivot to the stylus (-6, armLength),
    // from the counterweight behind the pivot to just beyond the stylus.
    return std::abs (across + 6.0f * along / armLength) < 11.0f
        && along > -50.0f
        && along < armLength + 10.0f;
}

void Turntable::mouseDown (const juce::MouseEvent&)
{
    // Sends the opposite state: a running deck gives 1, bypassed. deckOn stays untouched here and
    // changes when the attachment reports the new value, so clicks and host automation take the
    // same path.
    bypassAttachment.setValueAsCompleteGesture (deckOn ? 1.0f : 0.0f);
}

void Turntable::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // Needed because a resting deck has no ticks that would repaint it.
    repaint();
}

void Turntable::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

//==============================================================================
void Turntable::paint (juce::Graphics& g)
{
    if (! laidOut)
        return;

    // Back to front: the arm has to cover both the record and its rest.
    paintPlatter (g);
    paintArmRest (g);
    paintTonearm (g);
}

void Turntable::paintPlatter (juce::Graphics& g)
{
    const auto r = platterRadius;
    const auto cx = platterCentre.x;
    const auto cy = platterCentre.y;

    g.setColour (juce::Colour (0x123a2a10));

    // Five faint discs, each larger than the last, add up to a soft shadow: about 31% opaque where
    // all overlap, fading outwards. Its centre is 3 px right of and 6 px below the platter's.
    for (auto f : { 2.0f, 4.5f, 7.0f, 9.5f, 12.0f })
        fillDisc (g, cx - r + 3.0f - f, cy - r + 6.0f - f, 2.0f * r + 2.0f * f);

    // Images are drawn with the current opacity, which the shadow colour has left at about 7%.
    g.setOpacity (1.0f);

    if (recordImage.isValid())
        g.drawImage (recordImage, { cx - r, cy - r, 2.0f * r, 2.0f * r }, juce::RectanglePlacement::stretchToFit);

    const auto labelRadius = labelRadiusRatio * r;

    if (labelImage.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

        // Fits the rounded picture size to the exact label diameter: 99.36 / 199 for r = 138.
        const auto scale = 2.0f * labelRadius / (float) labelImage.getWidth();
        // The order matters: the picture's centre moves to the origin first, so that scaling and
        // rotation act around it. Otherwise the label would wobble about the spindle.
        g.drawImageTransformed (labelImage,
                                juce::AffineTransform::translation (-(float) labelImage.getWidth() * 0.5f,
                                                                    -(float) labelImage.getHeight() * 0.5f)
                                    .scaled (scale)
                                    .rotated (spinAngle)
                                    .translated (cx, cy));
    }

    // Painted over the label without rotation, so the light stays still while the label turns.
    juce::ColourGradient sheen (juce::Colour (0x29ffffff), cx - labelRadius, cy - labelRadius,
                                juce::Colour (0x1a000000), cx + labelRadius, cy + labelRadius, false);
    sheen.addColour (0.5, juce::Colour (0x00ffffff));
    g.setGradientFill (sheen);
    fillDisc (g, cx - labelRadius, cy - labelRadius, 2.0f * labelRadius);

    const auto sx = cx - 4.5f;
    const auto sy = cy - 4.5f;
    g.setColour (juce::Colour (0x59000000));
    fillDisc (g, sx + 0.8f, sy + 1.4f, 9.0f);
    g.setGradientFill (makeSteelGradient ({ sx, sy, 9.0f, 9.0f }));
    fillDisc (g, sx, sy, 9.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawEllipse (sx, sy, 9.0f, 9.0f, 0.7f);
}

void Turntable::paintArmRest (juce::Graphics& g)
{
    // The rest stays where the arm lies when the deck is stopped, wherever the arm is now.
    const auto a = armAngleAtRest;
    // 62% of the way along the arm's axis, whose direction at angle a is (-sin a, cos a). With
    // armLength 126.5 this is 4.7 px right of the pivot and 78.3 px below it.
    const auto centre = armPivot + juce::Point<float> (-0.62f * armLength * std::sin (a),
                                                       0.62f * armLength * std::cos (a));
    const auto x = centre.x - 8.0f;
    const auto y = centre.y - 8.0f;

    g.setColour (juce::Colour (0x403a2a10));
    fillDisc (g, x + 1.5f, y + 2.5f, 16.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4a), x, y,
                                             juce::Colour (0xff0e0e0e), x + 16.0f, y + 16.0f, false));
    fillDisc (g, x, y, 16.0f);

    g.setGradientFill (makeSteelGradient ({ x + 4.0f, y + 4.0f, 8.0f, 8.0f }));
    fillDisc (g, x + 4.0f, y + 4.0f, 8.0f);
}

juce::ColourGradient Turntable::makeArmGradient (const juce::AffineTransform& frame, float halfWidth,
                                                 juce::Colour edge, juce::Colour highlight)
{
    // Runs across the arm part whatever the arm's angle.
    juce::ColourGradient gradient (edge, juce::Point<float> (-halfWidth, 0.0f).transformedBy (frame),
                                   edge, juce::Point<float> (halfWidth, 0.0f).transformedBy (frame), false);
    // Off-centre highlight: for a half width of 11 it lies at x = -3.3 in the arm frame. The end
    // points have to be transformed by hand, because the transform given to fillPath moves the
    // path but not the gradient.
    gradient.addColour (0.35, highlight);
    gradient.addColour (0.6, edge.interpolatedWith (highlight, 0.5f));
    return gradient;
}

void Turntable::paintTonearm (juce::Graphics& g)
{
    const auto L = armLength;
    const auto P = armPivot;
    // Maps the arm frame to component coordinates: rotation about the pivot first, then the move
    // to its position.
    const auto T = juce::AffineTransform::rotation (armAngle).translated (P);

    const auto counterweight = makeCounterweight();
    const auto tube = makeTube (L);
    const auto headshell = makeHeadshell (L);
    const auto fingerLift = makeFingerLift (L);
    const auto cartridge = makeCartridge (L);

    {
        // One combined path, so the overlap of tube and headshell isn't darkened twice. The finger
        // lift is an open line and has to be stroked separately.
        juce::Path shadow;
        shadow.addPath (counterweight);
        shadow.addPath (tube);
        shadow.addPath (headshell);

        // The offset is added after the rotation, so the shadow falls down and to the right at any
        // arm angle.
        const auto shadowTransform = T.translated (5.0f, 8.0f);
        g.setColour (juce::Colour (0x38000000));
        g.fillPath (shadow, shadowTransform);
        g.strokePath (fingerLift, juce::PathStrokeType (2.5f), shadowTransform);
    }

    // The base goes over the arm's shadow but under the counterweight and tube.
    g.setColour (juce::Colour (0x403a2a10));
    fillDisc (g, P.x - 20.0f, P.y - 18.5f, 44.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff505050), P.x - 22.0f, P.y - 22.0f,
                                             juce::Colour (0xff0a0a0a), P.x + 22.0f, P.y + 22.0f, false));
    fillDisc (g, P.x - 22.0f, P.y - 22.0f, 44.0f);
    g.setGradientFill (makeSteelGradient ({ P.x - 19.0f, P.y - 19.0f, 38.0f, 38.0f }));
    g.drawEllipse (P.x - 19.0f, P.y - 19.0f, 38.0f, 38.0f, 1.6f);

    g.setGradientFill (makeArmGradient (T, 11.0f, juce::Colour (0xff5a5a5a), juce::Colour (0xfff2f2f2)));
    g.fillPath (counterweight, T);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.strokePath (counterweight, juce::PathStrokeType (0.8f), T);

    g.setColour (juce::Colour (0x2e000000));

    // Seven grooves, from y = -46 to -28, inside the weight's body. drawLine takes no transform,
    // so the end points are transformed one by one.
    for (auto y = -46.0f; y < -26.0f; y += 3.0f)
        g.drawLine ({ juce::Point<float> (-10.0f, y).transformedBy (T),
                      juce::Point<float> (10.0f, y).transformedBy (T) }, 0.7f);

    g.setGradientFill (makeArmGradient (T, 2.6f, juce::Colour (0xff6a6a6a), juce::Colour (0xfffafafa)));
    g.fillPath (tube, T);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.strokePath (tube, juce::PathStrokeType (0.6f), T);

    // Drawn after the tube, which runs through the pivot, so that the hub covers it there.
    g.setGradientFill (makeSteelGradient ({ P.x - 12.0f, P.y - 12.0f, 24.0f, 24.0f }));
    fillDisc (g, P.x - 12.0f, P.y - 12.0f, 24.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawEllipse (P.x - 12.0f, P.y - 12.0f, 24.0f, 24.0f, 0.9f);
    g.setColour (juce::Colour (0xff151515));
    fillDisc (g, P.x - 5.0f, P.y - 5.0f, 10.0f);

    g.setGradientFill (makeArmGradient (T, 7.5f, juce::Colour (0xff050505), juce::Colour (0xff4a4a4a)));
    g.fillPath (headshell, T);
    g.setColour (juce::Colour (0xff000000));
    g.strokePath (headshell, juce::PathStrokeType (0.8f), T);

    g.setGradientFill (makeArmGradient (T, 7.5f, juce::Colour (0xff6a6a6a), juce::Colour (0xfff0f0f0)));
    g.strokePath (fingerLift, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), T);

    g.setColour (juce::Colour (0xff8a1a10));
    g.fillPath (cartridge, T);

    // The same point that resized() solved the angle for, so at armAngleOnRecord it meets the
    // target on the record.
    const auto stylus = juce::Point<float> (-6.0f, L).transformedBy (T);
    g.setColour (juce::Colour (0xffdedede));
    fillDisc (g, stylus.x - 1.2f, stylus.y - 1.2f, 2.4f);

    if (hovered)
    {
        g.setColour (juce::Colour (0x1fffffff));
        g.fillPath (headshell, T);
        fillDisc (g, P.x - 12.0f, P.y - 12.0f, 24.0f);
    }
}

//==============================================================================
juce::Image Turntable::renderRecordImage (int size)
{
    // Starts fully transparent, so the corners outside the disc stay clear.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const auto R = (float) size * 0.5f;
    const juce::Point<float> centre (R, R);

    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, (float) size, (float) size);
    g.reduceClipRegion (disc);

    // Brass toning: two sheens that repeat every half turn, from 720 slightly
    // overlapping wedges so no seams show between them.
    const juce::Colour dark (0xff6e4a10), mid (0xffb8862a), light (0xfff6dc8c);

    for (int i = 0; i < 720; ++i)
    {
        const auto a0 = (float) i * twoPi / 720.0f;
        const auto a1 = (float) (i + 1) * twoPi / 720.0f + 0.004f;
        const auto m = (a0 + a1) * 0.5f;
        // The absolute cosine repeats every half turn, and a higher power gives a narrower sheen.
        // At a main peak b is about 0.96, 92% of the way from mid to light; a b of 0.18 is 36% of
        // the way from dark to mid.
        const auto b = juce::jlimit (0.0f, 1.0f, 0.18f + 0.78f * std::pow (std::abs (std::cos (m + 0.75f)), 10.0f)
                                                       + 0.22f * std::pow (std::abs (std::cos (m - 0.55f)), 5.0f));
        const auto colour = b < 0.5f ? dark.interpolatedWith (mid, 2.0f * b)
                                     : mid.interpolatedWith (light, 2.0f * (b - 0.5f));

        juce::Path wedge;
        wedge.startNewSubPath (centre);
        // The last argument continues the subpath begun at the centre, which makes a pie slice
        // instead of a loose arc.
        wedge.addCentredArc (R, R, R, R, 0.0f, a0, a1, false);
        wedge.closeSubPath();
        g.setColour (colour);
        g.fillPath (wedge);
    }

    // A fixed seed gives the same grooves at each rendering, so the record doesn't change its look
    // between two renderings of one size.
    juce::Random random (1962);
    // The lower limit keeps the ring count down on small records: R = 276 would give 0.66 and uses
    // 0.7, about 200 rings.
    const auto step = juce::jmax (R / 420.0f, 0.7f);

    for (auto rho = 0.47f * R; rho < 0.985f * R; rho += step)
    {
        const auto black = random.nextBool();
        const auto alpha = random.nextFloat() * 0.09f + 0.04f;
        // Both colours start with zero alpha and get 4 to 13% here.
        g.setColour ((black ? juce::Colour (0x00000000) : juce::Colour (0x00ffffff)).withAlpha (alpha));
        strokeRing (g, centre, rho, 0.6f * step);
    }

    // Each dark band gets a thin light line near its outer edge, which makes it look engraved.
    for (auto f : { 0.555f, 0.64f, 0.735f, 0.82f, 0.905f })
    {
        const auto w = 0.012f * R;
        g.setColour (juce::Colour (0x47000000));
        strokeRing (g, centre, f * R, w);
        g.setColour (juce::Colour (0x1fffffff));
        strokeRing (g, centre, f * R + 0.9f * w, 0.35f * w);
    }

    g.setColour (juce::Colour (0x1f000000));
    strokeRing (g, centre, 0.975f * R, 0.02f * R);

    g.setColour (juce::Colour (0x8cf6dc8c));
    // 1 px inside the edge, so the disc's clip doesn't cut the thin line away.
    strokeRing (g, centre, R - 1.0f, juce::jmax (0.006f * R, 1.0f));

    juce::Path runOut;
    runOut.addEllipse (R - 0.47f * R, R - 0.47f * R, 0.94f * R, 0.94f * R);
    runOut.addEllipse (R - 0.36f * R, R - 0.36f * R, 0.72f * R, 0.72f * R);
    // Even-odd filling leaves the inner ellipse open, so only the ring between the label's edge at
    // 0.36 R and the first groove at 0.47 R is toned. The 0.36 has to match labelRadiusRatio.
    runOut.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0x6b3a2204));
    g.fillPath (runOut);

    g.setColour (juce::Colour (0x40000000));
    strokeRing (g, centre, 0.47f * R, juce::jmax (0.006f * R, 1.0f));

    juce::ColourGradient sheen (juce::Colour (0x1affffff), 0.4f * R, 0.3f * R,
                                juce::Colour (0x2e000000), 1.7f * R, 1.8f * R, false);
    sheen.addColour (0.5, juce::Colour (0x00ffffff));
    g.setGradientFill (sheen);
    g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);

    return image;
}

juce::Image Turntable::renderLabelImage (int size)
{
    // A tiny record can have a picture of 1 px while its label rounds to 0; paintPlatter() skips
    // the null image.
    if (size <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const auto S = (float) size;
    // The label's radius. Text and rings are placed in multiples of it, so the design scales with
    // the picture.
    const auto q = S * 0.5f;

    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, S, S);
    g.reduceClipRegion (disc);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8bd5a), 0.0f, 0.0f,
                                             juce::Colour (0xffc08a2c), S, S, false));
    g.fillEllipse (0.0f, 0.0f, S, S);

    juce::Random random (45);
    // Proportional to the area, which keeps the grain equally dense at any size; 199 px gives
    // about 13,860 specks.
    const auto count = (int) (S * S * 0.35f);

    for (int i = 0; i < count; ++i)
    {
        const auto white = random.nextBool();
        const auto alpha = random.nextFloat() * 0.06f;
        const auto y = random.nextFloat() * S;
        const auto x = random.nextFloat() * S;
        g.setColour ((white ? juce::Colour (0x00ffffff) : juce::Colour (0x00000000)).withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (x, y, 1.0f, 1.0f));
    }

    g.setColour (juce::Colour (0x735a3a08));
    g.drawEllipse (0.09f * q, 0.09f * q, S - 0.18f * q, S - 0.18f * q, juce::jmax (0.012f * q, 1.0f));

    g.setColour (juce::Colour (0xd95a3a08));

    g.setFont (makeFontWithOptions ("Georgia", "Bold Italic", 0.3f * q));
    g.drawText ("weylan", juce::Rectangle<float> (0.25f * q, 0.37f * q, 1.5f * q, 0.42f * q),
                juce::Justification::centred, false);

    g.setFont (makeFont (0.15f * q, "Bold").withExtraKerningFactor (0.12f));
    // The fraction is a multi-byte character, so the text has to be marked as UTF-8. The space
    // after the last escape also ends it; a hex digit there would be read as part of it. The text
    // is fixed and doesn't follow the chosen rpm.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("33\xe2\x85\x93 RPM")),
                juce::Rectangle<float> (0.4f * q, 1.35f * q, 1.2f * q, 0.2f * q),
                juce::Justification::centred, false);

    g.setFont (makeFont (0.12f * q, "Bold").withExtraKerningFactor (0.1f));
    // The two captions are centred at 0.45 q and 1.55 q, the same distance either side of the
    // spindle.
    g.drawText ("SIDE A", juce::Rectangle<float> (0.15f * q, 0.97f * q, 0.6f * q, 0.16f * q),
                juce::Justification::centred, false);
    g.drawText ("STEREO", juce::Rectangle<float> (1.25f * q, 0.97f * q, 0.6f * q, 0.16f * q),
                juce::Justification::centred, false);

    g.setColour (juce::Colour (0x805a3a08));
    g.drawEllipse (0.5f, 0.5f, S - 1.0f, S - 1.0f, juce::jmax (0.015f * q, 1.0f));

    return image;
}
