#include "ui/TextEntryDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int FieldWidth = 128;

// Takes only as much text as the field shows, so the label on the chart is what was seen.
class FitsFieldValidator final : public QValidator {
public:
    explicit FitsFieldValidator(QLineEdit* field) : QValidator(field), field(field) {}

    State validate(QString& input, int&) const override
    {
        return field->fontMetrics().horizontalAdvance(input) <= Available() ? Acceptable : Invalid;
    }

private:
    int Available() const
    {
        // The line edit's own frame and its two-pixel text margins on each side.
        const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        const QMargins margins = field->textMargins();
        return field->width() - 2 * frame - 4 - margins.left() - margins.right() - 1;
    }

    QLineEdit* field;
};

} // namespace

QPoint TextEntryPosition(int x, int y, int W, int H, int w, int h)
{
    int px = x - W / 2;
    int py = y - H / 2;
    if (px + W >= w)
        px = w - W - 1;
    if (py + H >= h)
        py = h - H - 1;
    if (px < 0)
        px = 0;
    if (py < 0)
        py = 0;
    return {px, py};
}

TextEntryDialog::TextEntryDialog(ChartView* chart, QPoint point)
    : QFrame(chart ? chart->ChartWidget() : nullptr), chart(chart), point(point)
{
    setObjectName("textEntryDialog");
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);

    field = new QLineEdit(this);
    field->setObjectName("textEntry");
    field->setAlignment(Qt::AlignHCenter);
    field->setFixedWidth(FieldWidth);
    field->setValidator(new FitsFieldValidator(field));
    connect(field, &QLineEdit::returnPressed, this, &TextEntryDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(field);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TextEntryDialog::Open()
{
    adjustSize();
    if (chart) {
        const QSize canvas = chart->CanvasSize();
        const QPoint at = TextEntryPosition(point.x(), point.y(), width(), height(), canvas.width(), canvas.height());
        // Client pixel (0, 0) lies inside the chart window's one-pixel edge.
        move(at + QPoint(1, 1));
    }
    raise();
    show();
    open = true;
    qApp->installEventFilter(this);
    // The click that placed the text may have gone to a window that does not hold the
    // keyboard (no window manager gives it over, or the Put Text window still had it).
    if (!isActiveWindow())
        activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

bool TextEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!open)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inside = widget && (widget == this || isAncestorOf(widget));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Events reach the window first and then its widget; the widget decides.
        if (!widget)
            return false;
        if (!inside)
            reject();
        return !inside;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // The menu bar watches for Alt through these; it would take the keyboard from the box.
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
        return widget && !inside;
    case QEvent::Shortcut:
        // Menu accelerators and window shortcuts would act behind the box.
        return !inside;
    default:
        return false;
    }
}

void TextEntryDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel))
        reject();
    else
        QFrame::keyPressEvent(event);
}

bool TextEntryDialog::focusNextPrevChild(bool)
{
    // Tab keeps the keyboard in the field, as in a box of its own.
    return true;
}

void TextEntryDialog::accept()
{
    Finish(true);
}

void TextEntryDialog::reject()
{
    Finish(false);
}

void TextEntryDialog::Finish(bool accepted)
{
    if (!open)
        return;
    open = false;
    qApp->removeEventFilter(this);
    if (accepted && !field->text().isEmpty() && chart)
        chart->AddTextItem(field->text(), point.x(), point.y());
    hide();
    emit Closed(accepted);
    deleteLater();
}
