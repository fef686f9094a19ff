/*
 * Edits the label of a captured vowel and its kind, target or student's attempt. OK depends on the
 * trimmed text while typing; the accessors read the widgets directly, and Label() cleans the text
 * on the way out.
 */
#include "ui/TargetLabelDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// As many characters as a label fits in the table and on the chart (the file keeps 200 bytes).
constexpr int MaxLabelLength = 40;
} // namespace

TargetLabelDialog::TargetLabelDialog(QWidget* parent, const QString& label, VowelTarget::Kind kind)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("targetLabelDialog"));
    setWindowTitle(tr("Captured vowel"));
    field = new QLineEdit(label, this);
    field->setObjectName(QStringLiteral("targetLabel"));
    // Also shortens a longer label that was passed in to its first 40 characters.
    field->setMaxLength(MaxLabelLength);
    // The first key typed replaces the old label.
    field->selectAll();
    target = new QRadioButton(tr("&Target"), this);
    target->setObjectName(QStringLiteral("kindTarget"));
    attempt = new QRadioButton(tr("&Student's attempt"), this);
    attempt->setObjectName(QStringLiteral("kindAttempt"));
    (kind == VowelTarget::Kind::Target ? target : attempt)->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    connect(field, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    // The text was set before textChanged was connected, so the starting state is worked out here;
    // a label of blanks leaves OK off.
    ok->setEnabled(!label.trimmed().isEmpty());

    auto* form = new QFormLayout;
    form->addRow(tr("&Label:"), field);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(target);
    layout->addWidget(attempt);
    layout->addWidget(buttons);
}

QString TargetLabelDialog::Label() const
{
    // Control characters would not survive the file; the chart's texts take none either.
    QString text = field->text();
    // Removed before trimming, so that blanks hidden behind a trailing control character go too. A
    // tab inside the text vanishes without leaving a space.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed();
}

VowelTarget::Kind TargetLabelDialog::Kind() const
{
    // Radio buttons with the same parent exclude each other, so testing one of them settles the
    // kind.
    return attempt->isChecked() ? VowelTarget::Kind::Attempt : VowelTarget::Kind::Target;
}
