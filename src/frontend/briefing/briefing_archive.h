// The briefing archive ("briefing.rta") that the briefing room and the network
// set-up keep open while they run, in the shared handle the disc prompt closes
// and reopens around a disc change.
#pragma once

// Opens the located briefing archive when the shared handle is -1; true when
// this call opened it (the caller then closes it). Without a located file
// nothing is opened.
bool OpenSharedBriefingArchive();
// Closes the shared handle when it is open and sets it to -1.
void CloseSharedBriefingArchive();
