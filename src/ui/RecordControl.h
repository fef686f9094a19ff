#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QToolButton;

// The record button and, while recording, the time recorded so far. It shows what it is
// told; the main window starts and stops the recorder.
class RecordControl final : public QWidget {
    Q_OBJECT
public:
    explicit RecordControl(QWidget* parent);

    void SetRecording(bool on);
    // Greys the button, with `why` as its tooltip; an empty text makes it available again.
    void SetUnavailable(const QString& why);
    // The length recorded so far; shown only while recording.
    void SetElapsed(int64_t ms);

    bool Recording() const { return recording; }
    QToolButton* Button() const { return button; }
    QLabel* ElapsedLabel() const { return elapsed; }

signals:
    // The user asked to start (not recording) or to stop.
    void toggled();

private:
    QToolButton* button = nullptr;
    QLabel* elapsed = nullptr;
    bool recording = false;
    QString unavailable;
    void ShowTip();
};
