#pragma once

#include <QString>

class QWidget;

// Buttons and icon of a message box, combined with |.
enum MessageStyle : unsigned {
    MsgOk = 0x00,
    MsgOkCancel = 0x01,
    MsgYesNo = 0x04,
    MsgIconError = 0x10,
    MsgIconQuestion = 0x20,
    MsgIconWarning = 0x30,
    MsgIconInfo = 0x40,
    MsgButtonMask = 0x0F,
    MsgIconMask = 0xF0,
};

// The button the user chose.
enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7,
};

// Shows message boxes. The default one uses QMessageBox; tests install one that records
// what would be shown and answers at once.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int Present(QWidget* owner, unsigned style, const QString& caption, const QString& text) = 0;
};

// Installs a presenter (not owned); nullptr brings back the default one.
void SetMessagePresenter(MessagePresenter* presenter);

// The window that owns boxes that name "the main window" as their owner.
void SetMessageMainWindow(QWidget* window);
QWidget* MessageMainWindow();

// Formats printf-style into 3000 bytes (longer texts are cut) and shows the box.
// Text arguments are UTF-8 (const char*). Returns the chosen MessageAnswer.
int ShowMessage(QWidget* owner, unsigned style, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// For states that should not occur; the program goes on.
void ShowInternalError(int code);

// "Graphical operation failed", owned by the main window.
void GraphicsFailedBox();
