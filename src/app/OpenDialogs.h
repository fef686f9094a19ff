#pragma once

#include <functional>

class QObject;

// Ends every open menu, dialog and message box as Escape, Cancel or Close would, the topmost
// first, then calls `then` from the event loop, unless `context` has gone by then. Each one's
// exec() has returned before the next one is ended, so the code after it runs while what it
// uses still exists. A call while an earlier one is under way joins it.
void EndOpenDialogs(QObject* context, std::function<void()> then);
