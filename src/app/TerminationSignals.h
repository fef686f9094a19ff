#pragma once

class MainWindow;

// SIGTERM, SIGINT and SIGHUP (a session ending, a terminal closed, `kill`) close `window` as
// General > Exit does (MainWindow::CloseForSignal), whatever dialog or box is open, so the
// settings are saved and the sound card released. The signal only writes to a pipe; the
// window is closed from the event loop. Once per process.
void CloseOnTerminationSignals(MainWindow* window);
