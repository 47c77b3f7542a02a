#include "processor/DocumentWriter.h"

#include "processor/ProcessorLock.h"

bool DocumentWriter::replaceFileWith (const juce::File& target, const juce::String& text)
{
    ProcessorLock::markWorkOutsideLocks();

    if (target == juce::File() || target.isDirectory())
        return false;

    const juce::TemporaryFile temporary (target);
    const auto size = text.getNumBytesAsUTF8();

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk() || ! stream.write (text.toRawUTF8(), size))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    // A stream reports no error for a write the disk took only part of (a full disk, a
    // size limit), so the written size is checked before the target is given up.
    return temporary.getFile().getSize() == (juce::int64) size && temporary.overwriteTargetFileWithTemporary();
}

juce::String DocumentWriter::documentText (const juce::XmlElement& element)
{
    ProcessorLock::markWorkOutsideLocks();
    return element.toString (juce::XmlElement::TextFormat());
}
