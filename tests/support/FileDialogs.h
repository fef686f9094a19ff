#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// Chooses path in an open file dialog as a user typing it would. The toolkit's selectFile
// leaves the name field alone while that field has the keyboard focus, which it gets once the
// dialog is activated: a test selecting just before or just after that moment would see
// different dialogs, and one that accepted an empty name would wait for ever.
inline void SelectFileIn(QFileDialog* dialog, const QString& path)
{
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clearFocus();
    dialog->selectFile(path);
}
