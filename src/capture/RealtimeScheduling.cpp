/*
 * Gives a thread a low real-time priority, by a direct system call where the process limit allows
 * it, or else by D-Bus calls to RealtimeKit. The broker path reads what the broker allows, lowers
 * the process's own real-time CPU limit to fit, and only then makes the request. Both ways report
 * the outcome by their result alone.
 */
#include "capture/RealtimeScheduling.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <algorithm>
#include <cstdint>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Low: above every normal thread, below the sound server's own.
constexpr int WantedPriority = 5;
// The broker refuses processes that could keep a core busy for longer than it allows.
constexpr rlim_t RealtimeBudgetMicroseconds = 200000;
// This holds for one call; AskBrokerForRealtime() makes up to three in a row.
constexpr int BrokerTimeoutMs = 1000;

const QString BrokerService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString BrokerPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

} // namespace

bool MakeCurrentThreadRealtime()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur < 1)
        return false;
    sched_param parameters{};
    // A limit of 3 gives priority 3; a limit of 20, or none, gives 5.
    parameters.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, WantedPriority));
    // With the reset flag, threads and processes started from this thread begin with normal
    // scheduling.
    return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &parameters) == 0;
}

namespace {

// A property of the broker, or `fallback`.
qlonglong BrokerProperty(QDBusConnection& bus, const char* name, qlonglong fallback)
{
    QDBusMessage get = QDBusMessage::createMethodCall(BrokerService, BrokerPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << BrokerService << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(get, QDBus::Block, BrokerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return fallback;
    bool ok = false;
    // Get wraps the value in a variant. toLongLong() takes integers of different widths, so the
    // property's exact type does not matter.
    const qlonglong value = reply.arguments().first().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

bool AskBrokerForRealtime(long tid)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    const qlonglong maxPriority = BrokerProperty(bus, "MaxRealtimePriority", 0);
    if (maxPriority < 1)
        return false;
    const qlonglong budget = BrokerProperty(bus, "RTTimeUSecMax", static_cast<qlonglong>(RealtimeBudgetMicroseconds));
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t allowed = static_cast<rlim_t>(std::max<qlonglong>(1, budget));
    // The limit is only ever lowered, as a process without privileges cannot raise its hard limit
    // again. With a broker budget of 150000 and no limit set, both values become 150000; a hard
    // limit of 100000 stays.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > allowed) {
        limit.rlim_cur = limit.rlim_max = std::min(allowed, RealtimeBudgetMicroseconds);
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(BrokerService, BrokerPath, BrokerService,
                                                       QStringLiteral("MakeThreadRealtime"));
    // The argument types make up the D-Bus signature, so the casts matter. A broker maximum of 20
    // asks for priority 5, a maximum of 3 for 3.
    call << static_cast<qulonglong>(tid)
         << static_cast<uint>(std::min<qlonglong>(maxPriority, WantedPriority));
    return bus.call(call, QDBus::Block, BrokerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
