#include "ui/RescaleWizard.h"

#include "messages/Messages.h"
#include "ui/Buttons.h"
#include "ui/DialogPlacement.h"
#include "ui/EnableControls.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

// Seven digits keep every later product inside 32 bits.
constexpr int FrequencyDigits = 7;

std::function<void()>& Beeper()
{
    static std::function<void()> beeper;
    return beeper;
}

void Beep()
{
    if (Beeper())
        Beeper()();
    else
        QApplication::beep();
}

} // namespace

void RescaleWizard::SetBeeper(std::function<void()> beeper)
{
    Beeper() = std::move(beeper);
}

RescaleWizard::RescaleWizard(QWidget* owner, ChartView* chart, CalibrationAxis axis, int32_t index)
    : QDialog(owner), chart(chart)
{
    request.axis = axis;
    request.index = index;

    setObjectName("rescaleWizard");
    setWindowTitle(tr("Rescale the picture"));
    setModal(false);

    auto makeLabel = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        return label;
    };
    auto makeField = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
        field->setMaxLength(FrequencyDigits);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(FrequencyDigits, '0')) + 12);
        field->installEventFilter(this);
        return field;
    };

    firstPointLabel = makeLabel("firstPointLabel", tr("1. Click on first point"));
    firstValueLabel = makeLabel("firstValueLabel", tr("2. What frequency is here?"));
    firstValue = makeField("firstValue");
    firstHzLabel = makeLabel("firstHzLabel", QStringLiteral("Hz"));
    secondPointLabel = makeLabel("secondPointLabel", tr("3. Click on second point"));
    secondValueLabel = makeLabel("secondValueLabel", tr("4. And here?"));
    secondValue = makeField("secondValue");
    secondHzLabel = makeLabel("secondHzLabel", QStringLiteral("Hz"));
    // Enter presses the focused step button, as in any dialog.
    backButton = MakePushButton(this, "backButton", tr("<< Back"), this, &RescaleWizard::Back, AutoDefault::QtChoice);
    nextButton = MakePushButton(this, "nextButton", tr("Next >>"), this, &RescaleWizard::Next, AutoDefault::QtChoice);
    okButton = MakePushButton(this, "okButton", tr("OK"), this, &RescaleWizard::Accept, AutoDefault::QtChoice);
    cancelButton = MakePushButton(this, "cancelButton", tr("Cancel"), this, &RescaleWizard::reject,
                                  AutoDefault::QtChoice);
    okButton->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(6);
    layout->addWidget(firstPointLabel, 0, 0, 1, 2);
    layout->addWidget(firstValueLabel, 1, 0, 1, 2);
    auto* firstRow = new QHBoxLayout;
    firstRow->setContentsMargins(14, 0, 0, 0);
    firstRow->addWidget(firstValue);
    firstRow->addWidget(firstHzLabel);
    firstRow->addStretch();
    layout->addLayout(firstRow, 2, 0, 1, 2);
    layout->setRowMinimumHeight(3, 8);
    layout->addWidget(secondPointLabel, 4, 0, 1, 2);
    layout->setRowMinimumHeight(5, 8);
    layout->addWidget(secondValueLabel, 6, 0, 1, 2);
    auto* secondRow = new QHBoxLayout;
    secondRow->setContentsMargins(14, 0, 0, 0);
    secondRow->addWidget(secondValue);
    secondRow->addWidget(secondHzLabel);
    secondRow->addStretch();
    layout->addLayout(secondRow, 7, 0, 1, 2);
    layout->addWidget(backButton, 8, 0);
    layout->addWidget(nextButton, 8, 1);
    layout->setRowMinimumHeight(9, 6);
    layout->addWidget(okButton, 10, 0);
    layout->addWidget(cancelButton, 10, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    EnableControls({firstValueLabel, firstValue, firstHzLabel, secondPointLabel, secondValueLabel, secondValue,
                    secondHzLabel, backButton, nextButton, okButton},
                   false);

    // Over the owner's control panel, which is disabled meanwhile, clear of the chart.
    const QPoint place(105, 162);
    if (owner && WindowsPlaceThemselves()) {
        move(owner->mapToGlobal(place));
    } else if (owner) {
        EmbedDialog(*this, *owner);
        MoveInside(*this, place);
    }

    if (chart) {
        connect(chart, &ChartView::heldClick, this, [this](QObject* holder, QPoint client) {
            if (holder == this)
                ClickAt(client.x(), client.y());
        });
        chart->BeginRescale(axis == CalibrationAxis::Vertical, index + UserPicture1, this);
    }
    if (index < 0 || index >= UserPictureCount || !Settings().ShowPicture[UserPicture1 + index])
        QTimer::singleShot(0, this, &QDialog::reject);
    step = CalibrationStep::FirstPoint;
}

RescaleWizard::~RescaleWizard()
{
    // Destroyed without closing (the owner went first): give the chart back its clicks.
    if (!closing && chart) {
        chart->SetFrozen(false);
        chart->EndPlacement();
    }
}

void RescaleWizard::EnableStep(CalibrationStep s, bool enable)
{
    switch (s) {
    case CalibrationStep::FirstPoint:
        firstPointLabel->setEnabled(enable);
        break;
    case CalibrationStep::FirstFrequency:
        EnableControls({firstValueLabel, firstHzLabel, firstValue, nextButton, backButton}, enable);
        break;
    case CalibrationStep::SecondPoint:
        EnableControls({secondPointLabel, backButton}, enable);
        break;
    case CalibrationStep::SecondFrequency:
        EnableControls({secondValueLabel, secondHzLabel, secondValue, nextButton, backButton}, enable);
        break;
    case CalibrationStep::Confirm:
        EnableControls({backButton, okButton}, enable);
        break;
    default:
        break;
    }
}

