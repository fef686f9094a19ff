#include "app/OpenDialogs.h"

#include "ui/SettingsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> then;
};

std::vector<Waiting>& WaitingCalls()
{
    static std::vector<Waiting> calls;
    return calls;
}

QWidget* TopmostDialog()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    // The modeless ones (Put Text, the rescale wizard) lend themselves the chart's clicks;
    // where windows cannot place themselves they are inside the main window.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isVisible() && qobject_cast<QDialog*>(widget))
            return widget;
    }
    return nullptr;
}

void End(QWidget* widget)
{
    QPointer<QWidget> guard(widget);
    if (auto* settings = qobject_cast<SettingsDialog*>(widget))
        settings->Abandon();
    else if (qobject_cast<QMessageBox*>(widget))
        widget->close(); // answered as its Escape button would
    else if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else
        widget->close();
    // One that refuses has to go all the same; hiding a dialog ends its exec().
    if (guard && guard->isVisible())
        guard->hide();
}

void Step()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            popup->hide();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    if (QWidget* open = TopmostDialog()) {
        End(open);
        // From the event loop below the one that just ended, or from the main loop.
        QTimer::singleShot(0, qApp, Step);
        return;
    }
    std::vector<Waiting> calls = std::exchange(WaitingCalls(), {});
    for (Waiting& call : calls) {
        if (call.context)
            call.then();
    }
}

} // namespace

void EndOpenDialogs(QObject* context, std::function<void()> then)
{
    const bool underWay = !WaitingCalls().empty();
    WaitingCalls().push_back({context, std::move(then)});
    if (!underWay)
        Step();
}
