/*
 * Resets the pacing values and signals waiters only after the state they act on is set: progress
 * is counted, or the wait flagged, before the event fires.
 */
#include "HandOff.h"

void HandOff::prepare (int numChannels)
{
    ring.setChannels (numChannels);
    resetToken = 0;
    flushRequests = 0;
    flushesDone = 0;
    progress = 0;
    offlineWaiting = false;
    // A signal left over from an earlier run would end the first wait at once.
    wakeEvent.reset();
    progressEvent.reset();
}

void HandOff::announceProgress()
{
    ++progress;
    wakeOfflineCallback();
}

void HandOff::wakeOfflineCallback()
{
    if (offlineWaiting)
        progressEvent.signal();
}

void HandOff::beginOfflineWait()
{
    offlineWaiting = true;
    wakeEvent.signal();
}

void HandOff::wakeBothSides()
{
    wakeEvent.signal();
    progressEvent.signal();
}
