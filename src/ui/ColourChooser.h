#pragma once

#include "settings/AppSettings.h"

#include <QColorDialog>

#include <vector>

class QCheckBox;
class QWidget;

// The colour dialog for a picture layer or for the drawings. For picture layers it offers
// "Use original picture colors", which stands for ORIGINAL_COLOURS: while it is checked the
// number fields, the colour grids and the screen-picking and custom-colour buttons are
// disabled and the spectrum, luminance bar and sample are covered in grey.
// The sixteen custom colours are shared by every such dialog for the rest of the run; they
// start black and are not stored in the settings.
class ColourChooserDialog final : public QColorDialog {
    Q_OBJECT
public:
    ColourChooserDialog(QWidget* owner, Colour colour, bool offerOwnColours);
    ~ColourChooserDialog() override;

    QCheckBox* OriginalColoursBox() const { return originalBox; }
    bool OriginalColoursChosen() const;
    // The confirmed value: ORIGINAL_COLOURS while the box is checked, else the selected colour.
    Colour ChosenColour() const;

private:
    void ApplyOriginalColours(bool chosen);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QCheckBox* originalBox = nullptr;
    std::vector<QWidget*> covers;
};

// Runs the dialog modally. colour is read as the start (black for ORIGINAL_COLOURS) and
// written only when the user confirms; the result tells whether it was.
bool ChooseColour(QWidget* owner, Colour& colour, bool offerOwnColours);
