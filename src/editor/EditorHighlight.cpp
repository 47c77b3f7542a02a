// The sheet over the whole editor: what follows the pointer during a drag, and while
// H/light is held a box with the controller's number over every control that a MIDI
// controller drives.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
    const juce::Colour boxColour (0xffededed);
    const juce::Colour numberColour (0xff5a5a5a);
    constexpr int boxWidth = 30, boxHeight = 20, boxCornerSize = 5;
    constexpr float boxHalfWidth = 15.0f, boxHalfHeight = 10.0f;
    // The text area is the box widened by the margin on all four sides: 30 + 2 * 2 = 34 and 20 + 2
    // * 2 = 24. Both therefore share one centre.
    constexpr int textMargin = 2, textWidth = 34, textHeight = 24;
    constexpr int threeDigitController = 100;

    /** A box edge from a centre coordinate: positive ones half a pixel lower, then
        rounded with halves to even, so that a box sits the same on every knob. */
    int boxEdge (float v)
    {
        // An edge at 85 becomes 84.5 and rounds to 84; one at 86 becomes 85.5 and rounds to 86.
        // Zero and negative edges are rounded without the shift.
        return (int) std::nearbyint (v > 0.0f ? v - 0.5f : v);
    }

    // The kind decides the cast, so a control that is not marked as a knob must be a Toggle.
    juce::Point<float> centreOf (IOFractVals& control)
    {
        if (control.kind == IOFractVals::knobKind)
        {
            const auto& knob = static_cast<const Knob&> (control);
            return { knob.centreX, knob.centreY };
        }

        const auto& toggle = static_cast<const Toggle&> (control);
        return { toggle.centreX, toggle.centreY };
    }

    // A parameter with the controller that drives it, ordered by controller and then by parameter
    // id.
    struct MappedControl
    {
        int controller, parameterId;

        bool operator< (const MappedControl& other) const noexcept
        {
            return std::tie (controller, parameterId) < std::tie (other.controller, other.parameterId);
        }
    };
}

// Paints from the bottom up: the drop target's highlight, the dragged tag, the dragged source
// image, then the controller boxes.
void ZphsynthAAudioProcessorEditor::paintHighlightOverlay (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (dropTarget != nullptr)
    {
        // Limits the drawer transform to the highlight; the drag images below are placed in editor
        // coordinates.
        const juce::Graphics::ScopedSaveState saved (g);

        // Drawer knobs keep their positions within the scrolled rows. Adding the drawer's left
        // edge and its margin, less the scroll offset, turns them into editor positions.
        if (dropTarget->inDrawer)
            g.addTransform (juce::AffineTransform::translation ((float) (closedWidth + 1),
                                                                (float) (drawerMargin - drawerScrollOffset)));

        dropTarget->paintDropHighlight (g);
    }

    if (draggedTag != nullptr)
    {
        g.setColour (colours[ColourTable::dragDrop].current);
        g.setFont (draggedTag->font);
        // Half the text's width is taken off so that the text is centred on the pointer.
        g.drawSingleLineText (draggedTag->text, pointerX - draggedTag->halfTextWidth, pointerY);
    }

    if (sourceDrag.active && sourceDrag.image != nullptr)
    {
        // The grab offset keeps the image under the pointer at the point where it was picked up.
        const int x = pointerX - sourceDrag.grabX, y = pointerY - sourceDrag.grabY;
        g.drawImageAt (*sourceDrag.image, x, y);

        if (sourceDrag.muted)
            g.drawImageAt (images->bypassMark, x, y);
    }

    if (buttons[highlightButton]->isDown())
        paintControllerBoxes (g);
}

void ZphsynthAAudioProcessorEditor::paintControllerBoxes (juce::Graphics& g)
{
    const int index = facing.getCurrentProgram();
    const int bank = index / EditorFacingProcessor::programsPerBank;
    const int program = index % EditorFacingProcessor::programsPerBank;
    std::vector<MappedControl> mapped;

    // Controller 0 counts as a mapping; a negative number means that the parameter has none.
    for (int id = 0; id < (int) controlTable.size(); ++id)
        if (const int controller = facing.getControllerForParameter (bank, program, id); controller >= 0)
            mapped.push_back ({ controller, id });

    // Later boxes cover earlier ones: controllers in ascending order, ids within each.
    std::sort (mapped.begin(), mapped.end());

    const juce::Graphics::ScopedSaveState saved (g);
    const bool drawerOpen = facing.getDrawerOpen();

    // A drawer knob scrolled partly out of view could have its box reach over the margins. Cutting
    // the top and bottom strips out of the clip keeps the boxes inside the visible drawer.
    if (drawerOpen)
    {
        const int drawerWidth = openWidth - closedWidth;
        g.excludeClipRegion ({ closedWidth, 0, drawerWidth, drawerMargin });
        g.excludeClipRegion ({ closedWidth, editorHeight - drawerMargin, drawerWidth, drawerMargin });
    }

    g.setFont (lookAndFeel->notoBold19);
    const auto& parameters = facing.getParameterModel().parameterTable;

    for (const auto& [controller, id] : mapped)
    {
        // The parameter's kind decides which of its two possible controls carries the box: plain
        // settings and modulatable parameters sit on the main panel, the rest in the drawer.
        const int kind = parameters[(size_t) id]->kind;
        const bool onMainPanel = kind == ParamKind::plainSetting || kind == ParamKind::modulatable;
        auto* control = onMainPanel ? controlTable[(size_t) id].main : controlTable[(size_t) id].drawer;

        // Mappings stay in the list even when no control shows them; a drawer control gets no box
        // while the drawer is closed.
        if (control == nullptr || (! onMainPanel && ! drawerOpen))
            continue;

        auto centre = centreOf (*control);

        if (! onMainPanel)
            centre += { (float) (closedWidth + 1), (float) (drawerMargin - drawerScrollOffset) };

        const int x0 = boxEdge (centre.x - boxHalfWidth), y0 = boxEdge (centre.y - boxHalfHeight);
        g.setColour (boxColour);
        g.fillRoundedRectangle ({ (float) x0, (float) y0, (float) boxWidth, (float) boxHeight }, (float) boxCornerSize);

        // Numbers from 100 up are set one pixel further left than shorter ones.
        const int textLeft = x0 - textMargin - (controller >= threeDigitController ? 1 : 0);
        g.setColour (numberColour);
        // One line at full width: the minimum scale of 1.0 keeps JUCE from squeezing the digits.
        g.drawFittedText (juce::String (controller), textLeft, y0 - textMargin, textWidth, textHeight,
                          juce::Justification::centred, 1, 1.0f);
    }
}
