#include "ui/TextEntryDialog.h"

#include <QFrame>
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

TextEntryDialog::TextEntryDialog(QWidget* owner, ChartView* chart, QPoint point)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), chart(chart), point(point)
{
    setObjectName("textEntryDialog");
    setModal(true);

    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    border->setFrameShadow(QFrame::Plain);
    border->setLineWidth(1);

    field = new QLineEdit(border);
    field->setObjectName("textEntry");
    field->setAlignment(Qt::AlignHCenter);
    field->setFixedWidth(FieldWidth);
    field->setValidator(new FitsFieldValidator(field));
    connect(field, &QLineEdit::returnPressed, this, &TextEntryDialog::accept);

    auto* inner = new QVBoxLayout(border);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->addWidget(field);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    field->setFocus();
}

void TextEntryDialog::showEvent(QShowEvent* event)
{
    // Placed once its outer size is final.
    if (chart) {
        const QSize canvas = chart->CanvasSize();
        const QSize outerSize = frameGeometry().size();
        const QPoint at = TextEntryPosition(point.x(), point.y(), outerSize.width(), outerSize.height(),
                                            canvas.width(), canvas.height());
        // Client pixel (0, 0) lies inside the chart window's one-pixel edge.
        if (QWidget* chartWidget = chart->ChartWidget())
            move(chartWidget->mapToGlobal(at + QPoint(1, 1)));
    }
    QDialog::showEvent(event);
}

void TextEntryDialog::accept()
{
    if (!field->text().isEmpty() && chart)
        chart->AddTextItem(field->text(), point.x(), point.y());
    QDialog::accept();
}
