#pragma once

#include "core/Geometry.h"

#include "ui/ServerWaitNotice.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class ChartView;
class MiscPage;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class ViewAreaPage;
class VoiceAnalyzer;

// Shortest span of each axis of the view area, in hertz.
inline constexpr int MinimumViewSpan = 10;

// Which field a view area with a too short span sends the user to.
enum class SpanProblem {
    None,
    Vertical,     // top and bottom too close: focus the top field
    Horizontal,   // only left and right too close: focus the left field
};
SpanProblem CheckViewAreaSpans(const Rect& area);

// Opens the device of the card list's current entry (the last entry is the system's
// automatic choice, id -1). The outcome follows from the event loop: `done(true)` once the
// card records; on failure "Failed to open sound card '...'" is shown owned by owner (while
// it exists), then `done(false)`. A request replaced by a later one ends with done(false)
// and no message.
void OpenSelectedCard(VoiceAnalyzer& analyzer, const QComboBox& list, QWidget* owner,
                      std::function<void(bool opened)> done);

// The modal "Sonagrove Settings" with its pages "Miscellaneous" and "Frequency ranges".
// Nothing reaches the settings record before OK; OK checks the frequency ranges, opens the
// chosen card and only then stores the page values. "Test" already switches the capture to
// the chosen card, so Cancel puts back the card that was open when the dialog appeared.
// While the sound server answers a card request the dialog stays responsive with OK and
// "Test" disabled, says so after a second, and Cancel gives up the wait.
//
// analyzer may be null (no capture: the card list holds only the automatic choice and no
// card is opened); chart may be null (nothing to refresh).
class SettingsDialog final : public QDialog {
    Q_OBJECT
public:
    enum Page { MiscellaneousPage = 0, FrequencyRangesPage = 1 };

    SettingsDialog(QWidget* owner, VoiceAnalyzer* analyzer, ChartView* chart, int initialPage);

    MiscPage* Misc() const { return misc; }
    ViewAreaPage* ViewArea() const { return viewArea; }
    QTabWidget* Tabs() const { return tabs; }
    // A card request of this dialog waits for its outcome.
    bool Busy() const { return busy; }
    QLabel* WaitNotice() const { return waitNotice; }

public slots:
    // OK: check, open the card, store, refresh the chart, close. The dialog stays open when
    // a check or the card fails.
    void accept() override;
    // Cancel, Escape and the close box: the previous card comes back; nothing is stored.
    void reject() override;
    // Closes as Cancel does but leaves the card as it is, for a session that ends: the card
    // closes with the analyzer anyway, and the server may not answer a restore in time.
    void Abandon();

private:
    void RunTest();
    void ShowPage(int index);
    void SetBusy(bool on);
    void FinishAccept(const Rect& area);

    VoiceAnalyzer* analyzer;
    ChartView* chart;
    QTabWidget* tabs = nullptr;
    MiscPage* misc = nullptr;
    ViewAreaPage* viewArea = nullptr;
    QPushButton* okButton = nullptr;
    ServerWaitNotice* waitNotice = nullptr;
    bool busy = false;
    bool restoring = false;
    uint64_t request = 0; // the newest card request; older outcomes are ignored
};

// Runs the settings dialog over owner at page 0 ("Miscellaneous") or, for any other value,
// at "Frequency ranges". True when it was closed with OK.
bool RunSettingsDialog(int initialPage, QWidget* owner, VoiceAnalyzer* analyzer, ChartView* chart);
