#pragma once

#include "chart/ChartView.h"

#include <QDialog>
#include <QPoint>

class QLineEdit;

// Where the entry box goes for a click at (x, y): centred on the point, but kept one pixel
// inside the right and bottom edges of a w x h canvas and never left of or above it.
// W x H is the box's outer size; all in chart client pixels.
QPoint TextEntryPosition(int x, int y, int W, int H, int w, int h);

// The caption-less box with one centred field that takes a label for the clicked point.
// Enter adds the text as a drawing item in the drawing colour (nothing when empty); Esc
// abandons it. Run modally.
class TextEntryDialog : public QDialog {
    Q_OBJECT
public:
    TextEntryDialog(QWidget* owner, ChartView* chart, QPoint point);

    QLineEdit* Field() const { return field; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<ChartView> chart;
    QPoint point;
    QLineEdit* field;
};
