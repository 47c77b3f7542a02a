#pragma once

#include "editor/widgets/IOFractVals.h"
#include "editor/widgets/WidgetHost.h"
#include "look/ShapeIcon.h"
#include "params/ParameterCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class Knob;

/** The satellites of one modulation source on a main knob: the controls of the route
    from that source to the knob, drawn as wedges of the knob's body. */
class SatelliteRing
{
public:
    SatelliteRing (Knob& parent, int numSatellites);

    std::vector<std::unique_ptr<Knob>> satellites;   ///< Low, High, Amount and, for LFOs, Offset
    int assignmentId = -1;                           ///< the route's "Assignment" parameter, -1 when none
    bool muted = false;
};

/** Shows a main knob's cached image; the editor handles the mouse for every knob. */
class KComp : public juce::Component
{
public:
    explicit KComp (Knob& owner);
    void paint (juce::Graphics& g) override;

private:
    Knob& knob;
};

/** The editor's rotary control for one parameter: a plain object that draws itself
    into a cached image shown by its KComp. A main knob owns one ring of satellites per
    modulation source; a satellite is one control of a route, turned through its wedge.

    Angles are screen angles: 0 points to 3 o'clock and they grow clockwise. The pointer
    sweeps from minAngle clockwise through the top to maxAngle.
*/
class Knob : public IOFractVals
{
public:
    static constexpr float minAngle = -1.25f * juce::MathConstants<float>::pi;
    static constexpr float maxAngle = 0.25f * juce::MathConstants<float>::pi;
    static constexpr float range = maxAngle - minAngle;

    enum SatelliteIndex { lowSatellite, highSatellite, amountSatellite, offsetSatellite };
    enum StripLayout { stripDownwards = 1, stripRightwards = 3 };

    /** A main knob. A strip offset dx of 0 puts the source strip at its usual place. */
    Knob (juce::Point<float> centre, float size, float initialValue, const ShapeIcon* const* labels, int steps,
          bool discrete, int parameterId, WidgetHost& host, float pendingValue, bool visible,
          int stripDx, int stripDy, float imageScale);

    /** A satellite of a ring of the parent. */
    Knob (int indexInRing, Knob& parent, float wedgeAngle);

    ~Knob() override;

    int getParameterIndex() override            { return parameterIndex; }
    float getNormalisedValue() override;
    void setNormalisedValue (float x) override  { setValue (x, true); }

    /** Shows the value, and on the twin too when toTwin; nothing is sent. */
    void setValue (float x, bool toTwin);

    /** Turns the knob and its ring; with apply, the pointer too, sending the new value. */
    void rotateBy (float delta, bool apply);

    /** One step of a mouse drag: dx is the distance sideways from where the drag began,
        dy the vertical movement since the last step. Always true. */
    bool dragBy (int dx, int dy, bool fine);

    bool contains (int x, int y) const;

    /** Whether the point belongs to this knob (its free slice while a ring is shown) or
        to this satellite's wedge. */
    bool hitTestRing (int x, int y) const;

    /** The source of the strip cell under the point, or -1. */
    int sourceTagAt (int x, int y) const;

    /** The index of the strip cell under the point, or -1 outside the strip. */
    int stripCellAt (int x, int y) const;

    /** A cell's offset from the strip's origin. */
    juce::Point<int> stripCellOffset (int cell) const;

    /** A source order (slots in application order, -1 after the last) with the entry at
        from taken out and put back in at to. */
    static std::array<int, numModSources> withSourceMoved (std::array<int, numModSources> order, int from, int to);

    static constexpr int stripCellWidth = 10, stripCellHeight = 7;

    /** Sends the double-click value, if the knob has one, as a gesture of its own. */
    void sendPendingValue();

    void markDirty();
    void setSteps (bool discrete, const ShapeIcon* const* labels, int steps, const juce::String& caption, bool toTwin);
    void removeSource (int source);

    /** Shows the ring of the source; -1 shows none. */
    void layoutSatellites (int source);

    void showInDrawer (float spread);
    void updateSatellitePosition();
    void moveVertically (int dy);

