#include "ui/ViewAreaPage.h"

#include "chart/AxisTitles.h"
#include "messages/Messages.h"
#include "settings/AppSettings.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The schematic picture is built once per run, at the size of the first page. Kept as an
// image: it may outlive the application object, which a pixmap must not.
int schematicBuilds = 0;

const QImage& SharedSchematic(QSize size, const QPalette& palette)
{
    static const QImage image = [&] {
        ++schematicBuilds;
        return ViewAreaPage::BuildSchematic(size, palette);
    }();
    return image;
}

// Digits only, so no negative value can be typed; four digits keep every value within
// what the stored settings accept (0 to 9999).
QLineEdit* MakeField(QWidget* parent, const char* name, int widthUnits)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), field));
    field->setMaxLength(4);
    field->setAlignment(Qt::AlignRight);
    const QFontMetrics metrics(field->font());
    field->setFixedWidth(std::max(metrics.horizontalAdvance(QStringLiteral("00000")) + 12,
                                  metrics.averageCharWidth() * widthUnits / 4));
    return field;
}

int ReadField(const QLineEdit* field)
{
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString RangeChoiceName(RangeChoice choice)
{
    switch (choice) {
    case RangeChoice::Man: return ViewAreaPage::tr("Man");
    case RangeChoice::Woman: return ViewAreaPage::tr("Woman");
    case RangeChoice::Child: return ViewAreaPage::tr("Child");
    case RangeChoice::FitSpeaker: break;
    }
    return ViewAreaPage::tr("Fit to this speaker");
}

std::optional<AnalysisMethod> MethodForChoice(RangeChoice choice)
{
    if (choice == RangeChoice::Woman || choice == RangeChoice::Child)
        return AnalysisMethod::Precise;
    return std::nullopt;
}

RangeChoiceOutcome ViewAreaForChoice(RangeChoice choice, const SpeakerRangesSource& speaker, const Rect& current)
{
    std::optional<FormantRanges> ranges;
    switch (choice) {
    case RangeChoice::Man: ranges = PresetRanges(VoicePreset::Man); break;
    case RangeChoice::Woman: ranges = PresetRanges(VoicePreset::Woman); break;
    case RangeChoice::Child: ranges = PresetRanges(VoicePreset::Child); break;
    case RangeChoice::FitSpeaker:
        if (speaker)
            ranges = speaker();
        if (!ranges)
            return {std::nullopt,
                    ViewAreaPage::tr("Nothing to fit yet: capture a few vowels as targets.")};
        break;
    }
    const std::optional<Rect> area = ViewAreaFor(*ranges, current);
    if (!area)
        return {std::nullopt,
                ViewAreaPage::tr("These ranges cannot be shown with the chart's axes: F1 (%1 to %2 Hz) would not "
                                 "stay on the axis of the lower frequencies, below F2 (%3 to %4 Hz).")
                    .arg(ranges->f1Low).arg(ranges->f1High).arg(ranges->f2Low).arg(ranges->f2High)};
    return {area, QString()};
}

std::optional<RangeChoice> PresetShown(const Rect& area)
{
    for (const RangeChoice choice : {RangeChoice::Man, RangeChoice::Woman, RangeChoice::Child}) {
        if (ViewAreaForChoice(choice, {}, area).area == area)
            return choice;
    }
    return std::nullopt;
}

QImage ViewAreaPage::BuildSchematic(QSize size, const QPalette& palette)
{
    const int w = size.width();
    const int h = size.height();
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette.color(QPalette::Active, QPalette::Window));
    const int a = static_cast<int>(static_cast<float>(h) * 0.08f);
    const int b = static_cast<int>(static_cast<float>(w) * 0.08f);

    QPainter painter(&image);
    painter.setPen(QPen(palette.color(QPalette::Active, QPalette::ButtonText), 1));
    // Each line runs from its first point up to, not including, its second.
    painter.drawLine(1, 1, w - 2, 1);            // top edge
    painter.drawLine(1, h - a, w - 2, h - a);    // horizontal axis
    painter.drawLine(b, 1, b, h - 2);            // vertical axis
    painter.drawLine(w - 1, 1, w - 1, h - 2);    // right edge
    return image;
}

int ViewAreaPage::SchematicBuilds()
{
    return schematicBuilds;
}

