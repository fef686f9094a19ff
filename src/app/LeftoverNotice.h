#pragma once

#include "capture/LeftoverRecordings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Once at start-up: finishes the recordings an earlier run left unfinished in the
// recordings folder (FinishLeftoverRecordings) on a thread of its own, since the folder may
// be on a drive that never answers, and hands the message that says where they are to
// `tell` on the user-interface thread. Nothing is told when nothing was found, nor once this
// object is gone.
class LeftoverNotice final : public QObject {
public:
    using Tell = std::function<void(const QString& caption, const QString& text)>;

    explicit LeftoverNotice(QObject* parent);
    ~LeftoverNotice() override;

    void Start(const QString& folder, Tell tell);

    static QString Caption();
    // The message for what was found; empty when nothing was.
    static QString Text(const std::vector<LeftoverRecording>& found);

private:
    struct Inbox;
    std::shared_ptr<Inbox> inbox;
    Tell tell;
};
