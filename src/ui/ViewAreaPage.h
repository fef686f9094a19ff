#pragma once

#include "core/Geometry.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The "Frequency ranges" page of the settings dialog: the frequencies at the four edges of
// the chart, each field beside the edge of a small schematic chart that it describes. The
// page only shows and edits the numbers; the settings dialog checks and stores them at OK.
class ViewAreaPage final : public QWidget {
    Q_OBJECT
public:
    explicit ViewAreaPage(QWidget* parent = nullptr);

    // Puts a view area into the fields as decimal numbers.
    void SetValues(const Rect& area);
    // The four fields as (left, top, right, bottom); a field without a number counts as 0.
    Rect Values() const;
    // Puts the default view area into the fields; nothing is stored.
    void ResetToDefault();

    QLineEdit* TopField() const { return top; }
    QLineEdit* BottomField() const { return bottom; }
    QLineEdit* LeftField() const { return left; }
    QLineEdit* RightField() const { return right; }

    // The schematic chart: the top and right edges and the two axes, 8 % in from the
    // bottom and the left edge, in the button-text colour on the dialog face.
    static QImage BuildSchematic(QSize size, const QPalette& palette);
    // How often the schematic has been built in this run; it is built once and shared.
    static int SchematicBuilds();

private:
    QLineEdit* top = nullptr;
    QLineEdit* bottom = nullptr;
    QLineEdit* left = nullptr;
    QLineEdit* right = nullptr;
    QLabel* schematic = nullptr;
};
