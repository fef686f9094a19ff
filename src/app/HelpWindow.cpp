#include "app/HelpWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QList>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow* HelpWindow::Create(QWidget* owner)
{
    if (!QFile::exists(QStringLiteral(":/app/help/guide.html")))
        return nullptr;
    return new HelpWindow(owner);
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Sonagrove Help"));
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("guide"));
    // The guide's own links stay in the window; web addresses open in the desktop's browser.
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl(QLatin1String(GuideUrl)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    resize(std::min(760, available.width() * 9 / 10), available.height() * 8 / 10);

    // Closed as other document windows are: Esc, Ctrl+W and the desktop's own close keys, each
    // once (a key bound twice would be ambiguous and do nothing).
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& own : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!own.isEmpty() && !keys.contains(own))
            keys << own;
    }
    for (const QKeySequence& key : keys) {
        auto* close = new QShortcut(key, this);
        close->setContext(Qt::WindowShortcut);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }
}
