#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class ChartView;
class QPushButton;
class QTableWidget;

// The targets table: one row per target of the chart (label, kind, F1, F2, spread, frames
// averaged of those captured), following the list as it changes. Removing, clearing and loading are undoable; the table
// exports the list as CSV and loads one, asking whether to replace the targets or add to them.
// A window of its own, not modal. User-interface thread only.
class TargetsWindow final : public QWidget {
    Q_OBJECT
public:
    TargetsWindow(QWidget* owner, ChartView* chart);

    QTableWidget* Table() const { return table; }
    QPushButton* RemoveButton() const { return removeButton; }
    // The open Replace / Add / Cancel question of a load, if any.
    QMessageBox* LoadQuestion() const { return question.data(); }

    void RemoveSelected();
    void ExportCsv();
    void LoadCsv();
    // Writes the targets to path; false after the failure was shown.
    bool ExportTo(const QString& path);
    // Reads path and, when it holds targets, replaces or adds to the list (asking first when
    // the list is not empty); a fault is shown naming the file and the line.
    void LoadFrom(const QString& path);

private:
    void Refill();
    void UpdateButtons();

    QPointer<ChartView> chart;
    QTableWidget* table = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* loadButton = nullptr;
    QPointer<QMessageBox> question;
};
