#pragma once

#include "chart/ChartView.h"

#include <QDialog>
#include <QPoint>

// "Put Text": a small modeless tool window that lends itself the chart's next click; a
// panel inside the owner, beside the chart, where windows cannot place themselves.
// It ends by emitting TextPlaced (1 and the clicked chart pixel, or 2 and (0, 0) when
// cancelled by its button, Enter or Esc) and deleting itself.
class PutTextDialog : public QDialog {
    Q_OBJECT
public:
    PutTextDialog(QWidget* owner, ChartView* chart);
    ~PutTextDialog() override;

    void done(int result) override;

signals:
    void TextPlaced(int result, QPoint point);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The chart's click held for this dialog: the text goes there.
    void OnChartClick(QPoint client);

    QPointer<ChartView> chart;
    QPoint point;
    bool closing = false;
};
