/*
 * Hands out slots one at a time: an index from a prepare call belongs to that side until its
 * finished call, which queues or frees the slot.
 */
#include "AudioBlockRing.h"

AudioBlockRing::AudioBlockRing()
    : blocks (new AudioBlock[capacity]())
{
}

int AudioBlockRing::prepareToWrite()
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    // A single block cannot wrap, so it lies in the first range; size1 is 0 when the ring is full.
    return size1 > 0 ? start1 : -1;
}

void AudioBlockRing::finishedWrite()
{
    fifo.finishedWrite (1);
}

int AudioBlockRing::prepareToRead()
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (1, start1, size1, start2, size2);
    return size1 > 0 ? start1 : -1;
}

void AudioBlockRing::finishedRead()
{
    fifo.finishedRead (1);
}
