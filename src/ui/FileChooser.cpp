#include "ui/FileChooser.h"

#include "messages/Messages.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

const std::vector<FileFilter>& SavePictureFilters()
{
    static const std::vector<FileFilter> filters{
        {FileNameDialog::tr("Bitmap image (*.bmp)"), QStringLiteral("*.bmp")},
        {FileNameDialog::tr("PNG image (*.png)"), QStringLiteral("*.png")},
        {FileNameDialog::tr("All files(*.*)"), QStringLiteral("*")},
    };
    return filters;
}

QString QtNameFilter(const FileFilter& filter)
{
    // The toolkit reads the patterns from a trailing parenthesis, separated by spaces, so
    // the description's own list is replaced by the real one.
    QString text = filter.description.trimmed();
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\([^()]*\\)$"));
    text.remove(trailingList);
    QStringList patterns = filter.pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
        p = p.trimmed();
    patterns.removeAll(QString());
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FileNameDialog::FileNameDialog(QWidget* owner, const QString& title, const QString& path,
                               const std::vector<FileFilter>& filters, const QString& defaultExtension,
                               bool save, int capacity)
    : QFileDialog(owner, title), filters(filters), defaultExtension(defaultExtension), save(save), capacity(capacity)
{
    // The toolkit's own dialog, so that the confirmations below go through the program's
    // message boxes and the dialog can be driven in tests.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList names;
    for (const FileFilter& f : filters)
        names << QtNameFilter(f);
    if (!names.isEmpty()) {
        setNameFilters(names);
        selectNameFilter(names.front());
    }
    setDefaultSuffix(defaultExtension);
    // A path with a folder opens there; otherwise the folder the latest file dialog was left in.
    const QString last = QString::fromStdString(Settings().LastFolder);
    if (!path.contains(QLatin1Char('/')) && !last.isEmpty() && QFileInfo(last).isDir())
        setDirectory(last);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (path.contains(QLatin1Char('/')))
            setDirectory(info.absolutePath());
        selectFile(info.fileName());
    }
}

QString FileNameDialog::ChosenPath() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void FileNameDialog::UpdateDefaultSuffix()
{
    if (defaultExtension.isEmpty())
        return;
    // A type with one extension of its own ("*.png") gives that extension to a bare name.
    QString suffix = defaultExtension;
    const qsizetype i = nameFilters().indexOf(selectedNameFilter());
    if (i >= 0 && static_cast<size_t>(i) < filters.size()) {
        const QStringList patterns = filters[static_cast<size_t>(i)].pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        static const QRegularExpression single(QStringLiteral("^\\*\\.([A-Za-z0-9]+)$"));
        if (patterns.size() == 1) {
            if (const auto m = single.match(patterns.front().trimmed()); m.hasMatch())
                suffix = m.captured(1);
        }
    }
    setDefaultSuffix(suffix);
}

void FileNameDialog::accept()
{
    UpdateDefaultSuffix();
    const QString chosen = ChosenPath();
    const QFileInfo info(chosen);
    // A folder is opened in the dialog rather than chosen.
    if (chosen.isEmpty() || info.isDir()) {
        QFileDialog::accept();
        return;
    }
    const QString shown = QDir::toNativeSeparators(chosen);
    const QString caption = windowTitle();
    if (capacity > 0 && chosen.toUtf8().size() >= capacity) {
        ShowMessage(this, MsgIconWarning, caption,
                    tr("%1\nThe path is too long: at most %2 bytes can be kept.")
                        .arg(shown, QString::number(capacity - 1)));
        return;
    }
    if (save && info.exists()) {
        const QString question = tr("%1 already exists.\nDo you want to replace it?").arg(shown);
        if (ShowMessage(this, MsgYesNo | MsgIconWarning, caption, question) != AnswerYes)
            return;
    }
    // Anything that exists is chosen: whether it can be used (a picture, not a FIFO) is for
    // the caller to say.
    if (!save && !info.exists()) {
        ShowMessage(this, MsgIconWarning, caption,
                    tr("%1\nFile not found.\nCheck the file name and try again.").arg(shown));
        return;
    }
    QFileDialog::accept();
}

bool AskFileName(QWidget* owner, const QString& title, QString& path, const std::vector<FileFilter>& filters,
                 const QString& defaultExtension, bool save, int capacity)
{
    FileNameDialog dialog(owner, title, path, filters, defaultExtension, save, capacity);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString chosen = dialog.ChosenPath();
    if (chosen.isEmpty())
        return false;
    path = chosen;
    Settings().LastFolder = QFileInfo(chosen).absolutePath().toStdString();
    return true;
}
