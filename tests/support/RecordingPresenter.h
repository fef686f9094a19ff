#pragma once

#include "messages/Messages.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// Records every message box instead of showing it and answers at once: a Yes/No question
// with yesNoAnswer, Save / Don't Save / Cancel with saveAnswer, every other box with OK.
// Installed while it lives.
class RecordingPresenter final : public MessagePresenter {
public:
    struct Box {
        QPointer<QWidget> owner;          // null once the owner is gone
        QWidget* ownerAtShow = nullptr;   // kept for comparing after the owner is gone
        unsigned style = 0;
        QString caption;
        QString text;
    };

    RecordingPresenter() { SetMessagePresenter(this); }
    ~RecordingPresenter() override { SetMessagePresenter(nullptr); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    int Present(QWidget* owner, unsigned style, const QString& caption, const QString& text) override
    {
        boxes.push_back(Box{owner, owner, style, caption, text});
        if ((style & MsgButtonMask) == MsgYesNo)
            return yesNoAnswer;
        if ((style & MsgButtonMask) == MsgSaveDiscardCancel)
            return saveAnswer;
        return AnswerOk;
    }

    bool Saw(const QString& caption) const
    {
        for (const Box& b : boxes)
            if (b.caption == caption)
                return true;
        return false;
    }
    bool SawText(const QString& text) const
    {
        for (const Box& b : boxes)
            if (b.text == text)
                return true;
        return false;
    }
    // The text of the last box with this caption.
    QString TextOf(const QString& caption) const
    {
        for (auto b = boxes.rbegin(); b != boxes.rend(); ++b)
            if (b->caption == caption)
                return b->text;
        return {};
    }
    // Every box as "caption: text", one a line, for failure messages.
    QString Listing() const
    {
        QString all;
        for (const Box& b : boxes)
            all += b.caption + QStringLiteral(": ") + b.text + QLatin1Char('\n');
        return all;
    }

    std::vector<Box> boxes;
    int yesNoAnswer = AnswerNo;
    // Save / Don't Save / Cancel: Don't Save, so a window closes as it did before it asked.
    int saveAnswer = AnswerNo;
};