    //==============================================================================
    // Drawing
    void updateMarkerGeometry();
    void rebuildGeometry();
    void renderImage();

    /** The ring that shows a dragged modulator would be dropped here. */
    void paintDropHighlight (juce::Graphics& g) const;

    /** The point at distance rho and angle theta from the centre. */
    juce::Point<float> pointAt (float theta, float rho) const noexcept;

    //==============================================================================
    bool onGrouping = false, showTicks = false, plain = false, noStepLabels = false;
    float imageScale = 1.0f;
    float endLabelSpread = 0.0f;
    float wedgeHalfWidth = 0.0f;
    std::array<std::unique_ptr<SatelliteRing>, numModSources> rings;
    std::array<int, numModSources> sourceOrder;
    Knob* twin = nullptr;
    int parameterIndex = -1;
    Knob* parent = nullptr;
    const juce::Font* captionFont = nullptr;
    int selectedSource = -1;
    std::vector<const ShapeIcon*> stepLabels;
    int steps = 0;
    bool inDrawer = false;
    float pointerAngle = minAngle;
    float value = 0.0f;
    int stripLayout = stripDownwards;
    float pendingValue = -1.0f;
    bool hidden = false;
    float centreX = 0.0f, centreY = 0.0f;
    int stripX = 0, stripY = 0;
    juce::Image image;
    int imageSize = 0;
    int imageX = 0, imageY = 0;
    bool dirty = true;
    std::unique_ptr<KComp> component;
    juce::String caption;
    float captionHeight = -1.0f;
    juce::String shownCaption;
    bool showMirrorMark = false;
    float size = 0.0f, radius = 0.0f, ringRadius = 0.0f;
    float arcRadiusLH = 0.0f, arcRadiusA = 0.0f, arcRadiusO = 0.0f, labelRadius = 0.0f;
    bool captionFontShared = false;
    int satelliteIndex = -1;
    bool isSatellite = false;
    float ringPointX = 0.0f, ringPointY = 0.0f;
    float displayAngle = minAngle;
    std::vector<float> labelX, labelY;
    bool discrete = false;
    int stepIndex = -1;
    bool atMin = false, atMax = false;
    const juce::Colour* colour = nullptr;
    juce::Path tickPath;
    juce::Line<float> outerMark, notch;
    float wedgeAngle = 0.0f;
    float rotation = -0.5f * juce::MathConstants<float>::pi;
    bool satelliteShown = false;
    WidgetHost& editor;

    /** The step labels' push-out stops after this many steps, keeping the last radius. */
    static constexpr int maxLabelPushSteps = 2000;

private:
    void setSizeAndRadii (float newSize);
    void setStepsCount (int newSteps);
    float stepAngle (int index) const noexcept   { return minAngle + (float) index * range * stepFraction; }
    int roundedStep (float x) const noexcept;
    void clampPointer (float angle);
    void updateRingPoint();
    void repaintShown();
    SatelliteRing* selectedRing() const;
    bool wedgeContains (const Knob& satellite, juce::Point<float> point) const;
    juce::Path wedgePath (const Knob& satellite) const;

    // Drawing helpers (KnobRendering.cpp)
    juce::Point<int> placeLabel (const ShapeIcon& label, float theta, float rho) const;
    bool labelOverlaps (const ShapeIcon& label, juce::Point<int> topLeft) const;
    void placeEndLabels();
    void drawRingArcs (juce::Graphics& g, const SatelliteRing& ring) const;
    void drawMirrorMark (juce::Graphics& g) const;
    void drawWedges (juce::Graphics& g, const SatelliteRing& ring) const;
    void drawPressedOutline (juce::Graphics& g, const SatelliteRing& ring) const;
    void drawStepLabels (juce::Graphics& g) const;
    void drawSourceStrip (juce::Graphics& g);
    void drawCaption (juce::Graphics& g);
    void chooseCaptionFont();

    float stepFraction = 1.0f;
    std::unique_ptr<juce::Font> ownCaptionFont;

    JUCE_DECLARE_NON_COPYABLE (Knob)
};
