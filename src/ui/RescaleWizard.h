#pragma once

#include "core/Geometry.h"
#include "chart/ChartView.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// What the rescale wizard is asked to do and what the user gave it so far.
struct RescaleRequest {
    uint8_t axis = 0;   // 0: left and right edges, 1: top and bottom edges
    float r1 = 0.0f;    // relative positions of the two points along the axis, 0 at the near edge
    float r2 = 0.0f;
    int32_t f1 = 0;     // frequencies typed for them, in Hz
    int32_t f2 = 0;
    int32_t index = 0;  // user picture 0 to 2
};

// The arithmetic of the wizard, in single precision as the stored calibrations expect.

// Relative position of a click: pos / size.
float RescaleRelative(int pos, int size);
// The frequency proposed for a click at r between the picture's current edges, limited to
// 100..5000 Hz. It only fills the field; the user may type any value.
int32_t RescaleEstimate(float r, int32_t nearEdge, int32_t farEdge);
// The two points must lie at least 0.02 of the canvas apart along the axis.
bool RescalePointsTooClose(float r1, float r2);
// The two frequencies must differ by at least 10 Hz.
bool RescaleFrequenciesTooClose(int32_t f1, int32_t f2);

struct RescaleEdges {
    int32_t nearEdge = 0;
    int32_t farEdge = 0;
};
// Extrapolates the frequencies at the picture's two edges from the two reference points.
RescaleEdges ComputeRescaleEdges(const RescaleRequest& request);
// The rectangle with the request's axis set to edges; the other two edges are kept.
Rect ApplyRescaleEdges(Rect scale, uint8_t axis, RescaleEdges edges);

// "Rescale the picture": sets one axis of a user picture's frequency rectangle from two
// clicked points and their typed frequencies, in five steps. Modeless; while it is open the
// chart shows that picture alone and lends it its clicks. It ends by emitting RescaleDone
// (1 after OK, 2 after Cancel, Esc or the close box) and deleting itself.
class RescaleWizard : public QDialog, public ChartClickTarget {
    Q_OBJECT
public:
    RescaleWizard(QWidget* owner, ChartView* chart, uint8_t axis, int32_t index);
    ~RescaleWizard() override;

    int Step() const { return step; }
    const RescaleRequest& Request() const { return request; }

    int OnChartClick(QPoint client, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) override;
    // A click at chart client pixel (x, y): taken at steps 1 and 3, ignored otherwise.
    void ClickAt(int x, int y);
    // A frequency confirmed in edit, by Enter or by "Next >>".
    void ValueEntered(QLineEdit* edit);

    // What plays when Enter is pressed in an empty field; QApplication::beep() by default.
    static void SetBeeper(std::function<void()> beeper);

    void done(int result) override;

signals:
    void RescaleDone(int result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableStep(int s, bool enable);
    void FocusValue(QLineEdit* field);
    void Advance();
    void Back();
    void EnterStep();
    void Next();
    void Accept();
    float RelativeOf(int x, int y) const;
    int32_t EstimateAt(float r) const;

    QPointer<ChartView> chart;
    RescaleRequest request;
    int step = 1;
    bool point1Clicked = false;
    bool point2Clicked = false;
    bool closing = false;

    QLabel* firstPointLabel;
    QLabel* firstValueLabel;
    QLineEdit* firstValue;
    QLabel* firstHzLabel;
    QLabel* secondPointLabel;
    QLabel* secondValueLabel;
    QLineEdit* secondValue;
    QLabel* secondHzLabel;
    QPushButton* backButton;
    QPushButton* nextButton;
    QPushButton* okButton;
    QPushButton* cancelButton;
};
