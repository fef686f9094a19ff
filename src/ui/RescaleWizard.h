#pragma once

#include "core/Calibration.h"
#include "chart/ChartView.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Rescale the picture": sets one axis of a user picture's frequency rectangle from two
// clicked points and their typed frequencies, in five steps. Modeless (a panel inside the
// owner where windows cannot place themselves); while it is open the chart shows that
// picture alone and lends it its clicks. It ends by emitting RescaleDone
// (1 after OK, 2 after Cancel, Esc or the close box) and deleting itself.
class RescaleWizard : public QDialog {
    Q_OBJECT
public:
    RescaleWizard(QWidget* owner, ChartView* chart, CalibrationAxis axis, int32_t index);
    ~RescaleWizard() override;

    // 1 to 5, as CalibrationStep numbers them.
    int Step() const { return static_cast<int>(step); }
    const RescaleRequest& Request() const { return request; }

    // A click at chart client pixel (x, y): taken at steps 1 and 3, ignored otherwise. The
    // chart's clicks held for the wizard come here.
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
    void EnableStep(CalibrationStep s, bool enable);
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
    CalibrationStep step = CalibrationStep::FirstPoint;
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
