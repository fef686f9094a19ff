#pragma once

// Asks the system to schedule the calling thread for real-time sound work: directly when
// the process may (RLIMIT_RTPRIO), else through the desktop's real-time broker on the
// system bus. Goes on without it; returns whether it was granted.
bool RequestRealtimeScheduling();
