#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <set>

// The controls under `root` a user works with (buttons, boxes, fields, lists, sliders, tab
// bars) that are shown and enabled, less those pressing Tab from `start` never gives the
// focus: what a keyboard user cannot reach. Of an exclusive group of radio buttons Tab gives
// the focus to one, and the arrows move within, so reaching one reaches the group.
inline QStringList UnreachedByTab(QWidget* root, QWidget* start, int presses = 120)
{
    std::set<QWidget*> reached;
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < presses; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            break;
        reached.insert(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const auto reachedOrGroupReached = [&](QWidget* w) {
        if (reached.count(w))
            return true;
        auto* radio = qobject_cast<QRadioButton*>(w);
        if (!radio)
            return false;
        if (QButtonGroup* group = radio->group())
            for (QAbstractButton* other : group->buttons())
                if (reached.count(other))
                    return true;
        if (radio->autoExclusive() && !radio->group())
            for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (reached.count(other))
                    return true;
        return false;
    };
    QStringList unreached;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QTabBar*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
        // A combo box's or spin box's own line edit takes no focus of its own, and a scroll bar
        // or a table's header is worked by the keys of the view it belongs to.
        const bool part = (qobject_cast<QLineEdit*>(w) && w->parentWidget() &&
                           (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))) ||
                          qobject_cast<QScrollBar*>(w) || qobject_cast<QHeaderView*>(w);
        if (!control || part || !w->isVisible() || !w->isEnabled())
            continue;
        if (!reachedOrGroupReached(w))
            unreached << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return unreached;
}
