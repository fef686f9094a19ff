#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStringList>

// The keyboard accelerator of a menu text ('&' before a character; "&&" is a plain '&'), or 0.
inline QChar MenuAccelerator(QString text)
{
    text.replace(QLatin1String("&&"), QString());
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

// The menus and items of a menu bar, submenus included, that have no accelerator or share
// theirs with another entry of the same menu, as "menu > item (why)".
inline QStringList AcceleratorFaults(const QList<QAction*>& entries, const QString& where = QString())
{
    QStringList faults;
    QMap<QChar, QString> seen;
    for (QAction* a : entries) {
        if (a->isSeparator())
            continue;
        const QString name = where.isEmpty() ? a->text() : where + QStringLiteral(" > ") + a->text();
        const QChar key = MenuAccelerator(a->text());
        if (key.isNull())
            faults << name + QStringLiteral(" (none)");
        else if (seen.contains(key))
            faults << name + QStringLiteral(" (as ") + seen[key] + QLatin1Char(')');
        seen.insert(key, a->text());
        if (a->menu())
            faults << AcceleratorFaults(a->menu()->actions(), name);
    }
    return faults;
}

inline QStringList AcceleratorFaults(const QMenuBar* bar)
{
    return AcceleratorFaults(bar->actions());
}

// Every key sequence of the window's actions, buttons and shortcuts, with who has it.
inline QMap<QString, QStringList> KeysOf(const QWidget* window)
{
    QMap<QString, QStringList> keys;
    const auto add = [&](const QKeySequence& key, const QString& who) {
        if (!key.isEmpty())
            keys[key.toString(QKeySequence::PortableText)] << who;
    };
    for (const QAction* a : window->findChildren<QAction*>()) {
        for (const QKeySequence& key : a->shortcuts())
            add(key, a->text());
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        add(b->shortcut(), b->objectName());
    for (const QShortcut* s : window->findChildren<QShortcut*>())
        add(s->key(), s->objectName());
    return keys;
}

// The key sequences that more than one of them has.
inline QStringList KeyClashes(const QWidget* window)
{
    QStringList clashes;
    const QMap<QString, QStringList> keys = KeysOf(window);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it.value().size() > 1)
            clashes << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    }
    return clashes;
}
