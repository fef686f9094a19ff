#pragma once

#include <QFileDialog>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

// One entry of a file dialog's type list: the text shown and its patterns, separated by ';'
// ("*.bmp;*.png").
struct FileFilter {
    QString description;
    QString pattern;
};

// What the two save commands offer: a bitmap first (the default), PNG for a name ending in
// .png, and every file, to see what else the folder holds (a bare name still gets the
// default extension).
const std::vector<FileFilter>& SavePictureFilters();
inline constexpr const char* SavePictureDefaultExtension = "bmp";

// The open or save dialog behind AskFileName. Saving over an existing file asks first;
// opening requires something of that name to exist (whether it is of use, the caller
// checks); a chosen path longer than the caller can keep is refused. In each case the dialog
// stays open for another choice.
class FileNameDialog final : public QFileDialog {
    Q_OBJECT
public:
    FileNameDialog(QWidget* owner, const QString& title, const QString& path,
                   const std::vector<FileFilter>& filters, const QString& defaultExtension, bool save,
                   int capacity);

    // The path that accept() would confirm now.
    QString ChosenPath() const;

public slots:
    void accept() override;

private:
    void UpdateDefaultSuffix();

    std::vector<FileFilter> filters;
    QString defaultExtension;
    bool save;
    int capacity;
};

// Asks for a file to open (save false) or a name to save under. path holds the initial name
// (may be empty) and receives the chosen path when the user confirms; otherwise it is left
// as it was. filters: the first one is selected. capacity: the largest UTF-8 length in bytes,
// counting a terminator, that the caller can keep (0: any).
bool AskFileName(QWidget* owner, const QString& title, QString& path, const std::vector<FileFilter>& filters,
                 const QString& defaultExtension, bool save, int capacity = 0);

// The toolkit's form of one type-list entry: "Bitmap images (*.bmp *.png)".
QString QtNameFilter(const FileFilter& filter);
