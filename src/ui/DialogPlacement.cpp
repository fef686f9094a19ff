/*
 * Embeds a dialog in its owner as a child panel and clamps child widgets to their parent; an event
 * filter supplies the panel's edge and initial focus.
 */
#include "ui/DialogPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

// What a window frame gives a dialog: a visible edge, and the keyboard once it is shown
// (first focusable control, as a window's activation would choose).
class EmbeddedPanel final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* panel = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint) {
            QPainter painter(panel);
            painter.setPen(panel->palette().color(QPalette::Dark));
            // drawRect's outline reaches one pixel past the given size, so the right and bottom
            // edges are pulled in.
            painter.drawRect(panel->rect().adjusted(0, 0, -1, -1));
        } else if (event->type() == QEvent::Show) {
            // The focus chain is a ring that also holds widgets outside the panel, hence the stop
            // at panel and the ancestor test.
            for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
                if (panel->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(panel) &&
                    (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
        return false;
    }
};

} // namespace

bool WindowsPlaceThemselves()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void EmbedDialog(QDialog& dialog, QWidget& owner)
{
    // setParent hides the dialog, so it must be shown afterwards.
    dialog.setParent(&owner, Qt::Widget);
    dialog.setAutoFillBackground(true);
    dialog.installEventFilter(new EmbeddedPanel(&dialog));
}

void MoveInside(QWidget& child, QPoint at)
{
    child.adjustSize();
    if (QWidget* parent = child.parentWidget()) {
        // Uses the size just adjusted: parent 300, child 120, x 250 gives 180; a child 400 wide
        // gives 0.
        at.setX(std::max(0, std::min(at.x(), parent->width() - child.width())));
        at.setY(std::max(0, std::min(at.y(), parent->height() - child.height())));
    }
    child.move(at);
    child.raise();
}
