#include "app/LeftoverNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMetaObject>
#include <QStringList>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

struct LeftoverNotice::Inbox {
    std::mutex lock;
    LeftoverNotice* notice = nullptr; // guarded by lock
};

LeftoverNotice::LeftoverNotice(QObject* parent) : QObject(parent), inbox(std::make_shared<Inbox>())
{
    inbox->notice = this;
}

LeftoverNotice::~LeftoverNotice()
{
    std::lock_guard<std::mutex> hold(inbox->lock);
    inbox->notice = nullptr;
}

void LeftoverNotice::Start(const QString& folder, Tell handler)
{
    tell = std::move(handler);
    std::weak_ptr<Inbox> box = inbox;
    try {
        std::thread([box, folder] {
            std::vector<LeftoverRecording> found = FinishLeftoverRecordings(folder);
            const std::shared_ptr<Inbox> in = box.lock();
            if (found.empty() || !in)
                return;
            std::lock_guard<std::mutex> hold(in->lock);
            if (LeftoverNotice* notice = in->notice)
                QMetaObject::invokeMethod(
                    notice,
                    [notice, found = std::move(found)] {
                        if (notice->tell)
                            notice->tell(Caption(), Text(found));
                    },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the leftovers wait for the next start.
    }
}

QString LeftoverNotice::Caption()
{
    return QCoreApplication::translate("LeftoverNotice", "Unfinished recording");
}

QString LeftoverNotice::Text(const std::vector<LeftoverRecording>& found)
{
    QStringList kept;
    QStringList stuck;
    for (const LeftoverRecording& one : found) {
        const QString where = QDir::toNativeSeparators(one.path);
        const QString length = QLocale().toString(one.seconds, 'f', 1);
        if (one.error.isEmpty())
            kept << QCoreApplication::translate("LeftoverNotice", "%1 (%2 s)").arg(where, length);
        else
            stuck << QCoreApplication::translate("LeftoverNotice", "%1 (%2 s): %3").arg(where, length, one.error);
    }
    QStringList parts;
    if (!kept.isEmpty())
        parts << QCoreApplication::translate("LeftoverNotice",
                                             "The program ended while recording, before the recording was "
                                             "finished. What was recorded is kept in:\n%1")
                     .arg(kept.join(QLatin1Char('\n')));
    if (!stuck.isEmpty())
        parts << QCoreApplication::translate("LeftoverNotice",
                                             "A recording that the program left unfinished when it ended is "
                                             "still where it was written:\n%1")
                     .arg(stuck.join(QLatin1Char('\n')));
    return parts.join(QStringLiteral("\n\n"));
}
