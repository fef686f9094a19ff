#include "capture/RealtimeScheduling.h"

bool RequestRealtimeScheduling()
{
    return false;
}
