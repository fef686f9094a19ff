#include "settings/SettingsStore.h"

#include "core/RegularFile.h"
#include "settings/WholeFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>
#include <QVariant>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RootName {
    const char* shortName;
    const char* longName;
    RootKey root;
};

// Tested in this order.
constexpr std::array<RootName, 7> RootNames{{
    {"HKCU", "HKEY_CURRENT_USER", RootKey::CurrentUser},
    {"HKLM", "HKEY_LOCAL_MACHINE", RootKey::LocalMachine},
    {"HKCR", "HKEY_CLASSES_ROOT", RootKey::ClassesRoot},
    {"HKCC", "HKEY_CURRENT_CONFIG", RootKey::CurrentConfig},
    {"HKDD", "HKEY_DYN_DATA", RootKey::DynData},
    {"HKPD", "HKEY_PERFORMANCE_DATA", RootKey::PerformanceData},
    {"HKU", "HKEY_USERS", RootKey::Users},
}};

QString GroupOf(const std::vector<std::string>& pieces)
{
    QString group;
    for (const std::string& piece : pieces) {
        if (!group.isEmpty())
            group += QLatin1Char('/');
        group += QString::fromStdString(piece);
    }
    return group;
}

QString KeyName(const QString& group, const std::string& name)
{
    const QString value = QString::fromStdString(name);
    return group.isEmpty() ? value : group + QLatin1Char('/') + value;
}

class FileKey final : public SettingsKey {
public:
    FileKey(QString path, QString group, QVariantMap values)
        : path(std::move(path)), group(std::move(group)), values(std::move(values)) {}