void RescaleWizard::FocusValue(QLineEdit* field)
{
    // The click that leads here went to the chart, which made the main window active; take
    // the keyboard back so the frequency can be typed at once, over the proposed estimate.
    if (isVisible())
        activateWindow();
    field->setFocus();
    field->selectAll();
}

void RescaleWizard::Advance()
{
    if (step >= CalibrationStep::Confirm)
        return;
    EnableStep(step, false);
    step = static_cast<CalibrationStep>(static_cast<int>(step) + 1);
    EnableStep(step, true);
    EnterStep();
}

void RescaleWizard::Back()
{
    if (step <= CalibrationStep::FirstPoint)
        return;
    if (chart)
        chart->SetFrozen(false);
    EnableStep(step, false);
    step = static_cast<CalibrationStep>(static_cast<int>(step) - 1);
    EnableStep(step, true);
    EnterStep();
}

// What a step needs on arrival, from either direction: a point already clicked lets Next
// go on at once, a frequency step takes the keyboard, the last step offers OK.
void RescaleWizard::EnterStep()
{
    switch (step) {
    case CalibrationStep::FirstPoint:
        if (point1Clicked)
            nextButton->setEnabled(true);
        break;
    case CalibrationStep::FirstFrequency:
        FocusValue(firstValue);
        break;
    case CalibrationStep::SecondPoint:
        if (point2Clicked)
            nextButton->setEnabled(true);
        break;
    case CalibrationStep::SecondFrequency:
        FocusValue(secondValue);
        break;
    case CalibrationStep::Confirm:
        okButton->setDefault(true);
        cancelButton->setDefault(false);
        okButton->setFocus();
        break;
    default:
        break;
    }
}

void RescaleWizard::Next()
{
    switch (step) {
    case CalibrationStep::FirstFrequency:
        ValueEntered(firstValue);
        break;
    case CalibrationStep::SecondFrequency:
        ValueEntered(secondValue);
        break;
    case CalibrationStep::FirstPoint:
    case CalibrationStep::SecondPoint:
        Advance();
        break;
    default:
        break;
    }
}

float RescaleWizard::RelativeOf(int x, int y) const
{
    const QSize size = chart ? chart->CanvasSize() : QSize();
    return request.axis == CalibrationAxis::Horizontal ? RescaleRelative(x, size.width())
                                                       : RescaleRelative(y, size.height());
}

int32_t RescaleWizard::EstimateAt(float r) const
{
    if (request.index < 0 || request.index >= UserPictureCount)
        return LowestRescaleEstimate;
    const Rect& scale = Settings().PicScale[request.index];
    return request.axis == CalibrationAxis::Horizontal ? RescaleEstimate(r, scale.left, scale.right)
                             : RescaleEstimate(r, scale.top, scale.bottom);
}

void RescaleWizard::ClickAt(int x, int y)
{
    if (closing)
        return;
    if (step == CalibrationStep::FirstPoint) {
        request.r1 = RelativeOf(x, y);
        firstValue->setText(QString::number(EstimateAt(request.r1)));
        if (chart)
            chart->SetFrozen(true);
        point1Clicked = true;
        point2Clicked = false;
        Advance();
    } else if (step == CalibrationStep::SecondPoint) {
        const float r = RelativeOf(x, y);
        request.r2 = r;
        if (RescalePointsTooClose(request.r1, r)) {
            ShowMessage(this, MsgIconError, tr("Error"), tr("Selected points are too close to each other"));
            return;
        }
        if (chart)
            chart->SetFrozen(true);
        secondValue->setText(QString::number(EstimateAt(r)));
        point2Clicked = true;
        Advance();
    }
}

void RescaleWizard::ValueEntered(QLineEdit* edit)
{
    if (closing)
        return;
    if (!edit || edit->text().isEmpty()) {
        Beep();
        return;
    }
    const QLineEdit* field = step == CalibrationStep::FirstFrequency ? firstValue : secondValue;
    const int32_t v = field->text().toInt();
    if (step == CalibrationStep::FirstFrequency) {
        request.f1 = v;
    } else if (step == CalibrationStep::SecondFrequency) {
        request.f2 = v;
        if (RescaleFrequenciesTooClose(request.f1, request.f2)) {
            ShowMessage(this, MsgIconError, tr("Error"), tr("Frequencies must differ by at least 10Hz"));
            return;
        }
    } else {
        ShowMessage(this, MsgIconWarning, tr("Internal Error"),
                    tr("Something seems to have gone wrong...\nYou'd better press Cancel to minimize the disaster"));
    }
    Advance();
    if (chart)
        chart->SetFrozen(false);
}

void RescaleWizard::Accept()
{
    if (step != CalibrationStep::Confirm || request.index < 0 || request.index >= UserPictureCount)
        return;
    Rect& scale = Settings().PicScale[request.index];
    scale = ApplyRescaleEdges(scale, request.axis, ComputeRescaleEdges(request));
    done(Accepted);
}

bool RescaleWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == firstValue || watched == secondValue)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ValueEntered(static_cast<QLineEdit*>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RescaleWizard::done(int result)
{
    if (closing)
        return;
    closing = true;
    if (chart) {
        chart->SetFrozen(false);
        chart->EndPlacement();
    }
    firstValue->removeEventFilter(this);
    secondValue->removeEventFilter(this);
    QDialog::done(result);
    emit RescaleDone(result == Accepted ? 1 : 2);
    deleteLater();
}
