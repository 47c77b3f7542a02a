// Writes a contact sheet of the editor's whole image set as one PNG: every label set,
// the toggle label images, the button faces in their three states, the bypass mark
// and the version label, each picture enlarged with its pixels kept square and framed
// to show its size, so that a person can look over the skin at once.
//
//   quorvane-skin-sheet OUTPUT.png
#include "look/ImageSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
    constexpr int zoom = 4;
    constexpr int margin = 16, nameColumnWidth = 190, gap = 10, sheetWidth = 1500;
    constexpr int rowSpacing = 8;

    const juce::Colour nameColour (0xffd0d0d0);
    const juce::Colour emptyStepColour (0xff5a5a5a);
    const juce::Colour frameColour (0xff2c2c2c);   ///< around each picture, to show its size

    /** Lays pictures out row by row, each row headed by a name. */
    class Sheet
    {
    public:
        // The final height is unknown until the rows are laid out, so drawing starts on a 4000
        // pixel high canvas that all rows must fit; finish() cuts off the rest.
        Sheet (const QZLookAndFeel& lookAndFeelToUse, juce::Colour background)
            : lookAndFeel (lookAndFeelToUse), image (juce::Image::ARGB, sheetWidth, 4000, true, juce::SoftwareImageType()),
              g (image)
        {
            g.fillAll (background);
        }

        // Moves y down by 8 + 26 + 8 = 42, so the first heading has its text at 24 and leaves y at
        // 58.
        void heading (const juce::String& text)
        {
            y += rowSpacing;
            g.setColour (nameColour);
            g.setFont (lookAndFeel.notoBold18_6);
            g.drawText (text, margin, y, sheetWidth - 2 * margin, 26, juce::Justification::centredLeft);
            y += 26 + rowSpacing;
        }

        /** A named row of pictures; a null picture marks an empty step. */
        void row (const juce::String& name, const juce::Array<juce::Image>& pictures)
        {
            // The tallest enlarged picture sets the height: pictures 10 and 14 pixels high give 4
            // * 14 = 56. A null picture counts as 2, the thickness of its dash.
            int rowHeight = 0;

            for (const auto& picture : pictures)
                rowHeight = juce::jmax (rowHeight, picture.isNull() ? 2 : zoom * picture.getHeight());

            g.setColour (nameColour);
            g.setFont (lookAndFeel.notoRegular15_65);
            g.drawText (name, margin, y, nameColumnWidth, juce::jmax (rowHeight, 20), juce::Justification::centredLeft);

            // Pictures start at 16 + 190 = 206 and do not wrap, which leaves a row 1294 pixels
            // before the sheet's right edge.
            int x = margin + nameColumnWidth;

            for (const auto& picture : pictures)
            {
                if (picture.isNull())
                {
                    g.setColour (emptyStepColour);
                    // The dash is 12 by 2 pixels, centred on the row's height so that it lines up
                    // with the middle of the tallest picture.
                    g.fillRect (x, y + rowHeight / 2 - 1, 3 * zoom, 2);
                    x += 3 * zoom + gap;
                    continue;
                }

                g.setColour (frameColour);
                // drawRect draws its line inside the rectangle given, so one pixel more on each
                // side keeps the frame off the picture's own edge pixels.
                g.drawRect (x - 1, y - 1, zoom * picture.getWidth() + 2, zoom * picture.getHeight() + 2);
                // Low quality picks the nearest source pixel, which turns each one into a sharp 4
                // by 4 block; smoother settings would blend neighbours.
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImage (picture, x, y, zoom * picture.getWidth(), zoom * picture.getHeight(),
                             0, 0, picture.getWidth(), picture.getHeight());
                x += zoom * picture.getWidth() + gap;
            }

            // The minimum of 20 matches the name's text box above, so a row of low or null
            // pictures still clears its name.
            y += juce::jmax (rowHeight, 20) + rowSpacing;
        }

        juce::Image finish()
        {
            // A clipped image still refers to the full canvas; the copy holds just the used part.
            return image.getClippedImage ({ 0, 0, sheetWidth, y + margin }).createCopy();
        }

    private:
        const QZLookAndFeel& lookAndFeel;
        // Must stay declared before g, which is constructed on it: members are initialised in
        // declaration order.
        juce::Image image;
        juce::Graphics g;
        int y = margin;
    };

    juce::Image contactSheet (const QZLookAndFeel& lookAndFeel, const ColourTable& colours, const ImageSet& images)
    {
        Sheet sheet (lookAndFeel, colours[ColourTable::mainBackground].current);

        sheet.heading ("Knob label sets");
        const auto names = ImageSet::getLabelSetNames();
        const auto sets = images.getLabelSets();

        // Names and sets are parallel lists, matched by index alone.
        for (size_t i = 0; i < sets.size(); ++i)
        {
            juce::Array<juce::Image> pictures;

            for (const auto* icon : *sets[i])
                pictures.add (icon->image);

            sheet.row (names[(int) i], pictures);
        }

        sheet.heading ("Toggle label images");

        for (const auto* toggleImage : images.toggleImages)
            sheet.row (toggleImage->name, { toggleImage->image });

        sheet.heading ("Button faces: normal, mouse-over, pressed");

        for (const auto* face : { "+", "-", "Load", "Save", "Copy", "Init", "Paste", "Revert", "H/light", "Map", "GUI" })
        {
            // The index goes straight to getButtonFace, so each text in the list must name a face
            // ImageSet has.
            const auto index = ImageSet::findFaceIndex (face);
            sheet.row (face, { images.getButtonFace (index, ImageSet::normalFace),
                               images.getButtonFace (index, ImageSet::mouseOverFace),
                               images.getButtonFace (index, ImageSet::pressedFace) });
        }

        sheet.heading ("Other images");
        sheet.row ("bypassMark", { images.bypassMark });
        sheet.row ("versionImage", { images.versionImage });

        return sheet.finish();
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: quorvane-skin-sheet OUTPUT.png\n");
        return 2;
    }

    // Declared first so that JUCE is running before fonts and images are made, and shuts down
    // after they are destroyed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const QZLookAndFeel lookAndFeel;
    const ColourTable colours;
    const ImageSet images (lookAndFeel, colours, "1.0.0");

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    // FileOutputStream appends to an existing file, so an old sheet has to go first.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    // The sheet is drawn only once the stream has opened.
    if (! stream.openedOk() || ! png.writeImageToStream (contactSheet (lookAndFeel, colours, images), stream))
    {
        std::fprintf (stderr, "could not write %s\n", argv[1]);
        return 1;
    }

    return 0;
}