    std::optional<uint32_t> ReadNumber(const std::string& name) const override
    {
        const QVariant v = Value(name);
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            if (b.size() != 4)
                return std::nullopt;
            return static_cast<uint32_t>(static_cast<uint8_t>(b[0]))
                   | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8
                   | static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16
                   | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
        }
        qlonglong n = 0;
        bool ok = false;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Values written by this process come back with their own type.
            n = v.toLongLong(&ok);
            break;
        case QMetaType::QString:
            ok = ParseNumber(v.toString(), n);
            break;
        default:
            break;
        }
        if (!ok || n < INT32_MIN || n > UINT32_MAX)
            return std::nullopt;
        return static_cast<uint32_t>(n);
    }

    // The file keeps numbers as decimal text; a hand-edited hexadecimal one is accepted.
    static bool ParseNumber(const QString& value, qlonglong& n)
    {
        const QString text = value.trimmed();
        bool ok = false;
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            n = text.mid(2).toLongLong(&ok, 16);
        else
            n = text.toLongLong(&ok, 10);
        return ok;
    }

    std::optional<std::string> ReadText(const std::string& name, size_t capacity) const override
    {
        const QVariant v = Value(name);
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        std::string text = v.toString().toStdString();
        if (text.size() + 1 > capacity)
            return std::nullopt;
        return text;
    }

    std::optional<std::vector<uint8_t>> ReadBytes(const std::string& name, size_t capacity) const override
    {
        const QVariant v = Value(name);
        if (v.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        const QByteArray b = v.toByteArray();
        if (static_cast<size_t>(b.size()) > capacity)
            return std::nullopt;
        return std::vector<uint8_t>(b.begin(), b.end());
    }

    void WriteNumber(const std::string& name, uint32_t value) override
    {
        pending.emplace_back(KeyName(group, name), QVariant::fromValue(static_cast<qulonglong>(value)));
    }

    void WriteText(const std::string& name, const std::string& value) override
    {
        pending.emplace_back(KeyName(group, name), QString::fromStdString(value));
    }

    void WriteBytes(const std::string& name, const void* data, size_t size) override
    {
        pending.emplace_back(KeyName(group, name),
                             QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    }

    SaveOutcome Commit() override;

private:
    QVariant Value(const std::string& name) const { return values.value(QString::fromStdString(name)); }

    QString path;
    QString group;
    QVariantMap values;                               // this key's values, by name
    std::vector<std::pair<QString, QVariant>> pending; // full key names
};

// Far more than every value of the program takes; a larger file is not its settings.
constexpr size_t MaxSettingsFileBytes = 1 << 20;

// Why a settings file cannot be read, or nothing when it is a regular file that can. What
// is not a regular file (through links) is not opened at all, as a named pipe would wait
// for a writer; the file is opened without waiting, should one take its place meanwhile.
std::optional<QString> Unreadable(const QString& path)
{
    std::string bytes;
    const int status = ReadRegularFile(QFile::encodeName(path).constData(), MaxSettingsFileBytes, &bytes);
    if (status == FileTooLarge)
        return QCoreApplication::translate("SettingsStore", "it is larger than %1 KiB, far more than any settings file")
            .arg(MaxSettingsFileBytes >> 10);
    if (status != 0)
        return FileStatusText(status);
    return std::nullopt;
}

// Every value of a readable settings file by full key name; nullopt (and the reason in
// `why`) when it cannot be read. A damaged line does not make the file unreadable: QSettings
// reads on past it, and an unterminated section header ("[Name", its format error) opens
// the section named by the rest of its line, as "[Name]" would.
std::optional<QVariantMap> ReadAll(const QString& path, QString* why = nullptr)
{
    if (const std::optional<QString> reason = Unreadable(path)) {
        if (why)
            *why = *reason;
        return std::nullopt;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError) {
        if (why)
            *why = QCoreApplication::translate("SettingsStore", "it could not be opened");
        return std::nullopt;
    }
    QVariantMap all;
    const QStringList keys = file.allKeys();
    for (const QString& key : keys) {
        if (!key.isEmpty())
            all.insert(key, file.value(key));
    }
    return all;
}

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands where a regular file was expected, in words.
QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("SettingsStore", "a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("SettingsStore", "a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("SettingsStore", "a device");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("SettingsStore", "a socket");
    return QCoreApplication::translate("SettingsStore", "an unknown kind of file");
}

constexpr int MaxLinkHops = 40;

// The file that `path` names once its links are followed to their end (which need not
// exist yet); empty, with the reason in `why`, when the links go round.
QString FollowLinks(const QString& path, QString& why)
{
    QString target = path;
    for (int hops = 0; QFileInfo(target).isSymLink(); ++hops) {
        if (hops == MaxLinkHops) {
            why = QCoreApplication::translate("SettingsStore", "%1 is a link that leads round in circles.")
                      .arg(Quoted(path));
            return {};
        }
        target = QFileInfo(target).symLinkTarget();
    }
    return target;
}

SaveOutcome Failure(const QString& why)
{
    return SaveOutcome::Failed(why.toStdString());
}

SaveOutcome FileKey::Commit()
{
    // A settings file that is a link to one kept elsewhere stays a link: the file it leads
    // to is the one replaced.
    QString why;
    const QString target = FollowLinks(path, why);
    if (target.isEmpty())
        return Failure(why);
    const QString shown = target == path
                              ? Quoted(path)
                              : QCoreApplication::translate("SettingsStore", "%1 (a link to %2)")
                                    .arg(Quoted(path), Quoted(target));
    const QFileInfo info(target);
    QDir dir = info.absoluteDir();
    errno = 0;
    if (!dir.mkpath(QStringLiteral(".")))
        return Failure(QCoreApplication::translate("SettingsStore", "The folder %1 could not be made: %2.")
                           .arg(Quoted(dir.path()),
                                errno ? ErrorText(errno)
                                      : QCoreApplication::translate("SettingsStore", "something is in the way")));

    // Only a regular file is replaced: a rename over a device, a pipe or a socket would put a
    // file in its place (over /dev/null itself, for a link to it), and reading a pipe waits
    // for a writer that never comes.
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat st {};
    const bool exists = ::lstat(nativeTarget.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return Failure(QCoreApplication::translate("SettingsStore",
                                                   "%1 is %2, not a regular file; it was left as it is.")
                           .arg(shown, KindOf(st.st_mode)));

    // Values this save does not write survive it. A file that cannot be read is not
    // replaced, as that would lose every value in it that this save does not write.
    QVariantMap merged;
    if (exists) {
        const std::optional<QVariantMap> old = ReadAll(target, &why);
        if (!old)
            return Failure(QCoreApplication::translate("SettingsStore",
                                                       "%1 could not be read (%2); it was left as it is, so that "
                                                       "none of its values is lost.")
                               .arg(shown, why));
        merged = *old;
    }
    for (const auto& [key, value] : pending)
        merged.insert(key, value);

    QTemporaryFile temp(dir.filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open())
        return Failure(QCoreApplication::translate("SettingsStore", "No file can be written in the folder %1: %2.")
                           .arg(Quoted(dir.path()), temp.errorString()));
    const QString tempName = temp.fileName();
    temp.close();
    {
        QSettings out(tempName, QSettings::IniFormat);
        for (auto it = merged.cbegin(); it != merged.cend(); ++it)
            out.setValue(it.key(), it.value());
        errno = 0;
        out.sync();
        if (out.status() != QSettings::NoError) {
            // QSettings gives no reason; the failed write or close left it in errno.
            const int error = errno;
            return Failure(QCoreApplication::translate("SettingsStore",
                                                       "The new settings could not be written in the folder %1: %2.")
                               .arg(Quoted(dir.path()),
                                    error ? ErrorText(error)
                                          : QCoreApplication::translate("SettingsStore", "the file system refused them")));
        }
    }
    // The text QSettings made goes to the file through the program's one safe writer; the
    // scratch file is removed with `temp`. A new settings file is private to the user.
    std::string text;
    const int read = ReadRegularFile(QFile::encodeName(tempName).constData(), 2 * MaxSettingsFileBytes, &text);
    const int written = read != 0 ? read : WriteRegularFile(nativeTarget.constData(), text.data(), text.size(), 0600);
    if (written != 0)
        return Failure(QCoreApplication::translate("SettingsStore", "%1 could not be replaced: %2.")
                           .arg(shown, FileStatusText(written)));
    // QSettings keeps parsed files by name and trusts an unchanged size and time stamp; make
    // sure a replacement written within the same clock tick does not look unchanged.
    // QSettings compares whole milliseconds.
    const auto millis = [](const struct timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    struct stat now {};
    if (exists && ::stat(nativeTarget.constData(), &now) == 0 && millis(now.st_mtim) <= millis(st.st_mtim)) {
        const qint64 later = millis(st.st_mtim) + 1;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(later / 1000), long(later % 1000) * 1000000}};
        ::utimensat(AT_FDCWD, nativeTarget.constData(), times, 0);
    }
    pending.clear();
    return SaveOutcome{};
}

SettingsStore* installedStore = nullptr;

} // namespace

