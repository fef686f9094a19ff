#pragma once

#include <QDialog>

// Help > About: the product line, the authorship, "Vowel sound analyser" and a scrolling
// read-only credits text (the libraries used and the sources of the built-in pictures).
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);

    // The bundled credits text.
    static QString CreditsText();
};
