#include "ui/ColourChooser.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>

#include <array>

namespace {

constexpr int CustomColourCount = 16;

// The run's custom colours: all black at start, whatever the toolkit remembers elsewhere.
std::array<QRgb, CustomColourCount>& CustomColours()
{
    static std::array<QRgb, CustomColourCount> colours = [] {
        std::array<QRgb, CustomColourCount> c{};
        c.fill(qRgb(0, 0, 0));
        return c;
    }();
    return colours;
}

void LoadCustomColours()
{
    for (int i = 0; i < CustomColourCount; ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgb(CustomColours()[static_cast<size_t>(i)]));
}

void KeepCustomColours()
{
    for (int i = 0; i < CustomColourCount; ++i)
        CustomColours()[static_cast<size_t>(i)] = QColorDialog::customColor(i).rgb();
}

bool IsColourPanel(const QWidget* w)
{
    // The spectrum, the luminance bar and the sample of the toolkit's colour dialog.
    const QLatin1String name(w->metaObject()->className());
    return name.endsWith(QLatin1String("QColorPicker")) || name.endsWith(QLatin1String("QColorLuminancePicker"))
        || name.endsWith(QLatin1String("QColorShowLabel"));
}

} // namespace

ColourChooserDialog::ColourChooserDialog(QWidget* owner, Colour colour, bool offerOwnColours)
    : QColorDialog(owner)
{
    // The check box lives inside the dialog, so the toolkit's own dialog is used everywhere.
    setOption(QColorDialog::DontUseNativeDialog, true);
    LoadCustomColours();
    setWindowTitle(tr("Choose a color"));
    setCurrentColor(colour == ORIGINAL_COLOURS ? QColor(0, 0, 0) : QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)));

    originalBox = new QCheckBox(tr("Use original picture colors"), this);
    originalBox->setObjectName(QStringLiteral("useOriginalColours"));
    originalBox->setEnabled(offerOwnColours);
    originalBox->setChecked(offerOwnColours && colour == ORIGINAL_COLOURS);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->count() - 1, originalBox);
    else if (layout())
        layout()->addWidget(originalBox);

    for (QWidget* panel : findChildren<QWidget*>()) {
        if (!IsColourPanel(panel))
            continue;
        auto* cover = new QWidget(panel);
        cover->setObjectName(QStringLiteral("originalColoursCover"));
        cover->setAutoFillBackground(true);
        QPalette pal = cover->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        cover->setPalette(pal);
        cover->setGeometry(panel->rect());
        cover->hide();
        panel->installEventFilter(this);
        covers.push_back(cover);
    }

    connect(originalBox, &QCheckBox::toggled, this, &ColourChooserDialog::ApplyOriginalColours);
    ApplyOriginalColours(originalBox->isChecked());
}

ColourChooserDialog::~ColourChooserDialog()
{
    // Custom colours stay for the run whether the dialog was confirmed or not.
    KeepCustomColours();
}

bool ColourChooserDialog::OriginalColoursChosen() const
{
    return originalBox->isEnabled() && originalBox->isChecked();
}

Colour ColourChooserDialog::ChosenColour() const
{
    if (OriginalColoursChosen())
        return ORIGINAL_COLOURS;
    const QColor c = currentColor();
    return MakeColour(c.red(), c.green(), c.blue());
}

void ColourChooserDialog::ApplyOriginalColours(bool chosen)
{
    for (QSpinBox* field : findChildren<QSpinBox*>())
        field->setEnabled(!chosen);
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->setEnabled(!chosen);
    // The basic and custom colour grids, "Pick Screen Color" and "Add to Custom Colors"
    // would change nothing either: every push button outside OK and Cancel.
    for (QWidget* grid : findChildren<QWidget*>()) {
        if (grid->inherits("QWellArray"))
            grid->setEnabled(!chosen);
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (!qobject_cast<QDialogButtonBox*>(button->parentWidget()))
            button->setEnabled(!chosen);
    }
    // A click on a cover would reach the panel below it and change the colour unseen.
    for (QWidget* cover : covers) {
        cover->parentWidget()->setEnabled(!chosen);
        cover->setGeometry(cover->parentWidget()->rect());
        cover->setVisible(chosen);
        cover->raise();
    }
}

bool ColourChooserDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        for (QWidget* cover : covers) {
            if (cover->parent() == watched)
                cover->setGeometry(cover->parentWidget()->rect());
        }
    }
    return QColorDialog::eventFilter(watched, event);
}

bool ChooseColour(QWidget* owner, Colour& colour, bool offerOwnColours)
{
    ColourChooserDialog dialog(owner, colour, offerOwnColours);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    colour = dialog.ChosenColour();
    return true;
}
