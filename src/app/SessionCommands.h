#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class ChartView;
class ControlPanel;
class QByteArray;
class QMenu;
class QWidget;
struct SessionDrawing;
struct SessionRecord;
struct VowelTarget;

// "Export chart...", "Save session..." and "Open session...": the chart as a picture, and its
// drawings, texts, targets, pictures shown and ranges as a session file. A session is read
// away from this thread, since the file may never answer. User-interface thread only.
class SessionCommands final : public QObject {
    Q_OBJECT
public:
    // Adds the three commands to `menu`; they do nothing until Attach.
    SessionCommands(QWidget* window, QMenu* menu);
    ~SessionCommands() override;

    void Attach(ChartView* chart, ControlPanel* panel);
    // Forgets a session still being read, at shutdown.
    void Detach();

    // See MainWindow for each.
    void ExportChart();
    bool SaveSession();
    bool SaveSessionTo(const QString& path);
    void ChooseSession();
    void OpenSession(const QString& path);
    bool Opening() const { return sessionSerial != 0; }
    bool UnsavedAnnotations() const;
    // Asks whether to save unsaved annotations (question names what is about to happen);
    // false when the user cancels or the save fails.
    bool AnnotationsMayGo(const QString& question);

private:
    struct SessionInbox;

    SessionRecord CurrentSession() const;
    void ApplySession(const SessionRecord& session);
    void ReadSession(const QString& path);
    void OnSessionRead(uint64_t serial, const QString& path, bool ok, const QByteArray& bytes, const QString& reason);
    void RememberSavedAnnotations();

    QWidget* window;
    QPointer<ChartView> chart;
    QPointer<ControlPanel> panel;
    bool ended = false;
    // Where a session file's reader hands its bytes; cleared under its lock at Detach.
    std::shared_ptr<SessionInbox> sessionInbox;
    uint64_t sessionSerial = 0; // the read awaited, 0: none
    uint64_t sessionReads = 0;
    // What the annotations were when last saved or opened, to tell whether they changed.
    std::vector<SessionDrawing> savedDrawings;
    std::vector<VowelTarget> savedTargets;
};
