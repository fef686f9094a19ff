#include "ui/RescaleWizard.h"

#include "messages/Messages.h"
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

#include <cmath>
#include <limits>

namespace {

constexpr int32_t LowestEstimate = 100;
constexpr int32_t HighestEstimate = 5000;
constexpr float MinimumPointDistance = 0.02f;
constexpr int32_t MinimumFrequencyDistance = 10;
// Seven digits keep every later product inside 32 bits.
constexpr int FrequencyDigits = 7;

// Truncates toward zero; values beyond the 32-bit range saturate instead of being undefined.
int32_t TruncateToInt32(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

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

float RescaleRelative(int pos, int size)
{
    if (size <= 0)
        return 0.0f;
    return static_cast<float>(pos) / static_cast<float>(size);
}

int32_t RescaleEstimate(float r, int32_t nearEdge, int32_t farEdge)
{
    const float span = static_cast<float>(static_cast<int64_t>(farEdge) - nearEdge);
    const int64_t e = static_cast<int64_t>(TruncateToInt32(r * span)) + nearEdge;
    if (e <= LowestEstimate)
        return LowestEstimate;
    if (e >= HighestEstimate)
        return HighestEstimate;
    return static_cast<int32_t>(e);
}

bool RescalePointsTooClose(float r1, float r2)
{
    return std::fabs(r1 - r2) < MinimumPointDistance;
}

bool RescaleFrequenciesTooClose(int32_t f1, int32_t f2)
{
    return std::llabs(static_cast<int64_t>(f2) - f1) < MinimumFrequencyDistance;
}

RescaleEdges ComputeRescaleEdges(const RescaleRequest& request)
{
    const float d = static_cast<float>(static_cast<int64_t>(request.f2) - request.f1);
    const float q = request.r2 - request.r1;
    const float nearEdge = static_cast<float>(request.f1) - (request.r1 / q) * d;
    const float farEdge = static_cast<float>(request.f2) + ((1.0f - request.r2) / q) * d;
    return {TruncateToInt32(nearEdge), TruncateToInt32(farEdge)};
}

Rect ApplyRescaleEdges(Rect scale, uint8_t axis, RescaleEdges edges)
{
    if (axis == 0) {
        scale.left = edges.nearEdge;
        scale.right = edges.farEdge;
    } else {
        scale.top = edges.nearEdge;
        scale.bottom = edges.farEdge;
    }
    return scale;
}

void RescaleWizard::SetBeeper(std::function<void()> beeper)
{
    Beeper() = std::move(beeper);
}

RescaleWizard::RescaleWizard(QWidget* owner, ChartView* chart, uint8_t axis, int32_t index)
    : QDialog(owner), chart(chart)
{
    request.axis = axis;
    request.index = index;

    setObjectName("rescaleWizard");
    setWindowTitle("Rescale the picture");
    setModal(false);

    auto makeLabel = [this](const char* name, const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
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
    auto makeButton = [this](const char* name, const char* text) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(name);
        return button;
    };

    firstPointLabel = makeLabel("firstPointLabel", "1. Click on first point");
    firstValueLabel = makeLabel("firstValueLabel", "2. What frequency is here?");
    firstValue = makeField("firstValue");
    firstHzLabel = makeLabel("firstHzLabel", "Hz");
    secondPointLabel = makeLabel("secondPointLabel", "3. Click on second point");
    secondValueLabel = makeLabel("secondValueLabel", "4. And here?");
    secondValue = makeField("secondValue");
    secondHzLabel = makeLabel("secondHzLabel", "Hz");
    backButton = makeButton("backButton", "<< Back");
    nextButton = makeButton("nextButton", "Next >>");
    okButton = makeButton("okButton", "OK");
    cancelButton = makeButton("cancelButton", "Cancel");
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

    connect(backButton, &QPushButton::clicked, this, &RescaleWizard::Back);
    connect(nextButton, &QPushButton::clicked, this, &RescaleWizard::Next);
    connect(okButton, &QPushButton::clicked, this, &RescaleWizard::Accept);
    connect(cancelButton, &QPushButton::clicked, this, &RescaleWizard::reject);

    if (owner)
        move(owner->mapToGlobal(QPoint(105, 162)));

    if (chart)
        chart->BeginRescale(axis == 1, index + UserPicture1, this);
    if (index < 0 || index >= UserPictureCount || !Settings().ShowPicture[UserPicture1 + index])
        QTimer::singleShot(0, this, &QDialog::reject);
    step = 1;
}

RescaleWizard::~RescaleWizard()
{
    // Destroyed without closing (the owner went first): give the chart back its clicks.
    if (!closing && chart) {
        chart->SetFrozen(false);
        chart->EndPlacement();
    }
}

void RescaleWizard::EnableStep(int s, bool enable)
{
    switch (s) {
    case 1:
        firstPointLabel->setEnabled(enable);
        break;
    case 2:
        EnableControls({firstValueLabel, firstHzLabel, firstValue, nextButton, backButton}, enable);
        break;
    case 3:
        EnableControls({secondPointLabel, backButton}, enable);
        break;
    case 4:
        EnableControls({secondValueLabel, secondHzLabel, secondValue, nextButton, backButton}, enable);
        break;
    case 5:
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
    if (step >= 5)
        return;
    EnableStep(step, false);
    ++step;
    EnableStep(step, true);
    EnterStep();
}

void RescaleWizard::Back()
{
    if (step <= 1)
        return;
    if (chart)
        chart->SetFrozen(false);
    EnableStep(step, false);
    --step;
    EnableStep(step, true);
    EnterStep();
}

// What a step needs on arrival, from either direction: a point already clicked lets Next
// go on at once, a frequency step takes the keyboard, the last step offers OK.
void RescaleWizard::EnterStep()
{
    switch (step) {
    case 1:
        if (point1Clicked)
            nextButton->setEnabled(true);
        break;
    case 2:
        FocusValue(firstValue);
        break;
    case 3:
        if (point2Clicked)
            nextButton->setEnabled(true);
        break;
    case 4:
        FocusValue(secondValue);
        break;
    case 5:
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
    case 2:
        ValueEntered(firstValue);
        break;
    case 4:
        ValueEntered(secondValue);
        break;
    case 1:
    case 3:
        Advance();
        break;
    default:
        break;
    }
}

float RescaleWizard::RelativeOf(int x, int y) const
{
    const QSize size = chart ? chart->CanvasSize() : QSize();
    return request.axis == 0 ? RescaleRelative(x, size.width()) : RescaleRelative(y, size.height());
}

int32_t RescaleWizard::EstimateAt(float r) const
{
    if (request.index < 0 || request.index >= UserPictureCount)
        return LowestEstimate;
    const Rect& scale = Settings().PicScale[request.index];
    return request.axis == 0 ? RescaleEstimate(r, scale.left, scale.right)
                             : RescaleEstimate(r, scale.top, scale.bottom);
}

int RescaleWizard::OnChartClick(QPoint client, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    ClickAt(client.x(), client.y());
    return 1;
}

void RescaleWizard::ClickAt(int x, int y)
{
    if (closing)
        return;
    if (step == 1) {
        request.r1 = RelativeOf(x, y);
        firstValue->setText(QString::number(EstimateAt(request.r1)));
        if (chart)
            chart->SetFrozen(true);
        point1Clicked = true;
        point2Clicked = false;
        Advance();
    } else if (step == 3) {
        const float r = RelativeOf(x, y);
        request.r2 = r;
        if (RescalePointsTooClose(request.r1, r)) {
            ShowMessage(this, MsgIconError, "Error", "Selected points are too close to each other");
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
    const QLineEdit* field = step == 2 ? firstValue : secondValue;
    const int32_t v = field->text().toInt();
    if (step == 2) {
        request.f1 = v;
    } else if (step == 4) {
        request.f2 = v;
        if (RescaleFrequenciesTooClose(request.f1, request.f2)) {
            ShowMessage(this, MsgIconError, "Error", "Frequencies must differ by at least 10Hz");
            return;
        }
    } else {
        ShowMessage(this, MsgIconWarning, "Internal Error",
                    "Something seems to have gone wrong...\nYou'd better press Cancel to minimize the disaster");
    }
    Advance();
    if (chart)
        chart->SetFrozen(false);
}

void RescaleWizard::Accept()
{
    if (step != 5 || request.index < 0 || request.index >= UserPictureCount)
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
