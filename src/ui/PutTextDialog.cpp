#include "ui/PutTextDialog.h"

#include "ui/DialogPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

PutTextDialog::PutTextDialog(QWidget* owner, ChartView* chart)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), chart(chart)
{
    setObjectName("putTextDialog");
    setWindowTitle(tr("Put Text"));
    setModal(false);

    auto* label = new QLabel(tr("Click on a place to put text"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("cancelButton");
    // The only button: Enter cancels like Esc.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addSpacing(16);
    layout->addWidget(cancel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (owner && !WindowsPlaceThemselves())
        EmbedDialog(*this, *owner);
    if (chart) {
        connect(chart, &ChartView::heldClick, this, [this](QObject* holder, QPoint client) {
            if (holder == this)
                OnChartClick(client);
        });
        chart->BeginTextPlacement(this);
    }
}

PutTextDialog::~PutTextDialog()
{
    if (!closing && chart)
        chart->EndPlacement();
}

void PutTextDialog::showEvent(QShowEvent* event)
{
    if (!isWindow()) {
        // Left of the chart, over the control panel (disabled meanwhile), so that every
        // point of the chart stays free to be clicked.
        if (chart && parentWidget()) {
            const QRect area(chart->mapTo(parentWidget(), QPoint(0, 0)), chart->size());
            MoveInside(*this, QPoint((area.left() - width()) / 2, area.center().y() - height() / 2));
        }
    } else if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void PutTextDialog::OnChartClick(QPoint client)
{
    if (!closing) {
        point = client;
        done(Accepted);
    }
}

void PutTextDialog::done(int result)
{
    if (closing)
        return;
    closing = true;
    if (chart)
        chart->EndPlacement();
    QDialog::done(result);
    const bool placed = result == Accepted;
    emit TextPlaced(placed ? 1 : 2, placed ? point : QPoint());
    deleteLater();
}
