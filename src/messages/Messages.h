#pragma once

#include <QString>

class QWidget;

// Buttons and icon of a message box, combined with |.
enum MessageStyle : unsigned {
    MsgOk = 0x00,
    MsgOkCancel = 0x01,
    // Save / Don't Save / Cancel, answered AnswerYes / AnswerNo / AnswerCancel.
    MsgSaveDiscardCancel = 0x02,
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
// The same for a finished text, shown as it is ('%' included) and cut as above.
int ShowMessage(QWidget* owner, unsigned style, const QString& caption, const QString& text);

// States that should not occur. The number is what the box shows ("Internal error #03"),
// so the values stay as they are.
enum class InternalError : int {
    StaleRescaleWizard = 1,     // a rescale wizard closed that is not the open one
    UserPictureIndex = 2,       // a user picture row out of range
    MarkWithText = 3,           // a voice mark asked to carry a text
    PlacementClash = 4,         // a pick or text placement began while the other was under way
    StalePutTextDialog = 5,     // a Put Text dialog closed that is not the open one
};

// Shows the box for an internal error; the program goes on.
void ShowInternalError(InternalError error);

// "Graphical operation failed", owned by the main window.
void GraphicsFailedBox();
