// The notice queue: what the editor must show after changes made elsewhere.
#include "processor/ZphsynthAAudioProcessor.h"

namespace
{
    constexpr int compactionThreshold = 1000;

    bool isProgramNameNotice (const ChangeNotice& notice)
    {
        return notice.kind == ChangeNotice::programName;
    }
}

void ZphsynthAAudioProcessor::queueNotice (std::unique_ptr<ChangeNotice> notice)
{
    noticeQueue.add (notice.release());
}

void ZphsynthAAudioProcessor::queueNotice (int index, float value, ChangeNotice::Kind kind, int extra)
{
    auto notice = std::make_unique<ChangeNotice>();
    notice->index = index;
    notice->value = value;
    notice->kind = kind;
    notice->extra = extra;
    queueNotice (std::move (notice));
}

void ZphsynthAAudioProcessor::purgeNotices()
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 26;
    noticeQueue.clear();
}

void ZphsynthAAudioProcessor::timerCallback()
{
    if (noticeQueue.size() <= compactionThreshold || ! controlLock.tryEnterWrite())
        return;

    lockOwner = 27;
    compactNotices();
    controlLock.exitWrite();
}

void ZphsynthAAudioProcessor::compactNotices()
{
    std::bitset<parameterBitCount> seen;
    bool programNameKept = false;

    // From the newest to the oldest: only the newest value of each parameter matters,
    // except for selectors, whose every change the editor must replay.
    for (int i = noticeQueue.size(); --i >= 0;)
    {
        const auto& notice = *noticeQueue.getUnchecked (i);
        bool keep = true;

        if (isProgramNameNotice (notice))
        {
            keep = ! programNameKept;
            programNameKept = true;
        }
        else if (notice.kind == ChangeNotice::valueChange && notice.index >= 0 && notice.index < numParameters)
        {
            keep = ! seen[(size_t) notice.index];

            if (parameterTable[(size_t) notice.index]->kind != ParamKind::assignment)
                seen[(size_t) notice.index] = true;
        }

        if (! keep)
            noticeQueue.remove (i);
    }
}
