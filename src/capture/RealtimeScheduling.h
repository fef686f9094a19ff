#pragma once

// Real-time scheduling for the capture thread, the standard desktop way: directly when the
// process may (RLIMIT_RTPRIO), else through the desktop's real-time broker on the system
// bus. Both are requests the program goes on without.

// Gives the calling thread real-time scheduling when the process may; returns whether it
// was granted. Never waits.
bool MakeCurrentThreadRealtime();

// Asks the broker to schedule the thread with kernel id `tid` for real-time work (also
// from another thread); returns whether it was granted. Waits for the system bus, at most
// about a second per call, so it is not made on a thread that must keep running.
bool AskBrokerForRealtime(long tid);
