#pragma once

#include "look/ImageSet.h"

/** One knob or toggle of the editor's layout tables, with what its construction and
    settings need. Knob fields are unused for toggles and the other way round. */
struct EditorControlRow
{
    using LabelSetMember = ImageSet::LabelSet ImageSet::*;

    enum Kind { knobRow, toggleRow };

    enum Flag
    {
        grouping   = 1 << 0,   ///< drawn on a grouping box
        ticks      = 1 << 1,   ///< a tick at every step
        plain      = 1 << 2,   ///< no ticks and no step labels around the knob
        noLabels   = 1 << 3,   ///< ticks without step labels
        rightwards = 1 << 4,   ///< the source strip runs to the right
        hidden     = 1 << 5    ///< a toggle not drawn until its setting shows it
    };

    static constexpr float noPendingValue = -1.0f;
    static constexpr float automaticHeight = -1.0f;

    Kind kind;
    const char* parameter;
    float x, y;

    // Knobs: a strip offset of (0, 0) keeps the strip at its usual place.
    float size = 0.0f;
    LabelSetMember labels = nullptr;
    bool discrete = false;
    float pendingValue = noPendingValue;
    int stripDx = 0, stripDy = 0;
    float imageScale = 1.0f;
    const char* caption = "";
    float captionHeight = automaticHeight;
    float endLabelSpread = 0.0f;

    // Toggles
    int states = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    const char* captionImage = "";
    int captionDx = 0, captionDy = 0;

    int flags = 0;

    bool has (Flag flag) const noexcept    { return (flags & flag) != 0; }
};

/** The control rows' constructors, so that the tables read like the layout. */
namespace ControlRows
{
    struct KnobLook
    {
        int stripDx, stripDy;
        float imageScale;
    };

    struct Caption
    {
        const char* text = "";
        float height = EditorControlRow::automaticHeight;
    };

    inline EditorControlRow knob (const char* parameter, float x, float y, float size,
                                  EditorControlRow::LabelSetMember labels, bool discrete, float pendingValue,
                                  KnobLook look, int flags = 0, Caption caption = {}, float endLabelSpread = 0.0f)
    {
        EditorControlRow row { EditorControlRow::knobRow, parameter, x, y };
        row.size = size;
        row.labels = labels;
        row.discrete = discrete;
        row.pendingValue = pendingValue;
        row.stripDx = look.stripDx;
        row.stripDy = look.stripDy;
        row.imageScale = look.imageScale;
        row.flags = flags;
        row.caption = caption.text;
        row.captionHeight = caption.height;
        row.endLabelSpread = endLabelSpread;
        return row;
    }

    inline EditorControlRow toggle (const char* parameter, float x, float y, int states, float scaleX, float scaleY,
                                    const char* captionImage, int dx, int dy, int flags = 0)
    {
        EditorControlRow row { EditorControlRow::toggleRow, parameter, x, y };
        row.states = states;
        row.scaleX = scaleX;
        row.scaleY = scaleY;
        row.captionImage = captionImage;
        row.captionDx = dx;
        row.captionDy = dy;
        row.flags = flags;
        return row;
    }
}
