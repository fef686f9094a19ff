#include "messages/Messages.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>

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
        case MsgSaveDiscardCancel: {
            box.setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Save);
            box.setEscapeButton(QMessageBox::Cancel);
            // The toolkit's own name for discarding differs between desktops.
            QAbstractButton* discard =
                box.addButton(QCoreApplication::translate("Messages", "&Don't Save"), QMessageBox::DestructiveRole);
            box.exec();
            if (box.clickedButton() == discard)
                return AnswerNo;
            return box.clickedButton() == box.button(QMessageBox::Save) ? AnswerYes : AnswerCancel;
        }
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
    size_t length = wanted < 0 ? 0 : static_cast<size_t>(wanted);
    if (length >= sizeof buffer) {
        // Cut, and at a whole UTF-8 character rather than inside one.
        length = sizeof buffer - 1;
        auto byte = [&](size_t i) { return static_cast<unsigned char>(buffer[i]); };
        size_t lead = length - 1;
        while (lead > 0 && (byte(lead) & 0xC0) == 0x80)
            --lead;
        const size_t size = byte(lead) >= 0xF0 ? 4 : byte(lead) >= 0xE0 ? 3 : byte(lead) >= 0xC0 ? 2 : 1;
        if (lead + size > length)
            length = lead;
    }
    MessagePresenter* presenter = currentPresenter ? currentPresenter : &DefaultPresenter();
    return presenter->Present(owner, style, QString::fromUtf8(caption),
                              QString::fromUtf8(buffer, static_cast<qsizetype>(length)));
}

int ShowMessage(QWidget* owner, unsigned style, const QString& caption, const QString& text)
{
    return ShowMessage(owner, style, caption.toUtf8().constData(), "%s", text.toUtf8().constData());
}

void ShowInternalError(InternalError error)
{
    ShowMessage(MessageMainWindow(), MsgIconError, QCoreApplication::translate("Messages", "Error"),
                QCoreApplication::translate("Messages",
                                            "Internal error #%1 occurred.\nThe application may be unstable.")
                    .arg(static_cast<int>(error), 2, 10, QLatin1Char('0')));
}

void GraphicsFailedBox()
{
    ShowMessage(MessageMainWindow(), MsgIconError, QCoreApplication::translate("Messages", "Error"),
                QCoreApplication::translate("Messages", "Graphical operation failed"));
}
