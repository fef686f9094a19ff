/*
 * Offers two time fields limited to the recording's length and keeps OK disabled until the end
 * lies after the start.
 */
#include "ui/StretchDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

StretchDialog::StretchDialog(QWidget* parent, double start, double end, double duration) : QDialog(parent)
{
    setObjectName(QStringLiteral("stretchDialog"));
    setWindowTitle(tr("Capture vowel from recording"));
    auto field = [this, duration](const char* name, double value) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setDecimals(2);
        box->setSingleStep(0.1);
        // A negative duration counts as 0, which also keeps the lower bound of the clamp below
        // from exceeding the upper one. In a 5 s recording a start of 7.5 becomes 5.
        box->setRange(0, std::max(0.0, duration));
        box->setSuffix(tr(" s"));
        box->setValue(std::clamp(value, 0.0, std::max(0.0, duration)));
        return box;
    };
    from = field("stretchStart", start);
    to = field("stretchEnd", end);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A stretch ends after it starts.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Compares the fields' values, rounded to two decimals: 1.001 and 1.004 both read 1.00, so OK
    // stays off.
    auto check = [this, ok] { ok->setEnabled(to->value() > from->value()); };
    connect(from, &QDoubleSpinBox::valueChanged, this, check);
    connect(to, &QDoubleSpinBox::valueChanged, this, check);
    // The initial values were set before the signals were connected, so the first check must be
    // made by hand.
    check();

    auto* form = new QFormLayout;
    form->addRow(tr("&From:"), from);
    form->addRow(tr("&To:"), to);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

double StretchDialog::Start() const { return from->value(); }
double StretchDialog::End() const { return to->value(); }
