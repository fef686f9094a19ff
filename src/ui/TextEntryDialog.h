#pragma once

#include "chart/ChartView.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QLineEdit;

// Where the entry box goes for a click at (x, y): centred on the point, but kept one pixel
// inside the right and bottom edges of a w x h canvas and never left of or above it.
// W x H is the box's outer size; all in chart client pixels.
QPoint TextEntryPosition(int x, int y, int W, int H, int w, int h);

// The caption-less box with one centred field that takes a label for the clicked point.
// Enter adds the text as a drawing item in the drawing colour (nothing when empty); Esc or
// a click anywhere else abandons it. It lies inside the chart window rather than in a window
// of its own, since a window cannot place itself over a point on every desktop; while it is
// open it holds the keyboard and the rest of the program takes no input, as a modal box
// would. It ends by emitting Closed and deleting itself.
class TextEntryDialog : public QFrame {
    Q_OBJECT
public:
    TextEntryDialog(ChartView* chart, QPoint point);

    QLineEdit* Field() const { return field; }

    // Shows the box over the point and gives its field the keyboard.
    void Open();
    void accept();
    void reject();

signals:
    void Closed(bool accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Finish(bool accepted);

    QPointer<ChartView> chart;
    QPoint point;
    QLineEdit* field;
    bool open = false;
};