ViewAreaPage::ViewAreaPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewAreaPage"));
    const QFontMetrics metrics(font());
    // Dialog units of the page's font.
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;

    auto* caption = new QLabel(tr("Enter frequency values at edges of the view area"), this);
    top = MakeField(this, "topField", 26);
    bottom = MakeField(this, "bottomField", 26);
    left = MakeField(this, "leftField", 27);
    right = MakeField(this, "rightField", 26);
    top->setToolTip(tr("Frequency at the top edge (Hz)"));
    bottom->setToolTip(tr("Frequency at the bottom edge (Hz)"));
    left->setToolTip(tr("Frequency at the left edge (Hz)"));
    right->setToolTip(tr("Frequency at the right edge (Hz)"));

    schematic = new QLabel(this);
    schematic->setObjectName(QStringLiteral("schematic"));
    const QSize pictureSize(static_cast<int>(98 * unitX), static_cast<int>(74 * unitY));
    schematic->setFixedSize(pictureSize);
    schematic->setPixmap(QPixmap::fromImage(SharedSchematic(pictureSize, palette())));

    // The axis with the lower frequencies carries F1, as on the chart; the titles follow the
    // fields as they are typed.
    verticalTitle = new QLabel(this);
    verticalTitle->setObjectName(QStringLiteral("verticalTitle"));
    horizontalTitle = new QLabel(this);
    horizontalTitle->setObjectName(QStringLiteral("horizontalTitle"));
    for (QLineEdit* field : {top, bottom, left, right})
        connect(field, &QLineEdit::textChanged, this, &ViewAreaPage::ShowAxisTitles);

    auto* reset = new QPushButton(tr("Reset to default"), this);
    reset->setObjectName(QStringLiteral("resetButton"));
    connect(reset, &QPushButton::clicked, this, &ViewAreaPage::ResetToDefault);
    // What a choice did beyond the fields (the method it chose on the other page).
    note = new QLabel(this);
    note->setObjectName(QStringLiteral("choiceNote"));
    note->setWordWrap(true);
    note->hide();

    // One click fills the fields with ranges for a voice; OK still confirms them.
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(tr("Ranges for the voice:"), this));
    static constexpr const char* ChoiceNames[] = {"manButton", "womanButton", "childButton", "fitButton"};
    for (int i = 0; i < 4; ++i) {
        const auto choice = static_cast<RangeChoice>(i);
        auto* button = new QPushButton(RangeChoiceName(choice), this);
        button->setObjectName(QString::fromLatin1(ChoiceNames[i]));
        connect(button, &QPushButton::clicked, this, [this, choice] { ApplyChoice(choice); });
        choices->addWidget(button);
        choiceButtons[static_cast<size_t>(i)] = button;
    }
    choiceButtons[3]->setToolTip(tr("The ranges that hold the vowel targets on the chart and their spread, with a margin"));
    choices->addStretch(1);

    // Each field sits at the edge of the schematic it describes: top and bottom left of
    // the picture at its upper and lower end, left and right below it at its two ends.
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(static_cast<int>(4 * unitX));
    grid->addWidget(caption, 0, 0, 1, 5, Qt::AlignHCenter);
    grid->addWidget(top, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(bottom, 3, 0, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(verticalTitle, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(horizontalTitle, 4, 2, Qt::AlignHCenter | Qt::AlignTop);
    grid->addWidget(schematic, 1, 1, 3, 3);
    grid->addWidget(left, 4, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(right, 4, 3, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(reset, 2, 4, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(choices, 5, 0, 1, 5);
    grid->addWidget(note, 6, 0, 1, 5);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowMinimumHeight(0, static_cast<int>(16 * unitY));

    setTabOrder(top, bottom);
    setTabOrder(bottom, left);
    setTabOrder(left, right);
    setTabOrder(right, reset);
    QWidget* previous = reset;
    for (QPushButton* button : choiceButtons) {
        setTabOrder(previous, button);
        previous = button;
    }

    SetValues(Settings().ViewArea);
}

void ViewAreaPage::ShowAxisTitles()
{
    const bool f1Vertical = F1IsVertical(Values());
    verticalTitle->setText(AxisTitle(f1Vertical));
    horizontalTitle->setText(AxisTitle(!f1Vertical));
}

void ViewAreaPage::SetValues(const Rect& area)
{
    top->setText(QString::number(area.top));
    bottom->setText(QString::number(area.bottom));
    left->setText(QString::number(area.left));
    right->setText(QString::number(area.right));
}

Rect ViewAreaPage::Values() const
{
    return Rect{ReadField(left), ReadField(top), ReadField(right), ReadField(bottom)};
}

void ViewAreaPage::ResetToDefault()
{
    SetValues(DefaultViewArea);
}

void ViewAreaPage::ApplyChoice(RangeChoice choice)
{
    const RangeChoiceOutcome outcome = ViewAreaForChoice(choice, speaker, Values());
    if (!outcome.area) {
        ShowMessage(this, MsgIconInfo, RangeChoiceName(choice), outcome.message);
        return;
    }
    SetValues(*outcome.area);
    if (const std::optional<AnalysisMethod> method = MethodForChoice(choice))
        emit methodWanted(*method);
}

void ViewAreaPage::SetNote(const QString& text)
{
    note->setText(text);
    note->setVisible(!text.isEmpty());
}
