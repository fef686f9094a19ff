#pragma once

#include "messages/Messages.h"

#include <QString>

#include <vector>

// Records every message box instead of showing it and answers with a chosen button.
class RecordingPresenter final : public MessagePresenter {
public:
    struct Box {
        unsigned style;
        QString caption;
        QString text;
    };

    RecordingPresenter() { SetMessagePresenter(this); }
    ~RecordingPresenter() override { SetMessagePresenter(nullptr); }

    int Present(QWidget*, unsigned style, const QString& caption, const QString& text) override
    {
        boxes.push_back({style, caption, text});
        return answer;
    }

    std::vector<Box> boxes;
    int answer = AnswerOk;
};
