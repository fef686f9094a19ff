#pragma once

#include <QDialog>

class QDoubleSpinBox;

// Asks for a stretch of the open recording, from and to a time in seconds within it.
class StretchDialog final : public QDialog {
    Q_OBJECT
public:
    StretchDialog(QWidget* parent, double start, double end, double duration);

    double Start() const;
    double End() const;
    QDoubleSpinBox* StartField() const { return from; }
    QDoubleSpinBox* EndField() const { return to; }

private:
    QDoubleSpinBox* from = nullptr;
    QDoubleSpinBox* to = nullptr;
};
