#pragma once

#include "core/VowelTargets.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// Names a captured vowel: its label and whether it is a target or the student's attempt.
// OK needs a label of some text; what the user typed is kept as it is.
class TargetLabelDialog final : public QDialog {
    Q_OBJECT
public:
    TargetLabelDialog(QWidget* parent, const QString& label, VowelTarget::Kind kind);

    QString Label() const;
    VowelTarget::Kind Kind() const;
    QLineEdit* LabelField() const { return field; }
    QRadioButton* TargetButton() const { return target; }
    QRadioButton* AttemptButton() const { return attempt; }

private:
    QLineEdit* field = nullptr;
    QRadioButton* target = nullptr;
    QRadioButton* attempt = nullptr;
};
