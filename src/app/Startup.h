#pragma once

// Runs Sonagrove in an existing application object: the translation for the user's language,
// the single-instance guard, the main window and the event loop. Returns the process exit code
// (0 also when start-up ended early).
int RunSonagrove();
