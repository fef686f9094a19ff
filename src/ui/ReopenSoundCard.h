#pragma once

class QWidget;
class VoiceAnalyzer;

// "Reset sound card": closes the open card and opens the same device again; on failure shows
// "Failed to re-open sound card:" with the reason, owned by owner (or parentless once owner
// is gone). Nothing happens when there is no analyzer.
void ReopenSoundCard(QWidget* owner, VoiceAnalyzer* analyzer);
