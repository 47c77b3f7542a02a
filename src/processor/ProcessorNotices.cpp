// The notice channel: what the editor must show after changes made elsewhere.
#include "processor/ZphsynthAAudioProcessor.h"

namespace
{
    constexpr int compactionThreshold = 1000;
}

void ZphsynthAAudioProcessor::queueNotice (int index, float value, ChangeNotice::Kind kind, int extra)
{
    noticeQueue.push ({ index, value, kind, extra });
}

void ZphsynthAAudioProcessor::purgeNotices()
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 26;
    noticeQueue.clear();
}

void ZphsynthAAudioProcessor::timerCallback()
{
    // The timer only tries the lock: if another thread holds it, compaction waits for a later
    // tick. A queue of exactly 1000 is left alone, one of 1001 is compacted.
    if (noticeQueue.size() <= compactionThreshold || ! controlLock.tryEnterWrite())
        return;

    lockOwner = 27;
    noticeQueue.compact();
    controlLock.exitWrite();
}

int ZphsynthAAudioProcessor::drainNotices (ChangeNotice* destination, int capacity)
{
    // Looked at before locking, so polling an empty queue never waits for controlLock. A notice
    // that arrives just afterwards is left for the next call.
    if (noticeQueue.isEmpty())
        return 0;

    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 66;
    return noticeQueue.drain (destination, capacity);
}