RootKey ParseRootKey(std::string_view name)
{
    for (const RootName& r : RootNames) {
        if (name == r.shortName || name == r.longName)
            return r.root;
    }
    return RootKey::None;
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            pieces.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

FileSettingsStore::FileSettingsStore(std::string filePath) : filePath(std::move(filePath)) {}

std::unique_ptr<SettingsKey> FileSettingsStore::OpenKey(const std::vector<std::string>& pieces)
{
    const QString path = QString::fromStdString(filePath);
    const std::optional<QVariantMap> all = ReadAll(path);
    if (!all)
        return nullptr;
    const QString group = GroupOf(pieces);
    const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
    QVariantMap values;
    bool exists = group.isEmpty();
    for (auto it = all->cbegin(); it != all->cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        exists = true;
        const QString rest = it.key().mid(prefix.size());
        if (!rest.contains(QLatin1Char('/')))
            values.insert(rest, it.value());
    }
    if (!exists)
        return nullptr;
    return std::make_unique<FileKey>(path, group, std::move(values));
}

std::unique_ptr<SettingsKey> FileSettingsStore::CreateKey(const std::vector<std::string>& pieces)
{
    // The folder and the file are made by Commit(), which says what stood in the way.
    return std::make_unique<FileKey>(QString::fromStdString(filePath), GroupOf(pieces), QVariantMap{});
}

std::string SettingsFilePath()
{
    // GenericConfigLocation follows $XDG_CONFIG_HOME and falls back to ~/.config.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("Sonagrove/Sonagrove.conf")).toStdString();
}

SettingsStore* StoreForRoot(RootKey root)
{
    if (root != RootKey::CurrentUser)
        return nullptr;
    if (installedStore)
        return installedStore;
    // The path is read each time, so a change of $XDG_CONFIG_HOME (tests) is followed.
    static FileSettingsStore fileStore(SettingsFilePath());
    if (fileStore.FilePath() != SettingsFilePath())
        fileStore = FileSettingsStore(SettingsFilePath());
    return &fileStore;
}

void SetCurrentUserStore(SettingsStore* store)
{
    installedStore = store;
}
