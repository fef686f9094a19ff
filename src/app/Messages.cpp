#include "app/Messages.h"

#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int MessageBufferSize = 3000;

class BoxPresenter final : public MessagePresenter {
public:
    int Present(QWidget* owner, unsigned style, const QString& caption, const QString& text) override
    {
        QMessageBox box(owner);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (style & MsgIconMask) {
        case MsgIconError: box.setIcon(QMessageBox::Critical); break;
        case MsgIconQuestion: box.setIcon(QMessageBox::Question); break;
        case MsgIconWarning: box.setIcon(QMessageBox::Warning); break;
        case MsgIconInfo: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        switch (style & MsgButtonMask) {
        case MsgYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MsgOkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Yes: return AnswerYes;
        case QMessageBox::No: return AnswerNo;
        case QMessageBox::Cancel: return AnswerCancel;
        default: return (style & MsgButtonMask) == MsgOkCancel && box.clickedButton() == nullptr
                     ? AnswerCancel : AnswerOk;
        }
    }
};

BoxPresenter& DefaultPresenter()
{
    static BoxPresenter presenter;
    return presenter;
}

MessagePresenter* currentPresenter = nullptr;
QPointer<QWidget> mainWindow;

} // namespace

void SetMessagePresenter(MessagePresenter* presenter)
{
    currentPresenter = presenter;
}

void SetMessageMainWindow(QWidget* window)
{
    mainWindow = window;
}

QWidget* MessageMainWindow()
{
    return mainWindow.data();
}

int ShowMessage(QWidget* owner, unsigned style, const char* caption, const char* format, ...)
{
    char buffer[MessageBufferSize];
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A cut text ends at a whole character, not inside one.
    size_t length = wanted < 0 ? 0 : std::min(static_cast<size_t>(wanted), sizeof buffer - 1);
    if (static_cast<size_t>(std::max(wanted, 0)) >= sizeof buffer) {
        size_t start = length;
        while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(buffer[start - 1]);
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length - (start - 1) < need)
                length = start - 1;
        }
    }
    MessagePresenter* presenter = currentPresenter ? currentPresenter : &DefaultPresenter();
    return presenter->Present(owner, style, QString::fromUtf8(caption),
                              QString::fromUtf8(buffer, static_cast<qsizetype>(length)));
}

void ShowInternalError(int code)
{
    ShowMessage(MessageMainWindow(), MsgIconError, "Error",
                "Internal error #%02d occured.\nThe application may be unstable.", code);
}

void GraphicsFailedBox()
{
    ShowMessage(MessageMainWindow(), MsgIconError, "Error", "Graphical operation failed");
}
